// SPDX-License-Identifier: MIT
// The local stores the bookmark and note lists are kept in: reading them and writing them back.
#pragma once

#include "store.h"

#include <QJsonObject>
#include <QString>

namespace movie {
class LocalStore;
class Player;
} // namespace movie

namespace book {

// The book's two stores, `b_<book>` for the bookmarks and `n_<book>` for
// the notes, bound to the lists they keep.
class ListStores
{
public:
    ListStores(BookMark &bookmarks, NoteList &notes)
        : m_bookmarks(bookmarks)
        , m_notes(notes)
    { }

    // Opens the book's stores and reads the lists from them. A store that
    // cannot be read is written over with the empty list; a list past its
    // limit keeps the limit and files the rest beside its store.
    void load(movie::Player &player, const QString &bookId, int pageCount);

    // Writes a list to its store; false when the store could not be written.
    bool storeBookmarks();
    bool storeNotes();
    // Writes a changed list; when that fails the list and the store's value
    // go back to `before` and the answer is false.
    bool commitBookmarks(const QJsonObject &before);
    bool commitNotes(const QJsonObject &before);

private:
    // Files what a list gave up beside its store; false when it could not.
    static bool fileAside(const QJsonObject &rest, const movie::LocalStore &store);

    BookMark &m_bookmarks;
    NoteList &m_notes;
    movie::LocalStore *m_bookmarkSO = nullptr;
    movie::LocalStore *m_myLocalSO = nullptr;
};

} // namespace book
