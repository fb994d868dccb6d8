#include "store.h"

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
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return order;
}

} // namespace

QString setAside(const QString &storePath, const QJsonObject &entries)
{
    QString path = storePath + QStringLiteral(".over-limit-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
    if (!movie::saveFileAtomically(path, QJsonDocument(entries).toJson(QJsonDocument::Indented)))
        return {};
    return path;
}

int listPosition(const movie::Value &index, int count)
{
    const double n = index.toNumber();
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
    m_page.append(pageNumber);
    m_markNote.append(markNote);
    return -1;
}

void BookMark::sorting()
{
    if (std::is_sorted(m_page.cbegin(), m_page.cend()))
        return;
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
    if (count <= 0)
        return false;
    const QJsonArray pages = stored.value(QLatin1String("page")).toArray();
    const QJsonArray titles = stored.value(QLatin1String("markNote")).toArray();
    clear();
    // A list cut short on disk is read as far as it goes.
    const int n = std::min({count, int(pages.size()), int(titles.size())});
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
    clear();
    fromJson(stored);
}

QJsonObject BookMark::takeOverLimit()
{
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
    if (name == QLatin1String("page"))
        return &m_pageList;
    if (name == QLatin1String("markNote"))
        return &m_markNoteList;
    return nullptr;
}

// Notes ---------------------------------------------------------------------

movie::Value Note::get(const QString &name) const
{
    if (name == QLatin1String("page"))
        return page;
    if (name == QLatin1String("content"))
        return content;
    return {};
}

NoteList::NoteList()
    : m_array(*this)
{ }

int NoteList::search(const movie::Value &page) const
{
    for (int i = 0; i < counter(); ++i) {
        if (movie::Value(m_notes[size_t(i)]->page).looseEquals(page))
            return i;
    }
    return -1;
}

int NoteList::addNote(const QString &page, const QString &content)
{
    const int existing = search(page);
    if (existing >= 0)
        return existing;
    m_notes.push_back(std::make_unique<Note>(page, content));
    return -1;
}

void NoteList::sorting()
{
    // Pages are texts: each is read as a number once, not at every comparison.
    std::vector<int> keys;
    keys.reserve(m_notes.size());
    for (const auto &n : m_notes)
        keys.push_back(movie::Value(n->page).toInt());
    if (std::is_sorted(keys.cbegin(), keys.cend()))
        return;
    std::vector<std::unique_ptr<Note>> sorted;
    sorted.reserve(m_notes.size());
    for (int i : stableOrder(keys))
        sorted.push_back(std::move(m_notes[size_t(i)]));
    m_notes = std::move(sorted);
}

bool NoteList::edit(int position, const QString &content)
{
    if (position < 0 || position >= counter())
        return false;
    m_notes[size_t(position)]->content = content;
    return true;
}

bool NoteList::removeAt(int position)
{
    if (position < 0 || position >= counter())
        return false;
    m_notes.erase(m_notes.begin() + position);
    return true;
}

void NoteList::clear()
{
    m_notes.clear();
}

QJsonObject NoteList::toJson() const
{
    QJsonArray notes;
    for (const auto &n : m_notes)
        notes.append(QJsonObject {{QStringLiteral("page"), n->page},
                                  {QStringLiteral("content"), n->content}});
    return {{QStringLiteral("counter"), counter()}, {QStringLiteral("notes"), notes}};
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
    QJsonArray notes;
    for (auto it = m_notes.begin() + limit; it != m_notes.end(); ++it)
        notes.append(QJsonObject {{QStringLiteral("page"), (*it)->page},
                                  {QStringLiteral("content"), (*it)->content}});
    m_notes.resize(size_t(limit));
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
    return i >= 0 && i < m_list.counter() ? m_list.m_notes[size_t(i)].get() : nullptr;
}

} // namespace book
