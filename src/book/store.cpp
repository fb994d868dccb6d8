// SPDX-License-Identifier: MIT
// The bookmark and note lists: searches, sorting, limits, their stored form and what is set aside.
#include "store.h"

#include "movie/jsonwriter.h"
#include "movie/savefile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace book {

namespace {

// Array members the movie's paths name by number: "3" but not "03" or "x".
int arrayIndex(const QString &name)
{
    bool ok = false;
    const int i = name.toInt(&ok);
    // Printing the number again and comparing it with the name gives every element exactly one
    // spelling: "+3" parses as 3 but prints as "3", so it yields -1 like any other name.
    return ok && i >= 0 && QString::number(i) == name ? i : -1;
}

// A stored page, a number or a text of digits, as its integer value.
int storedPage(const QJsonValue &page)
{
    return page.isString() ? movie::Value(page.toString()).toInt()
                           : movie::Value(page.toDouble()).toInt();
}

// The list positions in ascending order of their keys; equal keys keep
// their order, as the store has always kept them.
std::vector<int> stableOrder(const std::vector<int> &keys)
{
    // Positions are sorted instead of the keys, so that a caller can apply one order to several
    // parallel lists: keys 7, 3, 7 give 1, 0, 2.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return order;
}

} // namespace

QString setAside(const QString &storePath, const QJsonObject &entries)
{
    // The UTC time down to the millisecond goes into the name, so entries set aside at another
    // time get a file of their own.
    QString path = storePath + QStringLiteral(".over-limit-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
    if (!movie::saveFileAtomically(path, QJsonDocument(entries).toJson(QJsonDocument::Compact)))
        return {};
    return path;
}

int listPosition(const movie::Value &index, int count)
{
    const double n = index.toNumber();
    // NaN needs its own test because both comparisons are false for it. The range is checked on
    // the double, before the cast, since casting a value too large for int is undefined. A
    // fraction is cut off: 2.7 with a count of 3 gives 2.
    if (std::isnan(n) || n < 0 || n >= count)
        return -1;
    return int(n);
}

ListObject::ListObject(std::function<movie::Value(int)> at, std::function<int()> size)
    : m_at(std::move(at))
    , m_size(std::move(size))
{ }

movie::Value ListObject::get(const QString &name) const
{
    if (name == QLatin1String("length"))
        return m_size();
    // Any name that is neither "length" nor an index within the current size gives an empty value,
    // and m_at is not called for it.
    const int i = arrayIndex(name);
    return i >= 0 && i < m_size() ? m_at(i) : movie::Value();
}

// Bookmarks -----------------------------------------------------------------

BookMark::BookMark()
    : m_pageList([this](int i) { return movie::Value(m_page.at(i)); }, [this] { return counter(); })
    , m_markNoteList([this](int i) { return movie::Value(m_markNote.at(i)); },
                     [this] { return counter(); })
{ }

int BookMark::searchBookMarks(const movie::Value &pageNumber) const
{
    return searchIndex(pageNumber) >= 0 ? int(pageNumber.toNumber()) : -1;
}

int BookMark::searchIndex(const movie::Value &pageNumber) const
{
    for (int i = 0; i < counter(); ++i) {
        // The first match wins, which matters only for a stored list that was read with a page in
        // it twice; addBookMarks() lets no second one in.
        if (movie::Value(m_page.at(i)).looseEquals(pageNumber))
            return i;
    }
    return -1;
}

int BookMark::addBookMarks(int pageNumber, const QString &markNote)
{
    // Duplicates are always refused, and so is a bookmark past the limit.
    if (searchIndex(pageNumber) >= 0 || counter() >= limit)
        return pageNumber;
    // The two lists run in parallel: position i of one belongs to position i of the other, so
    // every change has to touch both. The new entry goes to the end, and ascending order returns
    // only with sorting().
    m_page.append(pageNumber);
    m_markNote.append(markNote);
    return -1;
}

void BookMark::sorting()
{
    if (std::is_sorted(m_page.cbegin(), m_page.cend()))
        return;
    // One order is worked out from the pages and applied to both lists, so each title stays with
    // its page: pages 12, 4 with titles A, B give the order 1, 0 and end as 4, 12 with B, A.
    const std::vector<int> order = stableOrder({m_page.cbegin(), m_page.cend()});
    QList<int> pages;
    QStringList titles;
    pages.reserve(counter());
    titles.reserve(counter());
    for (int i : order) {
        pages.append(m_page.at(i));
        titles.append(m_markNote.at(i));
    }
    m_page = std::move(pages);
    m_markNote = std::move(titles);
}

bool BookMark::removeAt(int position)
{
    // The check also takes the -1 of a failed search, so a caller may pass a search result
    // straight on.
    if (position < 0 || position >= counter())
        return false;
    m_page.removeAt(position);
    m_markNote.removeAt(position);
    return true;
}

void BookMark::clear()
{
    m_page.clear();
    m_markNote.clear();
}

QJsonObject BookMark::toJson() const
{
    QJsonArray pages, titles;
    for (int i = 0; i < counter(); ++i) {
        pages.append(m_page.at(i));
        titles.append(m_markNote.at(i));
    }
    return {{QStringLiteral("counter"), counter()},
            {QStringLiteral("page"), pages},
            {QStringLiteral("markNote"), titles}};
}

bool BookMark::fromJson(const QJsonObject &stored)
{
    const int count = stored.value(QLatin1String("counter")).toInt(0);
    // This return comes before clear(), so a stored form without entries leaves the present list
    // as it is.
    if (count <= 0)
        return false;
    const QJsonArray pages = stored.value(QLatin1String("page")).toArray();
    const QJsonArray titles = stored.value(QLatin1String("markNote")).toArray();
    clear();
    // A list cut short on disk is read as far as it goes.
    const int n = std::min({count, int(pages.size()), int(titles.size())});
    // With a counter of 5, four pages and three titles, n is 3, so no page is left without its
    // title. The limit is not applied here; takeOverLimit() does that afterwards.
    m_page.reserve(n);
    m_markNote.reserve(n);
    for (int i = 0; i < n; ++i) {
        m_page.append(storedPage(pages.at(i)));
        m_markNote.append(titles.at(i).toString());
    }
    return true;
}

void BookMark::restore(const QJsonObject &stored)
{
    // fromJson() keeps the old entries when the stored counter is 0, so the list must be emptied
    // first for an empty state to come back.
    clear();
    fromJson(stored);
}

QJsonObject BookMark::takeOverLimit()
{
    // The cut is made by position, so the list should be sorted first if the highest pages are to
    // go. With 23 bookmarks, positions 20 to 22 are given back with a counter of 3, and 20 stay.
    if (counter() <= limit)
        return {};
    QJsonArray pages, titles;
    for (int i = limit; i < counter(); ++i) {
        pages.append(m_page.at(i));
        titles.append(m_markNote.at(i));
    }
    m_page.resize(limit);
    m_markNote.resize(limit);
    return {{QStringLiteral("counter"), int(pages.size())},
            {QStringLiteral("page"), pages},
            {QStringLiteral("markNote"), titles}};
}

movie::Value BookMark::get(const QString &name) const
{
    if (name == QLatin1String("counter"))
        return counter();
    return {};
}

movie::Object *BookMark::member(const QString &name)
{
    // The returned objects are members of this one and stay owned by it. They hold no entries
    // themselves but read the lists at each access, so they need no update after a change.
    if (name == QLatin1String("page"))
        return &m_pageList;
    if (name == QLatin1String("markNote"))
        return &m_markNoteList;
    return nullptr;
}

// Notes ---------------------------------------------------------------------

namespace {

// The integer value of a page text as the player reads it; the texts the
// shell gives, a few plain digits, are read here without the player's
// general number reading.
int pageValue(const QString &text)
{
    // Nine digits reach at most 999999999, which fits an int, so the loop below cannot overflow.
    // Empty and longer texts take the general reading.
    if (text.isEmpty() || text.size() > 9)
        return movie::Value(text).toInt();
    int value = 0;
    for (QChar c : text) {
        // One character that is no digit, a sign or a point for instance, drops the value gathered
        // so far and hands over the whole text.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return movie::Value(text).toInt();
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

Note::Note(const QString &pageText, const QString &text)
    : page(pageText)
    , key(pageValue(pageText))
    , m_content(text)
{ }

void Note::setContent(const QString &text)
{
    m_content = text;
    // An empty text marks the kept form as outdated. Without this, storedText() would go on giving
    // the old content to the file.
    m_storedText.clear();
}

// An entry of the array "notes" of the store's member "note":
// {"content":...,"page":...}, its members in the order the store's writer
// puts them.
const QByteArray &Note::storedText() const
{
    // Empty can stand for "not built yet" because a built entry has at least its braces.
    if (m_storedText.isEmpty()) {
        QByteArray out;
        // The fixed parts take 20 bytes and the quotes around the two texts 4. A UTF-16 unit needs
        // at most 3 bytes in UTF-8; only escapes can take more, and then the array grows.
        out.reserve(24 + 3 * (m_content.size() + page.size()));
        out.append("{\"content\":");
        movie::appendJsonString(out, m_content);
        out.append(",\"page\":");
        movie::appendJsonString(out, page);
        out.append('}');
        m_storedText = std::move(out);
    }
    return m_storedText;
}

movie::Value Note::get(const QString &name) const
{
    if (name == QLatin1String("page"))
        return page;
    if (name == QLatin1String("content"))
        return m_content;
    return {};
}

NoteList::NoteList()
    : m_array(*this)
{ }

int NoteList::search(const movie::Value &page) const
{
    // A text is compared exactly, so "07" does not find a note whose page is "7". Other kinds of
    // value go through the loose comparison below.
    if (page.isString()) {
        // Text against text is equal only when the texts are.
        const QString text = page.toText();
        for (int i = 0; i < counter(); ++i) {
            if (m_notes[size_t(i)]->page == text)
                return i;
        }
        return -1;
    }
    for (int i = 0; i < counter(); ++i) {
        if (movie::Value(m_notes[size_t(i)]->page).looseEquals(page))
            return i;
    }
    return -1;
}

namespace {

QJsonObject storedNote(const Note &note)
{
    // QJsonObject keeps its members sorted by key, so this form is written with the content first
    // as well, the order Note::storedText() puts down by hand.
    return {{QStringLiteral("page"), note.page}, {QStringLiteral("content"), note.content()}};
}

} // namespace

int NoteList::addNote(const QString &page, const QString &content)
{
    // An existing note is left untouched, and its position lets the caller go on with edit().
    const int existing = search(page);
    if (existing >= 0)
        return existing;
    m_notes.push_back(std::make_unique<Note>(page, content));
    // The stored form is extended only if it has been built; otherwise storedNotes() builds it
    // from all notes when it is next needed.
    if (m_stored)
        m_stored->append(storedNote(*m_notes.back()));
    return -1;
}

void NoteList::sorting()
{
    const auto byKey = [](const auto &a, const auto &b) {
        return a->key < b->key;
    };
    const auto unsorted = std::is_sorted_until(m_notes.cbegin(), m_notes.cend(), byKey);
    if (unsorted == m_notes.cend())
        return;
    // With keys 2, 5, 9, 5 only the last is out of order. upper_bound finds position 2, behind the
    // equal 5, and the rotation gives 2, 5, 5, 9.
    if (unsorted + 1 == m_notes.cend()) {
        // Only the note just added is out of place: it goes behind every note
        // of its page's value or less, where the stable sort would put it.
        const auto place
            = std::upper_bound(m_notes.begin(), m_notes.end() - 1, m_notes.back(), byKey);
        const int from = counter() - 1, to = int(place - m_notes.begin());
        std::rotate(place, m_notes.end() - 1, m_notes.end());
        // takeAt() shortens the array before the insertion, but `to` lies in front of `from`, so
        // the removal does not shift it.
        if (m_stored)
            m_stored->insert(to, m_stored->takeAt(from));
        return;
    }
    std::stable_sort(m_notes.begin(), m_notes.end(), byKey);
    // After a full sort the entries may have moved anywhere, so the stored form is dropped instead
    // of being reordered.
    forgetStoredNotes();
}

bool NoteList::edit(int position, const QString &content)
{
    if (position < 0 || position >= counter())
        return false;
    m_notes[size_t(position)]->setContent(content);
    if (m_stored)
        m_stored->replace(position, storedNote(*m_notes[size_t(position)]));
    return true;
}

bool NoteList::removeAt(int position)
{
    if (position < 0 || position >= counter())
        return false;
    // Erasing destroys the note, so a reference from at() or a pointer from the array's member()
    // to it must not be used afterwards.
    m_notes.erase(m_notes.begin() + position);
    if (m_stored)
        m_stored->removeAt(position);
    return true;
}

void NoteList::clear()
{
    m_notes.clear();
    // The stored form of an empty list is known, so it is set instead of forgotten, and the next
    // addNote() can append to it.
    m_stored.emplace();
}

const QJsonArray &NoteList::storedNotes() const
{
    // Built on the first request after it was forgotten. The reference returned is good only until
    // the list changes.
    if (!m_stored) {
        QJsonArray notes;
        for (const auto &n : m_notes)
            notes.append(storedNote(*n));
        m_stored = std::move(notes);
    }
    return *m_stored;
}

QJsonObject NoteList::toJson() const
{
    return {{QStringLiteral("counter"), counter()}, {QStringLiteral("notes"), storedNotes()}};
}

QByteArray NoteList::storedText() const
{
    // Room for the last text and a note more, so that it grows at most once.
    QByteArray out;
    out.reserve(m_storedTextSize + 1024);
    out.append("{\"counter\":");
    out.append(QByteArray::number(counter()));
    out.append(",\"notes\":[");
    for (size_t i = 0; i < m_notes.size(); ++i) {
        if (i > 0)
            out.append(',');
        // Unchanged notes hand over the text they keep, so after one edit only that note is
        // encoded again.
        out.append(m_notes[i]->storedText());
    }
    out.append("]}");
    m_storedTextSize = out.size();
    return out;
}

bool NoteList::fromJson(const QJsonObject &stored)
{
    const int count = stored.value(QLatin1String("counter")).toInt(0);
    if (count <= 0)
        return false;
    const QJsonArray notes = stored.value(QLatin1String("notes")).toArray();
    clear();
    const int n = std::min(count, int(notes.size()));
    for (int i = 0; i < n; ++i) {
        const QJsonObject o = notes.at(i).toObject();
        // Pages are kept as text; a number written by hand reads the same.
        const QJsonValue page = o.value(QLatin1String("page"));
        const QString text
            = page.isDouble() ? movie::Value(page.toDouble()).toText() : page.toString();
        m_notes.push_back(
            std::make_unique<Note>(text, o.value(QLatin1String("content")).toString()));
    }
    // clear() left an empty stored form behind and the loop adds notes without addNote(), so
    // toJson() would give an empty array without this.
    forgetStoredNotes();
    return true;
}

void NoteList::restore(const QJsonObject &stored)
{
    clear();
    fromJson(stored);
}

QJsonObject NoteList::takeOverLimit(int limit)
{
    if (counter() <= limit)
        return {};
    // The surplus is copied before resize() destroys those notes. `limit` serves as an offset into
    // the list and must not be negative.
    QJsonArray notes;
    for (auto it = m_notes.begin() + limit; it != m_notes.end(); ++it)
        notes.append(storedNote(**it));
    m_notes.resize(size_t(limit));
    forgetStoredNotes();
    return {{QStringLiteral("counter"), int(notes.size())}, {QStringLiteral("notes"), notes}};
}

movie::Value NoteList::get(const QString &name) const
{
    if (name == QLatin1String("counter"))
        return counter();
    return {};
}

movie::Object *NoteList::member(const QString &name)
{
    return name == QLatin1String("notes") ? &m_array : nullptr;
}

movie::Value NoteList::NotesArray::get(const QString &name) const
{
    if (name == QLatin1String("length"))
        return m_list.counter();
    return {};
}

movie::Object *NoteList::NotesArray::member(const QString &name)
{
    const int i = arrayIndex(name);
    // The name is a list position, not a page number. The note stays owned by the list, and the
    // pointer ends with its removal.
    return i >= 0 && i < m_list.counter() ? m_list.m_notes[size_t(i)].get() : nullptr;
}

} // namespace book
