#pragma once

#include "bookmanifest.h"
#include "movie/clip.h"
#include "movie/moviefile.h"
#include "store.h"

#include <QUrl>
#include <memory>
#include <optional>

namespace movie {
class Player;
class LocalStore;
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
// Its functions are the root functions the book's clips share.
class BookMovie : public movie::Clip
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

    const BookManifest &manifest() const { return m_manifest; }
    const std::shared_ptr<movie::MovieFile> &movieFile() const { return m_file; }
    movie::Player &player() const { return m_player; }
    AllBook *allBook() const { return m_allBook; }
    PageBar *pageBar() const { return m_pageBar; }
    PageBox *pageBox() const;
    SingleView *single() const;
    VScroll *slider() const;
    bool isSingleMode() const { return currentFrame() == 2; }
    MarkerLines &markerLines() const { return *m_markerLines; }

    // Sends a command to the host.
    void fscommand(const QString &command, const QString &args = {});

    // The bookmark and note lists and their searches.
    BookMark &bookmarkList() { return m_bookmarks; }
    NoteList &EBookNote() { return m_notes; }
    int searchBookMarks(const movie::Value &pageNumber) const
    {
        return m_bookmarks.searchBookMarks(pageNumber);
    }
    int searchIndex(const movie::Value &pageNumber) const
    {
        return m_bookmarks.searchIndex(pageNumber);
    }
    int search(const movie::Value &page) const { return m_notes.search(page); }
    // Adds, sorts, writes the store when it was added (taking the bookmark
    // back when the write fails) and redraws the tabs.
    int addBookMarks(int pageNumber, const QString &markNote);

    // Windows, menus and the click-catcher.
    void closeAllWindow();
    void closeAllMenu();
    // Chapter detection from the page box.
    void singleDetectPages();

    // Bookmark tabs and note buttons (drawn from the lists).
    void showBookMark(std::optional<int> page = std::nullopt);
    void hideBookMark();
    void showNote1();
    void showNote2();
    void showSingleNote();
    void hideNoteButtons();

    // Values kept across modes.
    bool singleModeEntered() const { return m_singleMode.has_value(); }
    int pageSelected() const { return m_pageSelected; }
    void setPageSelected(int page);
    int currentChapter() const { return m_currentChapter; }
    void setCurrentChapter(int chapter) { m_currentChapter = chapter; }
    int zoomStep() const { return m_zoom; }
    int pageIndex() const { return m_pageIndex; }
    void setLeftPage(const QString &name) { m_leftPage = name; }
    void setRightPage(const QString &name) { m_rightPage = name; }
    QString leftPage() const { return m_leftPage; }
    QString rightPage() const { return m_rightPage; }
    QString kindOfMouse() const { return variable(QStringLiteral("kindOfMouse")).toText(); }

    // Enters single-page mode on a page.
    void enterSingleMode(int page);
    // A contents link, a bookmark tab, a note button.
    void followContentsLink(int page);
    void chooseTab(int page, bool left);
    void viewNoteOf(int page);
    // Decodes, between events, the pages the reader is likely to see next,
    // at the size they will be drawn.
    void prefetchNeighbours() const;
    // Paints the stage's own background over a rectangle of all_book.
    void paintStageBackground(QPainter &painter, const QRectF &area) const;

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    void defineLabel(const QString &label, Action action);
    void defineLabels();
    void frame1();
    void frame2();
    void initialize();
    void restoreSpread();
    void singleKeyDown(int code);
    void wheel(double notches);
    void loadStores();
    // Files what a list gave up beside its store; false when it could not.
    bool fileAside(const QJsonObject &rest, const movie::LocalStore &store);
    bool storeBookmarks();
    bool storeNotes();
    void commitBookmarks(const QJsonObject &before);
    void commitNotes(const QJsonObject &before);
    void setStoreResult(const char *result);
    void refreshNoteButtons();
    void showNoteButton(movie::Clip *button, int page);
    void openAddress(const QUrl &url, const QStringList &schemes);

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
    void singleZoom(int direction);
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
    movie::LocalStore *m_bookmarkSO = nullptr;
    movie::LocalStore *m_myLocalSO = nullptr;
    AllBook *m_allBook = nullptr;
    PageBar *m_pageBar = nullptr;
    std::optional<int> m_singleMode;
    int m_pageSelected = 0;
    int m_currentChapter = 0;
    int m_zoom = 0;
    int m_pageIndex = 0;
    QString m_leftPage, m_rightPage;
    double m_wheelLast = -1e9;
    double m_wheelSum = 0;
    bool m_wheelTurned = false;
    std::unique_ptr<BookPrinter> m_printing;
    mutable double m_deviceScale = 0; // device pixels per stage unit, as last painted
    std::unique_ptr<MarkerLines> m_markerLines;
};

// Makes the player build book movies from files of kind "book".
void registerBookRuntime();

} // namespace book
