// SPDX-License-Identifier: MIT
// Reads the bookmark and note lists from their stores and writes them back.
#include "liststores.h"

#include "movie/localstore.h"
#include "movie/logging.h"
#include "movie/player.h"

namespace book {

void ListStores::load(movie::Player &player, const QString &bookId, int pageCount)
{
    m_bookmarkSO = &player.localStore(QStringLiteral("b_") + bookId);
    m_myLocalSO = &player.localStore(QStringLiteral("n_") + bookId);
    // A list past its limit can only come from an older or a hand-made store:
    // the book keeps the limit and files the rest beside the store. A page
    // has at most one note, so there are never more notes than pages.
    if (!m_bookmarks.fromJson(m_bookmarkSO->value(QStringLiteral("bookmark")).toObject())) {
        storeBookmarks();
    } else if (const QJsonObject rest = m_bookmarks.takeOverLimit(); !rest.isEmpty()) {
        if (fileAside(rest, *m_bookmarkSO))
            storeBookmarks();
        else
            m_bookmarks.restore(m_bookmarkSO->value(QStringLiteral("bookmark")).toObject());
    }
    if (!m_notes.fromJson(m_myLocalSO->value(QStringLiteral("note")).toObject())) {
        storeNotes();
    } else if (const QJsonObject rest = m_notes.takeOverLimit(pageCount - 2); !rest.isEmpty()) {
        if (fileAside(rest, *m_myLocalSO))
            storeNotes();
        else
            m_notes.restore(m_myLocalSO->value(QStringLiteral("note")).toObject());
    }
}

bool ListStores::fileAside(const QJsonObject &rest, const movie::LocalStore &store)
{
    const QString aside = setAside(store.filePath(), rest);
    if (aside.isEmpty()) {
        // Nothing is dropped that is not kept elsewhere: the list stays whole.
        qCWarning(movie::lcMovie) << "entries past the limit of" << store.name()
                                  << "could not be set aside; all are kept";
        return false;
    }
    qCInfo(movie::lcMovie) << "entries past the limit of" << store.name() << "were set aside in"
                           << aside;
    return true;
}

bool ListStores::storeBookmarks()
{
    m_bookmarkSO->setValue(QStringLiteral("bookmark"), m_bookmarks.toJson());
    return m_bookmarkSO->flush();
}

bool ListStores::storeNotes()
{
    // 10,000 notes make a file of a megabyte: each is written out once and kept.
    m_myLocalSO->setValue(QStringLiteral("note"), m_notes.toJson(), m_notes.storedText());
    return m_myLocalSO->flush();
}

bool ListStores::commitBookmarks(const QJsonObject &before)
{
    if (storeBookmarks())
        return true;
    m_bookmarks.restore(before);
    m_bookmarkSO->setValue(QStringLiteral("bookmark"), before);
    return false;
}

bool ListStores::commitNotes(const QJsonObject &before)
{
    if (storeNotes())
        return true;
    m_notes.restore(before);
    m_myLocalSO->setValue(QStringLiteral("note"), before);
    return false;
}

} // namespace book
