// SPDX-License-Identifier: MIT
// Draws the bookmark tabs and the note buttons of the pages on show.
#include "pageaids.h"

#include "bookroot.h"
#include "pagebox.h"
#include "tabcolumn.h"

namespace book {

// Shows or hides bookmark tabs and note buttons to match the page box, whose number is the right
// page of the spread; the left page is one less. Bookmark drawing starts by clearing the columns
// of both views, so tabs left from another page, mode or column pair vanish. Clips are looked up
// by name at each call, and an absent view or box is passed over quietly.
void PageAids::hideBookMark()
{
    for (movie::Clip *view : {m_root.doublePageView(), m_root.singlePageView()}) {
        if (!view)
            continue;
        for (const char *name : {"lbookmark1", "rbookmark1", "lbookmark2", "rbookmark2"}) {
            if (auto *column = static_cast<TabColumn *>(view->child(QString::fromLatin1(name))))
                column->hideAll();
        }
    }
}

void PageAids::showBookMark(std::optional<int> page)
{
    hideBookMark();
    PageBox *box = m_root.pageBox();
    if (!box || box->displayValue().isUndefined() || box->display().isEmpty())
        return;
    movie::Clip *view = m_root.readingView();
    if (!view)
        return;
    const int right = page ? *page : box->number();
    const int left = right - 1;
    // Up to ten bookmarks use the first pair of columns, eleven or more the second.
    const bool few = m_root.bookmarkList().counter() <= 10;
    auto *leftColumn = static_cast<TabColumn *>(
        view->child(few ? QStringLiteral("lbookmark1") : QStringLiteral("lbookmark2")));
    auto *rightColumn = static_cast<TabColumn *>(
        view->child(few ? QStringLiteral("rbookmark1") : QStringLiteral("rbookmark2")));
    if (!leftColumn || !rightColumn)
        return;
    int usedLeft = 0, usedRight = 0;
    // With right page 12, a bookmark on 11 takes a left slot and one on 12 a right slot. Slots
    // count from 1 in list order, and a side's twenty-first bookmark is dropped.
    for (int p : m_root.bookmarkList().page()) {
        // Behind the reader on the left edge, ahead on the right.
        if (p <= left && usedLeft < 20) {
            if (TabSlot *slot = leftColumn->slot(++usedLeft))
                slot->showPage(p);
        } else if (p >= right && usedRight < 20) {
            if (TabSlot *slot = rightColumn->slot(++usedRight))
                slot->showPage(p);
        }
    }
}

void PageAids::showNoteButton(movie::Clip *button, int page) const
{
    // Works both ways: a negative search result hides the button.
    if (button)
        button->setVisible(m_notes.search(page) >= 0);
}

void PageAids::showNote1()
{
    PageBox *box = m_root.pageBox();
    movie::Clip *book = m_root.doublePageView();
    if (book && box && !box->displayValue().isUndefined())
        showNoteButton(book->child(QStringLiteral("lnoteButton")), box->number() - 1);
}

void PageAids::showNote2()
{
    PageBox *box = m_root.pageBox();
    movie::Clip *book = m_root.doublePageView();
    if (book && box && !box->displayValue().isUndefined())
        showNoteButton(book->child(QStringLiteral("rnoteButton")), box->number());
}

void PageAids::showSingleNote()
{
    PageBox *box = m_root.pageBox();
    movie::Clip *view = m_root.singlePageView();
    // An empty box leaves the button as it was.
    if (view && box && !box->display().isEmpty())
        showNoteButton(view->child(QStringLiteral("noteButton")), box->number());
}

// Hides the spread's two buttons; the single view's button stays as it is.
void PageAids::hideNoteButtons()
{
    movie::Clip *book = m_root.doublePageView();
    if (!book)
        return;
    for (const char *name : {"lnoteButton", "rnoteButton"}) {
        if (movie::Clip *button = book->child(QString::fromLatin1(name)))
            button->hide();
    }
}

void PageAids::refreshNoteButtons()
{
    showNote1();
    showNote2();
    showSingleNote();
}

} // namespace book
