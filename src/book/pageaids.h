// SPDX-License-Identifier: MIT
// The page aids: the bookmark tabs beside the pages and the note buttons on them.
#pragma once

#include <optional>

namespace movie {
class Clip;
} // namespace movie

namespace book {

class BookRoot;
class NoteList;

// Draws the aids from the lists for the page the page box shows, in the
// view of the mode the reader is in.
class PageAids
{
public:
    PageAids(BookRoot &root, const NoteList &notes)
        : m_root(root)
        , m_notes(notes)
    { }

    // Bookmarks behind the reader on the left edge, ahead on the right; at
    // most twenty a side. `page` stands for the page box's right page.
    void showBookMark(std::optional<int> page = std::nullopt);
    void hideBookMark();
    // The note buttons of the spread's left and right page, of the single
    // page, and all three at once.
    void showNote1();
    void showNote2();
    void showSingleNote();
    void refreshNoteButtons();
    void hideNoteButtons();

private:
    void showNoteButton(movie::Clip *button, int page) const;

    BookRoot &m_root;
    const NoteList &m_notes;
};

} // namespace book
