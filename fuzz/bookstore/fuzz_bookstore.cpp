// SPDX-License-Identifier: MIT
// The book's bookmark and note stores read from any pair of files, changed
// as the book's labels change them, and written back: the lists stay sorted
// with one entry per page, and what is written reads back the same.
//
// Input: the bookmark store file, "\n%%\n", the note store file, "\n%%\n",
// then one change per line:
//   b PAGE TITLE   add a bookmark        d INDEX   delete a bookmark
//   n PAGE TEXT    add a note            x INDEX   delete a note
//   e INDEX TEXT   edit a note           B / N     delete all bookmarks / notes

#include "book/store.h"
#include "common/fuzzsupport.h"
#include "movie/localstore.h"
#include "movie/value.h"

#include <QJsonArray>
#include <cmath>

namespace {

const QString bookmarkStore = QStringLiteral("b_B19980712007");
const QString noteStore = QStringLiteral("n_B19980712007");
constexpr double totalPage = 49;

void checkBookmarks(const book::BookMark &list)
{
    fuzzing::require(list.page().size() == list.markNote().size(),
                     "bookmark pages and titles differ in number");
    for (int i = 0; i + 1 < list.counter(); ++i)
        fuzzing::require(list.page().at(i) <= list.page().at(i + 1), "bookmarks out of order");
}

void checkNotes(const book::NoteList &list)
{
    for (int i = 0; i + 1 < list.counter(); ++i)
        fuzzing::require(movie::Value(list.at(i).page).toInt()
                             <= movie::Value(list.at(i + 1).page).toInt(),
                         "notes out of order");
}

// One line of changes, as the labels make them.
void apply(const QString &line, book::BookMark &bookmarks, book::NoteList &notes)
{
    const QString op = line.left(1);
    const QString rest = line.mid(2);
    const QString first = rest.section(u' ', 0, 0);
    const QString text = rest.section(u' ', 1);
    if (op == u'b') {
        const double page = movie::Value(first).toNumber();
        if (page > 0 && page < totalPage) {
            const int before = bookmarks.counter();
            const int result = bookmarks.addBookMarks(int(page), text);
            fuzzing::require(result == -1 ? bookmarks.counter() == before + 1
                                          : bookmarks.counter() == before,
                             "adding a bookmark miscounts");
            fuzzing::require(result != -1 || bookmarks.searchIndex(int(page)) >= 0,
                             "an added bookmark cannot be found");
            bookmarks.sorting();
        }
    } else if (op == u'd') {
        const int position = book::listPosition(movie::Value(first), bookmarks.counter());
        fuzzing::require(position >= -1 && position < bookmarks.counter(),
                         "a list position outside the list");
        if (position >= 0) {
            bookmarks.sorting();
            fuzzing::require(bookmarks.removeAt(position), "a bookmark in the list cannot go");
        }
    } else if (op == u'n') {
        const movie::Value page(first);
        const double number = page.toNumber();
        if (!std::isnan(number) && std::trunc(number) > 0 && std::trunc(number) < totalPage
            && !text.isEmpty()) {
            const int before = notes.counter();
            const int result = notes.addNote(page.toText(), text);
            fuzzing::require(result == -1 ? notes.counter() == before + 1
                                          : notes.counter() == before && result < before,
                             "adding a note miscounts");
            notes.sorting();
        }
    } else if (op == u'x' || op == u'e') {
        const int position = book::listPosition(movie::Value(first), notes.counter());
        fuzzing::require(position >= -1 && position < notes.counter(),
                         "a list position outside the list");
        if (position >= 0 && op == u'x') {
            notes.sorting();
            fuzzing::require(notes.removeAt(position), "a note in the list cannot go");
        } else if (position >= 0) {
            fuzzing::require(notes.edit(position, text) && notes.at(position).content() == text,
                             "an edit did not take");
        }
    } else if (op == u'B') {
        bookmarks.clear();
    } else if (op == u'N') {
        notes.clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::startApplication(argc, argv, fuzzing::AppKind::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzing::splitParts(fuzzing::bytes(data, size), "\n%%\n");
    fuzzing::clearScratch();
    const QString folder = fuzzing::scratchDir();
    fuzzing::writeScratch(movie::LocalStore::fileNameFor(bookmarkStore), parts.at(0));
    if (parts.size() > 1)
        fuzzing::writeScratch(movie::LocalStore::fileNameFor(noteStore), parts.at(1));

    // Loading as the book does it on entering frame 1.
    movie::LocalStore bookmarkSO(folder, bookmarkStore);
    movie::LocalStore noteSO(folder, noteStore);
    book::BookMark bookmarks;
    book::NoteList notes;
    bookmarks.fromJson(bookmarkSO.value(QStringLiteral("bookmark")).toObject());
    notes.fromJson(noteSO.value(QStringLiteral("note")).toObject());
    bookmarks.sorting();
    notes.sorting();
    checkBookmarks(bookmarks);
    checkNotes(notes);

    if (parts.size() > 2) {
        const QStringList lines = QString::fromUtf8(parts.at(2)).split(u'\n');
        // Enough changes to reach every state of a small list; more only cost time.
        for (qsizetype i = 0; i < lines.size() && i < 200; ++i) {
            apply(lines.at(i), bookmarks, notes);
            checkBookmarks(bookmarks);
            checkNotes(notes);
        }
    }

    bookmarkSO.setValue(QStringLiteral("bookmark"), bookmarks.toJson());
    noteSO.setValue(QStringLiteral("note"), notes.toJson());
    fuzzing::require(bookmarkSO.flush() && noteSO.flush(), "a store could not be written");

    // What the next run reads is what this one had.
    movie::LocalStore bookmarkAgain(folder, bookmarkStore);
    movie::LocalStore noteAgain(folder, noteStore);
    book::BookMark bookmarksRead;
    book::NoteList notesRead;
    const bool hadBookmarks
        = bookmarksRead.fromJson(bookmarkAgain.value(QStringLiteral("bookmark")).toObject());
    const bool hadNotes = notesRead.fromJson(noteAgain.value(QStringLiteral("note")).toObject());
    fuzzing::require(hadBookmarks == (bookmarks.counter() > 0)
                         && bookmarksRead.page() == bookmarks.page()
                         && bookmarksRead.markNote() == bookmarks.markNote(),
                     "bookmarks do not read back as written");
    fuzzing::require(hadNotes == (notes.counter() > 0) && notesRead.counter() == notes.counter(),
                     "notes do not read back as written");
    for (int i = 0; i < notes.counter(); ++i)
        fuzzing::require(notesRead.at(i).page == notes.at(i).page
                             && notesRead.at(i).content() == notes.at(i).content(),
                         "a note does not read back as written");
    return 0;
}
