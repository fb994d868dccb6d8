// SPDX-License-Identifier: MIT
// The book movie's root: frames and labels, stores, page aids, zoom and the maker's addresses.
#include "bookmovie.h"

#include "allbook.h"
#include "bookconfig.h"
#include "bookprinter.h"
#include "geometry.h"
#include "makeraddress.h"
#include "markerlines.h"
#include "movie/imagecache.h"
#include "movie/imageclip.h"
#include "movie/keycodes.h"
#include "movie/player.h"
#include "movie/textclip.h"
#include "pagebox.h"
#include "readingplace.h"
#include "singleview.h"
#include "stageclips.h"
#include "vscroll.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace book {

namespace {

// The labelled frames of the root timeline, from frame 5 on, in order.
const char *const labels[] = {
    "addNote",           "deleteNote",     "deleteAllNote",
    "editNote",          "addBookmark",    "deleteBookmark",
    "deleteAllBookmark", "indexPage",      "singleLeft",
    "singleRight",       "doublePage",     "singleZoomIn",
    "singleZoomOut",     "zoomIn",         "zoomOut",
    "regionLine",        "mute",           "soundOn",
    "LoadingSound",      "playAnimation",  "startPlay",
    "stopAnimation",     "stopMan",        "discuss",
    "service",           "tarquelWebsite", "notes",
    "bookmark",          "printCurrent",   "printPages",
    "printChapter",      "paintLine",      "noPaintLine",
    "updateXML",
};
constexpr int firstLabelFrame = 5;

// Timeline clips lie below everything the scripts attach, as on an authored stage.
constexpr int timelineDepth = -16384;

// The pictures to keep, in the order they are to be decoded: pages by
// number, a spread by its frame, and none that the movie lacks.
struct PictureList
{
    const BookManifest &manifest;
    QList<std::pair<QString, QSize>> pictures;

    void add(const QString &asset, const QSize &size)
    {
        if (!asset.isEmpty())
            pictures.append({asset, size});
    }
    void addPage(int number, const QSize &size)
    {
        if (number >= 0 && number < manifest.pages.size())
            add(manifest.pages.at(number), size);
    }
    void addSpread(int frame, const QSize &page)
    {
        if (frame >= AllBook::firstSpread && frame <= AllBook::lastSpread) {
            addPage(AllBook::rightPageOf(frame), page);
            addPage(AllBook::leftPageOf(frame), page);
        }
    }
};

} // namespace

BookMovie::BookMovie(movie::Player &player, std::shared_ptr<movie::MovieFile> file,
                     const BookManifest &manifest)
    : BookRoot(QString(), frameCount)
    , m_player(player)
    , m_file(std::move(file))
    , m_manifest(manifest)
    , m_printing(std::make_unique<BookPrinter>(*this))
    , m_markerLines(std::make_unique<MarkerLines>(*this))
{
    setObjectMember(QStringLiteral("bookmarkList"), &m_bookmarks);
    setObjectMember(QStringLiteral("EBookNote"), &m_notes);
    // The page numbers the cover's opening brings: under the pages, on the
    // tabs and in the page box.
    const QString digits = QStringLiteral("0123456789/");
    m_player.expectText(movie::TextClip::numberFont(10), digits);
    m_player.expectText(movie::TextClip::numberFont(13), digits);
    defineLabels();
    setFrameAction(1, [this] { onDoublePageMode(); });
    setFrameAction(2, [this] { onSinglePageMode(); });

    // What root frame 2 places: the single view and its scroller.
    placeOnFrames(2, 2, timelineDepth,
                  [this] { return std::make_unique<SingleView>(*this, m_file, m_manifest); });
    m_zoomer.placeScroller(2, timelineDepth + 1);
}

BookMovie::~BookMovie() = default;

PageBox *BookMovie::pageBox() const
{
    return m_pageBar ? m_pageBar->pageBox() : nullptr;
}

SingleView *BookMovie::single() const
{
    return static_cast<SingleView *>(child(QStringLiteral("single")));
}

VScroll *BookMovie::slider() const
{
    return static_cast<VScroll *>(child(QStringLiteral("s_vScroll")));
}

movie::Clip *BookMovie::doublePageView() const
{
    return m_allBook;
}

movie::Clip *BookMovie::singlePageView() const
{
    return single();
}

bool BookMovie::regionLinesWanted() const
{
    return variable(QStringLiteral("kindOfMouse")).toText() == QLatin1String("1");
}

std::optional<int> BookMovie::spreadPageNumber() const
{
    if (!m_allBook)
        return std::nullopt;
    return AllBook::pageBoxValueOf(m_allBook->currentFrame());
}

bool BookMovie::isBookClosed() const
{
    return m_allBook->currentFrame() == 1 || m_allBook->currentFrame() == AllBook::frameCount;
}

void BookMovie::goToPage(int page)
{
    if (!isSingleMode()) {
        if (AllBook::frameOfPage(page) <= AllBook::lastSpread) {
            m_allBook->jumpTo(AllBook::frameOfPage(page));
        } else {
            pageBox()->setDisplay(PageBox::totalPage);
            m_allBook->jumpTo(AllBook::lastSpread, AllBook::TurnKind::Forward4);
        }
    } else if (SingleView *view = single()) {
        if (page > PageBox::totalPage) {
            setPageSelected(PageBox::totalPage);
            pageBox()->setDisplay(PageBox::totalPage);
        }
        view->showPage(std::min(page, int(PageBox::totalPage)));
    }
}

void BookMovie::fscommand(const QString &command, const QString &args)
{
    m_player.fscommand(command, args);
}

void BookMovie::setPageSelected(int page)
{
    m_pageSelected = page;
    if (PageBox *box = pageBox())
        box->setDisplay(page);
}

// Frames --------------------------------------------------------------------

void BookMovie::defineLabel(const QString &label, Action action)
{
    // Each label keeps its own frame, so frame numbers never shift as the
    // movie grows; a label without actions is not defined at all.
    const auto found = std::find_if(std::begin(labels), std::end(labels),
                                    [&](const char *l) { return label == QLatin1String(l); });
    Q_ASSERT(found != std::end(labels));
    const int frame = firstLabelFrame + int(found - std::begin(labels));
    setFrameLabel(label, frame);
    setFrameAction(frame, std::move(action));
}

void BookMovie::defineLabels()
{
    defineLabel(QStringLiteral("addNote"), [this] { addNote(); });
    defineLabel(QStringLiteral("deleteNote"), [this] { deleteNote(); });
    defineLabel(QStringLiteral("deleteAllNote"), [this] { deleteAllNote(); });
    defineLabel(QStringLiteral("editNote"), [this] { editNote(); });
    defineLabel(QStringLiteral("addBookmark"), [this] { addBookmark(); });
    defineLabel(QStringLiteral("deleteBookmark"), [this] { deleteBookmark(); });
    defineLabel(QStringLiteral("deleteAllBookmark"), [this] { deleteAllBookmark(); });
    defineLabel(QStringLiteral("indexPage"), [this] { indexPage(); });
    defineLabel(QStringLiteral("singleLeft"), [this] { singleLeft(); });
    defineLabel(QStringLiteral("singleRight"), [this] { singleRight(); });
    defineLabel(QStringLiteral("doublePage"), [this] { doublePage(); });
    defineLabel(QStringLiteral("singleZoomIn"), [this] { m_zoomer.zoom(+1); });
    defineLabel(QStringLiteral("singleZoomOut"), [this] { m_zoomer.zoom(-1); });
    defineLabel(QStringLiteral("zoomIn"), [this] { zoomIn(); });
    // The book defines no double-page zoom: zooming out has nothing to undo.
    defineLabel(QStringLiteral("zoomOut"), [] {});
    defineLabel(QStringLiteral("regionLine"), [this] { regionLine(); });
    defineLabel(QStringLiteral("mute"), [this] { mute(); });
    defineLabel(QStringLiteral("soundOn"), [this] { soundOn(); });
    defineLabel(QStringLiteral("LoadingSound"), [this] { loadingSound(); });
    defineLabel(QStringLiteral("playAnimation"), [this] { playAnimation(); });
    defineLabel(QStringLiteral("startPlay"), [this] { startPlay(); });
    defineLabel(QStringLiteral("stopAnimation"), [this] { stopAnimation(); });
    defineLabel(QStringLiteral("stopMan"), [this] { stopMan(); });
    defineLabel(QStringLiteral("discuss"), [this] { discuss(); });
    defineLabel(QStringLiteral("service"), [this] { service(); });
    defineLabel(QStringLiteral("tarquelWebsite"), [this] { tarquelWebsite(); });
    // This book has no note or bookmark window of its own to toggle.
    defineLabel(QStringLiteral("notes"), [this] { closeAllWindow(); });
    defineLabel(QStringLiteral("bookmark"), [this] { closeAllWindow(); });
    defineLabel(QStringLiteral("paintLine"), [this] { m_markerLines->paintLine(); });
    defineLabel(QStringLiteral("noPaintLine"), [this] { m_markerLines->noPaintLine(); });
    defineLabel(QStringLiteral("updateXML"), [this] { m_markerLines->updateXML(); });
    defineLabel(QStringLiteral("printCurrent"), [this] { m_printing->printCurrent(); });
    defineLabel(QStringLiteral("printPages"), [this] { m_printing->printPages(); });
    defineLabel(QStringLiteral("printChapter"), [this] { m_printing->printChapter(); });
}

void BookMovie::onDoublePageMode()
{
    // The book's constants and the empty lists.
    setVariable(QStringLiteral("chapter"), QStringLiteral("0"));
    setVariable(QStringLiteral("bookNo"), m_manifest.id);
    m_bookmarks.clear();
    m_notes.clear();
    // Shared variables with a value of their own: the host may have set them.
    setVariable(QStringLiteral("printer"), false);
    if (!hasVariable(QStringLiteral("service")))
        setVariable(QStringLiteral("service"), QString::fromUtf8(bookconfig::makerMail));
    if (!hasVariable(QStringLiteral("tarquelWebsite")))
        setVariable(QStringLiteral("tarquelWebsite"), QString::fromUtf8(bookconfig::makerSite));
    // At the first start, the pictures of the closed book decode at their drawn size while
    // the rest of the start (the stores first) runs.
    if (!m_singleModeEntered) {
        if (const std::optional<QTransform> device = m_player.deviceTransformHint()) {
            const QRectF stage(QPointF(0, 0), m_player.stageSize());
            m_file->decodeAhead(m_manifest.background,
                                movie::ImageClip::pixelSize(device->mapRect(stage).size()));
            const QTransform cover
                = QTransform::fromTranslate(geometry::allBookPos.x() + geometry::frontCoverPos.x(),
                                            geometry::allBookPos.y() + geometry::frontCoverPos.y())
                * *device;
            m_file->decodeAhead(
                m_manifest.frontCover,
                movie::ImageClip::pixelSize(
                    cover.mapRect(QRectF(QPointF(0, 0), m_manifest.coverSize)).size()));
        }
    }
    // The lists as the stores keep them.
    m_stores.load(m_player, m_manifest.id, m_manifest.pageCount);
    // First start, or back from single-page mode.
    if (!m_singleModeEntered) {
        m_zoomer.reset();
        initialize();
    } else {
        restoreSpread();
    }
    // No page bar over the closed front cover.
    m_pageBar->setVisible(m_allBook->currentFrame() != 1);
    // The double-page book has no zoom.
    setToolbar(ToolbarState::NoZoom);
    // Marking stays on across modes, and while it is on the spreads' buttons are off.
    if (!hasVariable(QStringLiteral("paintPage")))
        setVariable(QStringLiteral("paintPage"), false);
    if (m_markerLines->isOn())
        m_markerLines->enableSpreadButtons(false);
    // The host hands the saved marker lines over in a variable: wait for it.
    m_markerLines->keepWaitingForResponse();
    // Nothing is being printed in this mode.
    if (Clip *print = child(QStringLiteral("printSingle")))
        print->hide();
    stop();
}

void BookMovie::initialize()
{
    fscommand(QStringLiteral("hsmok.getReg"), QStringLiteral("args"));
    fscommand(QStringLiteral("hsmok.check"), QString());

    attachNew<movie::Clip>(0, QStringLiteral("printSingle"));
    m_allBook = attachNew<AllBook>(1, *this, m_file, m_manifest);
    m_allBook->setPos(2, 42);
    m_pageBar = attachNew<PageBar>(2, *this);
    m_pageBar->pageBox()->setDisplay(AllBook::pageBoxValueOf(m_allBook->currentFrame()));
    auto *stopMove = attachNew<StopMove>(3);
    stopMove->onRelease = [this] {
        closeAllMenu();
    };
    attachNew<RecMask>(17);
    m_markerLines->attachCursors();
    attachNew<ReadingPlace>(40, *this);
    for (const char *name : {"printSingle", "stopMove", "recMask", "pen", "eraser"})
        child(QString::fromLatin1(name))->hide();

    // One keyboard listener for the whole run, whatever the mode.
    m_player.addKeyListener(this, [this](int code, const QString &) { singleKeyDown(code); });
    // And one for the wheel.
    m_player.addWheelListener(this, [this](double notches) { wheel(notches); });
    // The held scroll buttons move the view once per frame.
    onEnterFrame = [this] {
        m_zoomer.scrollHeld();
    };

    hideNoteButtons();
    hideBookMark();
    closeAllWindow();
}

void BookMovie::singleKeyDown(int code)
{
    if (!isSingleMode())
        return;
    using namespace movie::keycode;
    SingleView *view = single();
    if (view && (code == Left || code == Right)) {
        if (code == Left)
            view->previous();
        else
            view->next();
        return;
    }
    // The reader's page keys; in the page box they are typing.
    const bool typing = m_player.focus() != nullptr;
    if (code == Space && !typing)
        code = m_player.isKeyDown(Shift) ? PageUp : PageDown;
    if (m_zoomer.step() == 0) {
        // Nothing to scroll: the page keys page, as the arrows do.
        if (!view || typing)
            return;
        if (code == PageDown)
            view->next();
        else if (code == PageUp)
            view->previous();
        else if (code == Home)
            view->goToPage(1);
        else if (code == End)
            view->goToPage(m_manifest.pageCount - 2);
        return;
    }
    const int step = variable(QStringLiteral("maxStep")).toInt();
    VScroll *s = slider();
    if (!s)
        return;
    if (code == Up)
        s->setValue(s->value() + step);
    else if (code == Down)
        s->setValue(s->value() - step);
    else if (code == PageUp)
        s->setValue(s->value() + step + 20);
    else if (code == PageDown)
        s->setValue(s->value() - step - 20);
    else if (view && !typing && code == Home)
        view->goToPage(1);
    else if (view && !typing && code == End)
        view->goToPage(m_manifest.pageCount - 2);
}

void BookMovie::wheel(double notches)
{
    // A zoomed page scrolls with every bit of the wheel, a notch as far as
    // an arrow key.
    if (isSingleMode() && m_zoomer.step() != 0) {
        if (VScroll *s = slider())
            s->setValue(s->value() + notches * variable(QStringLiteral("maxStep")).toNumber());
        return;
    }
    // Otherwise a burst of notches, one close after the other, turns once.
    const double now = m_player.clock().preciseNow();
    if (now - m_wheelLast > wheelGap) {
        m_wheelSum = 0;
        m_wheelTurned = false;
    }
    m_wheelLast = now;
    m_wheelSum += notches;
    // Half a notch, so a touchpad's faint touch turns nothing.
    if (m_wheelTurned || std::abs(m_wheelSum) < 0.5)
        return;
    m_wheelTurned = true;
    const bool forward = m_wheelSum < 0;
    if (isSingleMode()) {
        if (SingleView *view = single())
            forward ? view->next() : view->previous();
    } else if (m_allBook) {
        m_allBook->request(forward ? AllBook::Step::Next : AllBook::Step::Previous);
    }
}

void BookMovie::restoreSpread()
{
    closeAllWindow();
    closeAllMenu();
    hideBookMark();
    m_allBook->show();
    const int p = m_pageSelected;
    pageBox()->setDisplay(p % 2 == 0 ? p + 1 : p);
    m_pageBar->show();
    // Forward and back again, so the spread's pages are built anew.
    const int frame = AllBook::frameOfPage(p);
    m_allBook->gotoAndStop(frame);
    m_allBook->gotoAndStop(frame + 1);
    m_allBook->gotoAndStop(frame);
    showBookMark();
    showNote1();
    showNote2();
    // The contents spread's frame script runs after this and clears the tabs
    // and note buttons: they are drawn again once it has run.
    m_player.defer(this, [this] {
        if (!isSingleMode()) {
            showBookMark();
            showNote1();
            showNote2();
        }
    });
    prefetchNeighbours();
}

void BookMovie::onSinglePageMode()
{
    m_zoomer.start();
    setToolbar(ToolbarState::WithZoom);
    setToolbar(ToolbarState::NoZoomOut);
    setToolbar(ToolbarState::ZoomIn);
    showBookMark();
    showSingleNote();
    prefetchNeighbours();
}

// Stores --------------------------------------------------------------------

// A change the store could not write is taken back, so neither the tabs nor
// the lists the shell reads show what the next start would not find.
void BookMovie::commitBookmarks(const QJsonObject &before)
{
    setStoreResult(m_stores.commitBookmarks(before) ? storeResult::saved : storeResult::unsaved);
}

void BookMovie::commitNotes(const QJsonObject &before)
{
    setStoreResult(m_stores.commitNotes(before) ? storeResult::saved : storeResult::unsaved);
}

void BookMovie::setStoreResult(const char *result)
{
    setVariable(QLatin1String(storeResult::variable), QString::fromLatin1(result));
}

int BookMovie::addBookMarks(int pageNumber, const QString &markNote)
{
    const QJsonObject before = m_bookmarks.toJson();
    const int result = m_bookmarks.addBookMarks(pageNumber, markNote);
    m_bookmarks.sorting();
    if (result == -1)
        commitBookmarks(before);
    else
        setStoreResult(searchIndex(pageNumber) >= 0 ? storeResult::exists : storeResult::full);
    showBookMark();
    return result;
}

// Bookmark and note labels --------------------------------------------------

void BookMovie::addBookmark()
{
    setStoreResult(storeResult::refused);
    closeAllWindow();
    const double page = variable(QStringLiteral("inputPage")).toNumber();
    const double total = pageBox()->variable(QStringLiteral("totalPage")).toNumber();
    if (page > 0 && page < total)
        addBookMarks(int(page), variable(QStringLiteral("inputContent")).toText());
    showBookMark();
}

void BookMovie::deleteBookmark()
{
    setStoreResult(storeResult::refused);
    if (!hasVariable(QStringLiteral("index")))
        return;
    const int position = listPosition(variable(QStringLiteral("index")), m_bookmarks.counter());
    if (position < 0)
        return;
    const QJsonObject before = m_bookmarks.toJson();
    m_bookmarks.sorting();
    m_bookmarks.removeAt(position);
    commitBookmarks(before);
    showBookMark();
}

void BookMovie::deleteAllBookmark()
{
    const QJsonObject before = m_bookmarks.toJson();
    m_bookmarks.clear();
    commitBookmarks(before);
    showBookMark();
}

void BookMovie::addNote()
{
    setStoreResult(storeResult::refused);
    const movie::Value page = variable(QStringLiteral("inputPage"));
    const QString content = variable(QStringLiteral("inputContent")).toBridgeText();
    const double total = pageBox()->variable(QStringLiteral("totalPage")).toNumber();
    // A page that is no page of the book (missing, not a number, 0 or less,
    // past the last) or an empty text is refused.
    const double number = page.toNumber();
    const bool valid = !page.isUndefined() && !std::isnan(number) && std::trunc(number) > 0
        && std::trunc(number) < total && !content.isEmpty();
    if (valid) {
        const QJsonObject before = m_notes.toJson();
        const int result = m_notes.addNote(page.toText(), content);
        m_notes.sorting();
        if (result == -1)
            commitNotes(before);
        else
            setStoreResult(storeResult::exists);
    }
    m_aids.refreshNoteButtons();
}

void BookMovie::editNote()
{
    setStoreResult(storeResult::refused);
    if (!hasVariable(QStringLiteral("index")))
        return;
    const int position = listPosition(variable(QStringLiteral("index")), m_notes.counter());
    if (position < 0)
        return;
    const QJsonObject before = m_notes.toJson();
    m_notes.edit(position, variable(QStringLiteral("inputContent")).toBridgeText());
    commitNotes(before);
}

void BookMovie::deleteNote()
{
    setStoreResult(storeResult::refused);
    if (!hasVariable(QStringLiteral("index")))
        return;
    const int position = listPosition(variable(QStringLiteral("index")), m_notes.counter());
    if (position < 0)
        return;
    const QJsonObject before = m_notes.toJson();
    m_notes.sorting();
    m_notes.removeAt(position);
    commitNotes(before);
    m_aids.refreshNoteButtons();
}

void BookMovie::deleteAllNote()
{
    const QJsonObject before = m_notes.toJson();
    m_notes.clear();
    commitNotes(before);
    m_aids.refreshNoteButtons();
}

// Reading -------------------------------------------------------------------

void BookMovie::indexPage()
{
    m_currentChapter = 0;
    if (!isSingleMode()) {
        m_allBook->jumpTo(AllBook::firstSpread);
        showBookMark();
        showNote1();
        showNote2();
    } else if (SingleView *view = single()) {
        view->showPage(1);
        singleDetectPages();
        showBookMark();
        showSingleNote();
        fscommand(QStringLiteral("unloadSound2"), QString::number(m_currentChapter));
    }
}

void BookMovie::enterSingleMode(int page)
{
    page = std::clamp(page, 0, m_manifest.pageCount - 1);
    m_allBook->dropWaitingStep();
    m_allBook->hide();
    m_singleModeEntered = true;
    setPageSelected(page);
    if (isSingleMode()) {
        // Already there: the view just shows the other page.
        if (SingleView *view = single())
            view->showPage(page);
        showBookMark();
        showSingleNote();
        return;
    }
    gotoAndStop(2);
}

void BookMovie::singleLeft()
{
    enterSingleMode(pageBox()->number() - 1);
}

void BookMovie::singleRight()
{
    enterSingleMode(pageBox()->number());
}

void BookMovie::doublePage()
{
    gotoAndStop(1);
    showBookMark();
    showNote1();
    showNote2();
}

void BookMovie::zoomIn()
{
    // The book has no double-page zoom; in that mode only the frame shows.
    if (!isSingleMode())
        child(QStringLiteral("recMask"))->show();
}

void BookMovie::regionLine()
{
    m_allBook->setRegionLinesVisible(!m_allBook->regionLinesVisible());
    if (SingleView *view = single()) {
        for (const char *name : {"sregion1", "sregion2"}) {
            Clip *line = view->child(QString::fromLatin1(name));
            line->setVisible(!line->isVisible());
        }
    }
    if (regionLinesWanted()) {
        setVariable(QStringLiteral("kindOfMouse"), QStringLiteral("2"));
        setToolbar(ToolbarState::WithoutLine);
    } else {
        setVariable(QStringLiteral("kindOfMouse"), QStringLiteral("1"));
        setToolbar(ToolbarState::WithLine);
    }
}

void BookMovie::closeAllWindow()
{
    if (Clip *c = child(QStringLiteral("stopMove"))) {
        c->hide();
        c->setAlpha(0);
    }
}

void BookMovie::closeAllMenu()
{
    // The book has no note or bookmark window that could keep it up.
    if (Clip *c = child(QStringLiteral("stopMove")))
        c->hide();
}

void BookMovie::singleDetectPages()
{
    const int n = pageBox()->number();
    const auto &chapters = m_manifest.chapters;
    for (int i = 0; i < int(chapters.size()); ++i) {
        const bool last = i == int(chapters.size()) - 1;
        const bool inside = last ? n >= chapters[i] : chapters[i] <= n && n < chapters[i + 1];
        if (!inside)
            continue;
        if (i != m_currentChapter) {
            m_currentChapter = i;
            fscommand(QStringLiteral("unloadSound2"), QString::number(i));
        }
        return;
    }
}

// Bookmark tabs and note buttons ------------------------------------------

void BookMovie::hideBookMark()
{
    m_aids.hideBookMark();
}

void BookMovie::showBookMark(std::optional<int> page)
{
    m_aids.showBookMark(page);
}

void BookMovie::showNote1()
{
    m_aids.showNote1();
}

void BookMovie::showNote2()
{
    m_aids.showNote2();
}

void BookMovie::showSingleNote()
{
    m_aids.showSingleNote();
}

void BookMovie::hideNoteButtons()
{
    m_aids.hideNoteButtons();
}

void BookMovie::chooseTab(int page, bool left)
{
    if (!isSingleMode()) {
        const int target = AllBook::frameOfPage(page);
        const int d = m_allBook->currentFrame() - target;
        // A tab behind turns back, a tab ahead turns forward.
        if ((left && d >= 1) || (!left && d <= -1))
            m_allBook->jumpTo(target);
        else
            m_allBook->gotoAndStop(target);
        return;
    }
    setPageSelected(page);
    showBookMark();
    showSingleNote();
    if (SingleView *view = single())
        view->showPage(page);
}

void BookMovie::viewNoteOf(int page)
{
    const int position = m_notes.search(page);
    if (position < 0)
        return;
    m_pageIndex = position;
    fscommand(QStringLiteral("viewNote"), QString::number(position));
}

void BookMovie::followContentsLink(int page)
{
    movie::Clip *catcher = child(QStringLiteral("stopMove"));
    if (catcher)
        catcher->show();
    if (!isSingleMode()) {
        m_allBook->jumpTo(AllBook::frameOfPage(page));
    } else if (SingleView *view = single()) {
        setPageSelected(page);
        singleDetectPages();
        view->showPage(page);
        showBookMark();
        showSingleNote();
    }
    if (catcher)
        catcher->hide();
}

void BookMovie::paintStageBackground(QPainter &painter, const QRectF &area) const
{
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    const QRectF stage
        = QRectF(QPointF(0, 0), m_player.stageSize()).translated(-m_allBook->x(), -m_allBook->y());
    painter.fillRect(stage, m_player.backgroundColor());
    movie::ImageClip::drawImage(
        painter, stage,
        m_file->image(m_manifest.background, movie::ImageClip::deviceSize(painter, stage)));
    painter.restore();
}

// Sound and presenter ---------------------------------------------------------

void BookMovie::mute()
{
    m_player.setGlobalVolume(0);
    setToolbar(ToolbarState::Mute);
    setVariable(QStringLiteral("soundOn"), 0);
}

void BookMovie::soundOn()
{
    m_player.setGlobalVolume(soundOnVolume);
    setToolbar(ToolbarState::SoundOn);
    setVariable(QStringLiteral("soundOn"), 1);
}

void BookMovie::loadingSound()
{
    fscommand(QStringLiteral("loadSound"), QString::number(m_currentChapter));
}

void BookMovie::playAnimation()
{
    m_player.unloadMovie(presenterLevel);
    // A missing or broken file leaves the level empty.
    m_player.loadMovie(variable(QStringLiteral("animationFile")).toBridgeText(), presenterLevel);
    fscommand(QStringLiteral("startPlay"), QString());
}

void BookMovie::startPlay()
{
    if (Clip *presenter = m_player.level(presenterLevel))
        presenter->gotoAndPlay(6);
}

void BookMovie::stopAnimation()
{
    if (Clip *presenter = m_player.level(presenterLevel))
        presenter->gotoAndPlay(10);
}

void BookMovie::stopMan()
{
    m_player.unloadMovie(presenterLevel);
}

// Addresses -----------------------------------------------------------------

void BookMovie::openAddress(const QUrl &url)
{
    if (!url.isEmpty())
        m_player.openUrl(url);
}

void BookMovie::discuss()
{
    openAddress(discussionAddress(QString::fromUtf8(bookconfig::makerSite), m_manifest.id));
}

void BookMovie::service()
{
    openAddress(serviceAddress(variable(QStringLiteral("service")).toBridgeText()));
}

void BookMovie::tarquelWebsite()
{
    openAddress(websiteAddress(variable(QStringLiteral("tarquelWebsite")).toBridgeText()));
}

void BookMovie::prefetchNeighbours() const
{
    // A turn asks before its last steps move the book to the spread it
    // lands on: the answer waits until they have.
    if (m_prefetchAsked.exchange(true))
        return;
    m_player.whenIdle([self = std::weak_ptr<const BookMovie *>(m_self)] {
        if (const std::shared_ptr<const BookMovie *> book = self.lock())
            (*book)->keepWhatTheNextTurnsNeed();
    });
}

void BookMovie::expectPage(std::optional<int> page) const
{
    // The spread a jump to the page lands on (a page past the book, typed
    // in the page box, goes to the last one); in single view, the page
    // changes without a turn, and from a closed book the page box goes
    // nowhere.
    std::optional<int> frame;
    if (page && !isSingleMode() && !isBookClosed())
        frame = std::min(AllBook::frameOfPage(*page), int(AllBook::lastSpread));
    if (frame == m_expectedFrame)
        return;
    m_expectedFrame = frame;
    prefetchNeighbours();
}

void BookMovie::keepWhatTheNextTurnsNeed() const
{
    m_prefetchAsked = false;
    if (isSingleMode()) {
        keepSingle();
        return;
    }
    // The open spread, then what a turn forward reveals, then what a turn
    // back reveals, then where the reader is about to go; the covers
    // turn hard, with the inside cover pages on their backs drawn at the
    // covers' size.
    if (m_allBook) {
        const int f = m_allBook->currentFrame();
        keepSpreads({f, f + 1, f - 1, m_expectedFrame.value_or(f)}, f <= AllBook::firstSpread,
                    f >= AllBook::lastSpread, true);
    }
}

void BookMovie::keepForTurn(int from, int to) const
{
    // The spread on the far side of the one turned from is not drawn by
    // this turn, and the one after the turn's is decoded once it lands: the
    // turn holds two spreads where the book at rest holds three, while the
    // stage below the leaf is kept (see movie::StillBelow). A jump across
    // the book lands on pages nothing made ready: they are decoded side by
    // side from here, not one after the other as its first frame asks.
    if (!isSingleMode())
        keepSpreads({from, to}, std::min(from, to) < AllBook::firstSpread,
                    std::max(from, to) > AllBook::lastSpread, false);
}

void BookMovie::keepSpreads(std::initializer_list<int> frames, bool front, bool back,
                            bool forNextTurns) const
{
    if (m_deviceScale <= 0 || !m_allBook)
        return;
    const QSize page = movie::ImageClip::pixelSize(m_manifest.pageSize * m_deviceScale);
    const QSize cover = movie::ImageClip::pixelSize(m_manifest.coverSize * m_deviceScale);
    const QSize stage = movie::ImageClip::pixelSize(m_player.stageSize() * m_deviceScale);
    if (page.isEmpty() || cover.isEmpty() || stage.isEmpty())
        return;
    // The most likely first: the decodes go in this order.
    PictureList wanted {m_manifest, {}};
    wanted.add(m_manifest.background, stage);
    for (const int frame : frames)
        wanted.addSpread(frame, page);
    if (front) {
        wanted.add(m_manifest.frontCover, cover);
        wanted.addPage(0, cover);
    }
    if (back) {
        wanted.add(m_manifest.backCover, cover);
        wanted.addPage(m_manifest.pageCount - 1, cover);
    }
    keepAndPrefetch(wanted.pictures, page, forNextTurns);
}

void BookMovie::keepSingle() const
{
    if (m_deviceScale <= 0 || !m_allBook)
        return;
    const QSize page = movie::ImageClip::pixelSize(m_manifest.pageSize * m_deviceScale);
    const QSize stage = movie::ImageClip::pixelSize(m_player.stageSize() * m_deviceScale);
    if (page.isEmpty() || stage.isEmpty())
        return;
    // One page at the zoomed size, the pages either side of it, and the
    // spread it lies on for the way back to both pages.
    QSize zoomed = page;
    if (const SingleView *view = single())
        zoomed = movie::ImageClip::pixelSize(m_manifest.pageSize * m_deviceScale
                                             * (view->xscale() / 100));
    if (zoomed.isEmpty())
        return;
    PictureList wanted {m_manifest, {}};
    wanted.add(m_manifest.background, stage);
    for (int p : {m_pageSelected, m_pageSelected + 1, m_pageSelected - 1})
        wanted.addPage(p, zoomed);
    const int last = m_manifest.pageCount - 1;
    wanted.addSpread(AllBook::frameOfPage(std::clamp(m_pageSelected, 0, std::max(last, 0))), page);
    keepAndPrefetch(wanted.pictures, page, true);
}

void BookMovie::keepAndPrefetch(const QList<std::pair<QString, QSize>> &wanted, const QSize &page,
                                bool forNextTurns) const
{
    // Room besides for the two pages a jump across the book turns to, so
    // that it does not decode them again at every frame.
    const qint64 spare = 2 * movie::ImageCache::bytesFor(page);
    // What no turn from here draws is let go before anything new is decoded.
    m_file->keepOnly(wanted, spare);
    if (forNextTurns)
        m_preparedScale = m_deviceScale;
    // What is missing is decoded on the cache's threads, the most likely
    // first, while the reader's next key is painted at once.
    for (const auto &[asset, size] : wanted)
        m_file->prefetch(asset, size);
}

void BookMovie::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    // The first paint, and any change of window size, tells the size the
    // pictures are drawn at: what the next turns need is made ready for it.
    const double scale = painter.deviceTransform().m11();
    m_deviceScale = scale;
    // Until what the next turns need has been made ready for this size (the
    // first paints can come before the book is built), it is asked for again.
    if (std::abs(scale - m_preparedScale) > 1e-9)
        prefetchNeighbours();
    const QRectF stage(QPointF(0, 0), m_player.stageSize());
    movie::ImageClip::drawImage(
        painter, stage,
        m_file->image(m_manifest.background, movie::ImageClip::deviceSize(painter, stage)));
}

void registerBookRuntime()
{
    movie::Player::registerRuntime(
        QStringLiteral("book"),
        [](movie::Player &player,
           std::shared_ptr<movie::MovieFile> file) -> std::unique_ptr<movie::Clip> {
            BookManifest manifest;
            if (!BookManifest::parse(file->manifest(), manifest))
                return nullptr;
            return std::make_unique<BookMovie>(player, std::move(file), manifest);
        });
}

} // namespace book
