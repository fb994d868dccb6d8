// SPDX-License-Identifier: MIT
// The book's root timeline as its clips see it: what a child may ask of it.
#pragma once

#include "bookmanifest.h"
#include "movie/clip.h"
#include "movie/moviefile.h"
#include "store.h"

#include <memory>
#include <optional>

class QPainter;

namespace movie {
class Player;
} // namespace movie

namespace book {

class AllBook;
class MarkerLines;
class PageBar;
class PageBox;
class SingleView;
class VScroll;

// What the host's toolbar is told to show, one command argument each.
enum class ToolbarState {
    NoZoom,
    WithZoom,
    ZoomIn,
    NoZoomIn,
    ZoomOut,
    NoZoomOut,
    WithLine,
    WithoutLine,
    Mute,
    SoundOn,
    PaintLine,
    NoPaintLine,
};
QString toolbarArgument(ToolbarState state);

// The root clip of the book movie. The clips it places (the spreads, the
// single view, the page box, the tabs, …) depend on this and not on the
// movie itself, so the movie sits above all of them.
class BookRoot : public movie::Clip
{
public:
    using Clip::Clip;

    virtual const BookManifest &manifest() const = 0;
    virtual const std::shared_ptr<movie::MovieFile> &movieFile() const = 0;
    virtual movie::Player &player() const = 0;

    // The root's parts; null before they are placed (the single view and
    // its scroller exist in single-page mode only).
    virtual AllBook *allBook() const = 0;
    virtual PageBar *pageBar() const = 0;
    virtual PageBox *pageBox() const = 0;
    virtual SingleView *single() const = 0;
    virtual VScroll *slider() const = 0;
    virtual MarkerLines &markerLines() const = 0;
    // The double-page book and the single view as plain clips, and the one
    // of them the reader reads in.
    virtual movie::Clip *doublePageView() const = 0;
    virtual movie::Clip *singlePageView() const = 0;
    movie::Clip *readingView() const;

    virtual bool isSingleMode() const = 0;
    // Whether the reader wants the region lines drawn over the pages.
    virtual bool regionLinesWanted() const = 0;

    // Sends a command to the host.
    virtual void fscommand(const QString &command, const QString &args = {}) = 0;
    // The host's toolbar and the window's page bar, through their commands.
    void setToolbar(ToolbarState state);
    void setUtilityShown(bool shown);

    // The bookmark list, and the position of a page's bookmark in it (-1: none).
    virtual BookMark &bookmarkList() = 0;
    virtual int searchIndex(const movie::Value &pageNumber) const = 0;

    // Values kept across modes.
    virtual int pageSelected() const = 0;
    virtual void setPageSelected(int page) = 0;
    virtual void setCurrentChapter(int chapter) = 0;
    virtual int zoomStep() const = 0;
    virtual void setLeftPage(const QString &name) = 0;
    virtual void setRightPage(const QString &name) = 0;
    virtual QString leftPage() const = 0;
    virtual QString rightPage() const = 0;

    // The page-box number of the spread the double-page book stands on;
    // none before the book is placed.
    virtual std::optional<int> spreadPageNumber() const = 0;
    // The double-page book lies closed on one of its covers.
    virtual bool isBookClosed() const = 0;
    // Goes to a page in the mode the reader is in, as the page box asks.
    virtual void goToPage(int page) = 0;

    // Windows, menus and the click-catcher.
    virtual void closeAllWindow() = 0;
    virtual void closeAllMenu() = 0;
    // Chapter detection from the page box.
    virtual void singleDetectPages() = 0;

    // Bookmark tabs and note buttons (drawn from the lists).
    virtual void showBookMark(std::optional<int> page = std::nullopt) = 0;
    virtual void hideBookMark() = 0;
    virtual void showNote1() = 0;
    virtual void showNote2() = 0;
    virtual void showSingleNote() = 0;
    virtual void hideNoteButtons() = 0;

    // Enters single-page mode on a page.
    virtual void enterSingleMode(int page) = 0;
    // A contents link, a bookmark tab, a note button.
    virtual void followContentsLink(int page) = 0;
    virtual void chooseTab(int page, bool left) = 0;
    virtual void viewNoteOf(int page) = 0;
    // Decodes, between events, the pages the reader is likely to see next.
    virtual void prefetchNeighbours() const = 0;
    // A page the reader is about to go to (typed in the page box, a tab or
    // a contents link under the pointer), whose pages are made ready too, as
    // the spread's neighbours are; none once that ends.
    virtual void expectPage(std::optional<int> page) const = 0;
    // A turn from one frame of the double-page book to another begins: of
    // the pictures kept, only those it draws stay.
    virtual void keepForTurn(int from, int to) const = 0;
    // Paints the stage's own background over a rectangle of the double-page book.
    virtual void paintStageBackground(QPainter &painter, const QRectF &area) const = 0;
};

} // namespace book
