// SPDX-License-Identifier: MIT
// The bookmark and note lists as the movie's paths see them, and what the last change did.
#pragma once

#include "movie/object.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace book {

// What the last bookmark or note label did, in the root variable
// `storeResult`, so the shell can tell the reader: a change is "saved" only
// when it is on disk; "unsaved" means the write failed and the list was put
// back as it was.
namespace storeResult {
inline constexpr char variable[] = "storeResult";
inline constexpr char saved[] = "saved";
inline constexpr char exists[] = "exists"; // the page already has one
inline constexpr char full[] = "full"; // the bookmark list holds its limit
inline constexpr char refused[] = "refused"; // input that names nothing
inline constexpr char unsaved[] = "unsaved";
} // namespace storeResult

// A list of numbers or texts as the movie's paths see it: "/bookmarkList/page:3".
class ListObject : public movie::Object
{
public:
    explicit ListObject(std::function<movie::Value(int)> at, std::function<int()> size);
    movie::Value get(const QString &name) const override;

private:
    std::function<movie::Value(int)> m_at;
    std::function<int()> m_size;
};

// The reader's bookmarks: pages in ascending order with a title each.
class BookMark : public movie::Object
{
public:
    static constexpr int limit = 20;

    BookMark();

    int counter() const { return int(m_page.size()); }
    const QList<int> &page() const { return m_page; }
    const QStringList &markNote() const { return m_markNote; }

    // The page itself when it has a bookmark, else -1 (loose: "12" equals 12).
    int searchBookMarks(const movie::Value &pageNumber) const;
    // The list position of the page's bookmark, else -1.
    int searchIndex(const movie::Value &pageNumber) const;
    // -1 when added; otherwise the page, and nothing was added (the page is
    // already bookmarked, or the list is full).
    int addBookMarks(int pageNumber, const QString &markNote);
    void sorting();
    bool removeAt(int position);
    void clear();

    QJsonObject toJson() const;
    // Reads a stored list; false when it holds none (missing, or counter 0).
    bool fromJson(const QJsonObject &stored);
    // Puts the list back as a stored form has it, an empty one included.
    void restore(const QJsonObject &stored);
    // Removes the bookmarks past the limit and gives them back in the stored
    // form; an empty object when there were none.
    QJsonObject takeOverLimit();

    movie::Value get(const QString &name) const override;
    movie::Object *member(const QString &name) override;

private:
    QList<int> m_page;
    QStringList m_markNote;
    ListObject m_pageList;
    ListObject m_markNoteList;
};

// One note: the page exactly as the shell gave it, and the text.
class Note : public movie::Object
{
public:
    Note(const QString &pageText, const QString &text);
    movie::Value get(const QString &name) const override;

    const QString &content() const { return m_content; }
    void setContent(const QString &text);
    // The note as an entry of the list in the note store's file, written
    // once and kept until the text changes.
    const QByteArray &storedText() const;

    const QString page;
    // The page's integer value, read once: the list is ordered by it.
    const int key;

private:
    QString m_content;
    mutable QByteArray m_storedText;
};

// The reader's notes, in ascending order of their page's integer value; at
// most one per page.
class NoteList : public movie::Object
{
public:
    NoteList();

    int counter() const { return int(m_notes.size()); }
    const Note &at(int position) const { return *m_notes.at(size_t(position)); }

    // The list position of the page's note, else -1 (loose comparison).
    int search(const movie::Value &page) const;
    // -1 when added; otherwise the position of the page's existing note.
    int addNote(const QString &page, const QString &content);
    void sorting();
    bool edit(int position, const QString &content);
    bool removeAt(int position);
    void clear();

    QJsonObject toJson() const;
    // The text of toJson() as the member of the note store's file, the
    // entries copied from their kept text.
    QByteArray storedText() const;
    bool fromJson(const QJsonObject &stored);
    void restore(const QJsonObject &stored);
    // Removes the notes past `limit` and gives them back in the stored form;
    // an empty object when there were none.
    QJsonObject takeOverLimit(int limit);

    movie::Value get(const QString &name) const override;
    movie::Object *member(const QString &name) override;

private:
    class NotesArray : public movie::Object
    {
    public:
        explicit NotesArray(NoteList &list)
            : m_list(list)
        { }
        movie::Value get(const QString &name) const override;
        movie::Object *member(const QString &name) override;

    private:
        NoteList &m_list;
    };

    // The stored form of the list, kept in step with every change so that a
    // change costs what it changes, not a rebuild of the whole list.
    const QJsonArray &storedNotes() const;
    void forgetStoredNotes() { m_stored.reset(); }

    std::vector<std::unique_ptr<Note>> m_notes;
    NotesArray m_array;
    mutable std::optional<QJsonArray> m_stored;
    mutable qsizetype m_storedTextSize = 0; // of the last storedText()
};

// A list position given as text ("3"): the position, or -1 when it is none
// of 0 to count - 1.
int listPosition(const movie::Value &index, int count);

// Writes what a store had to give up into a file of its own beside it, so
// the reader's entries are never simply dropped; the file's path, or an empty
// text when it could not be written.
QString setAside(const QString &storePath, const QJsonObject &entries);

} // namespace book
