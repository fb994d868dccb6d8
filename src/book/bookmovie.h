// SPDX-License-Identifier: MIT
// The book movie's root timeline: the modes, the shell's labels and the functions clips share.
#pragma once

#include "bookroot.h"
#include "liststores.h"
#include "pageaids.h"
#include "singlezoom.h"

#include <QUrl>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>

namespace movie {
class Player;
} // namespace movie

namespace book {

class AllBook;
class MarkerLines;
class BookPrinter;
class PageBar;
class PageBox;
class SingleView;
class VScroll;

// The book movie's root timeline: frame 1 double-page mode, frame 2
// single-page mode, and one labelled frame per operation the shell calls.
// It places the book's clips and answers what they ask of their root.
class BookMovie : public BookRoot
{
public:
    static constexpr int frameCount = 41;
    static constexpr int soundOnVolume = 80;
    static constexpr int presenterLevel = 20;
    // Wheel events closer than this (movie milliseconds) are one burst.
    static constexpr double wheelGap = 250;

    BookMovie(movie::Player &player, std::shared_ptr<movie::MovieFile> file,
              const BookManifest &manifest);
    ~BookMovie() override;

    const BookManifest &manifest() const override { return m_manifest; }
    const std::shared_ptr<movie::MovieFile> &movieFile() const override { return m_file; }
    movie::Player &player() const override { return m_player; }
    AllBook *allBook() const override { return m_allBook; }
    PageBar *pageBar() const override { return m_pageBar; }
    PageBox *pageBox() const override;
    SingleView *single() const override;
    VScroll *slider() const override;
    MarkerLines &markerLines() const override { return *m_markerLines; }
    movie::Clip *doublePageView() const override;
    movie::Clip *singlePageView() const override;
    bool isSingleMode() const override { return currentFrame() == 2; }
    bool regionLinesWanted() const override;

    void fscommand(const QString &command, const QString &args = {}) override;

    // The bookmark and note lists and their searches.
    BookMark &bookmarkList() override { return m_bookmarks; }
    int searchIndex(const movie::Value &pageNumber) const override
    {
        return m_bookmarks.searchIndex(pageNumber);
    }
    int search(const movie::Value &page) const { return m_notes.search(page); }
    // Adds, sorts, writes the store when it was added (taking the bookmark
    // back when the write fails) and redraws the tabs.
    int addBookMarks(int pageNumber, const QString &markNote);

    void closeAllWindow() override;
    void closeAllMenu() override;
    void singleDetectPages() override;

    void showBookMark(std::optional<int> page = std::nullopt) override;
    void hideBookMark() override;
    void showNote1() override;
    void showNote2() override;
    void showSingleNote() override;
    void hideNoteButtons() override;

    int pageSelected() const override { return m_pageSelected; }
    void setPageSelected(int page) override;
    void setCurrentChapter(int chapter) override { m_currentChapter = chapter; }
    int zoomStep() const override { return m_zoomer.step(); }
    int pageIndex() const { return m_pageIndex; }
    void setLeftPage(const QString &name) override { m_leftPage = name; }
    void setRightPage(const QString &name) override { m_rightPage = name; }
    QString leftPage() const override { return m_leftPage; }
    QString rightPage() const override { return m_rightPage; }

    std::optional<int> spreadPageNumber() const override;
    bool isBookClosed() const override;
    void goToPage(int page) override;

    void enterSingleMode(int page) override;
    void followContentsLink(int page) override;
    void chooseTab(int page, bool left) override;
    void viewNoteOf(int page) override;
    // Decodes, between events, the pages the reader is likely to see next,
    // at the size they will be drawn.
    void prefetchNeighbours() const override;
    void expectPage(std::optional<int> page) const override;
    void keepForTurn(int from, int to) const override;
    void paintStageBackground(QPainter &painter, const QRectF &area) const override;

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    void defineLabel(const QString &label, Action action);
    void defineLabels();
    // The scripts of root frame 1 (double-page mode) and 2 (single-page mode).
    void onDoublePageMode();
    void onSinglePageMode();
    void initialize();
    void restoreSpread();
    void singleKeyDown(int code);
    void wheel(double notches);
    void commitBookmarks(const QJsonObject &before);
    void commitNotes(const QJsonObject &before);
    void setStoreResult(const char *result);
    // Opens an address the maker's rules let through; nothing for an empty one.
    void openAddress(const QUrl &url);

    // The labels.
    void addBookmark();
    void deleteBookmark();
    void deleteAllBookmark();
    void addNote();
    void deleteNote();
    void deleteAllNote();
    void editNote();
    void indexPage();
    void singleLeft();
    void singleRight();
    void doublePage();
    void zoomIn();
    void regionLine();
    void mute();
    void soundOn();
    void loadingSound();
    void playAnimation();
    void startPlay();
    void stopAnimation();
    void stopMan();
    void discuss();
    void service();
    void tarquelWebsite();

    movie::Player &m_player;
    std::shared_ptr<movie::MovieFile> m_file;
    BookManifest m_manifest;
    BookMark m_bookmarks;
    NoteList m_notes;
    ListStores m_stores {m_bookmarks, m_notes};
    PageAids m_aids {*this, m_notes};
    SingleZoom m_zoomer {*this};
    AllBook *m_allBook = nullptr;
    PageBar *m_pageBar = nullptr;
    bool m_singleModeEntered = false;
    int m_pageSelected = 0;
    int m_currentChapter = 0;
    int m_pageIndex = 0;
    QString m_leftPage, m_rightPage;
    double m_wheelLast = -1e9;
    double m_wheelSum = 0;
    bool m_wheelTurned = false;
    std::unique_ptr<BookPrinter> m_printing;
    // Device pixels per stage unit, as last painted; stripes of one frame
    // are painted on several threads at once.
    mutable std::atomic<double> m_deviceScale {0};
    // What the next turns need is worked out between events, once the one
    // that asked has moved the book to where it stays; one request at a time.
    void keepWhatTheNextTurnsNeed() const;
    // Keeps the background, the pages of the spreads on `frames` and, with
    // `front` or `back`, that cover and its inside page, at the sizes they
    // are drawn, and decodes what is missing; `forNextTurns`: they are what
    // the next turns need, at the scale painted last.
    void keepSpreads(std::initializer_list<int> frames, bool front, bool back,
                     bool forNextTurns) const;
    // The same in single view: the zoomed page, its neighbours and its spread.
    void keepSingle() const;
    void keepAndPrefetch(const QList<std::pair<QString, QSize>> &wanted, const QSize &page,
                         bool forNextTurns) const;
    mutable std::atomic<bool> m_prefetchAsked {false};
    mutable std::optional<int> m_expectedFrame; // where the reader is about to go
    mutable double m_preparedScale = 0; // the scale of the pictures last made ready
    // Gone with the book, so that a request left waiting finds no book.
    std::shared_ptr<const BookMovie *> m_self = std::make_shared<const BookMovie *>(this);
    std::unique_ptr<MarkerLines> m_markerLines;
};

// Makes the player build book movies from files of kind "book".
void registerBookRuntime();

} // namespace book
