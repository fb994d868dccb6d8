#include "bookmovie.h"

#include "allbook.h"
#include "bookconfig.h"
#include "markerlines.h"
#include "bookprinter.h"
#include "movie/imagecache.h"
#include "movie/imageclip.h"
#include "movie/keycodes.h"
#include "movie/localstore.h"
#include "movie/logging.h"
#include "movie/player.h"
#include "pagebox.h"
#include "readingplace.h"
#include "singleview.h"
#include "stageclips.h"
#include "tabcolumn.h"
#include "vscroll.h"

#include <QPainter>
#include <QRegularExpression>
#include <QUrlQuery>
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

// The single view's zoom steps: slider minimum and scroll step.
struct ZoomStep
{
    double minimum;
    int maxStep;
};
constexpr ZoomStep zoomSteps[] = {{0, 20}, {-50, 30}, {-180, 40}, {-300, 60}};
constexpr double sliderMaximum = 44;

// The scroller stands clear of the view's right edge and of the next-page
// button that sits on it, whatever the zoom.
qreal scrollerX(const SingleView &view)
{
    const qreal scale = view.xscale() / 100;
    return view.x() + view.bounds().width() * scale + (SingleView::pageButtonRadius + 3) * scale;
}

// A small round button with an arrow, for the single view's scroller.
class ScrollButton : public movie::Clip
{
public:
    ScrollButton(const QString &name, bool up)
        : Clip(name)
        , m_up(up)
    {
        setHitArea(QRectF(0, 0, 14, 14));
    }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd9, 0xb2, 0x5f, 230));
        painter.drawEllipse(QRectF(0, 0, 14, 14));
        painter.setBrush(QColor(0x16, 0x20, 0x3d));
        const QPolygonF arrow = m_up ? QPolygonF({{7, 3.5}, {11, 9.5}, {3, 9.5}})
                                     : QPolygonF({{7, 10.5}, {11, 4.5}, {3, 4.5}});
        painter.drawPolygon(arrow);
    }

private:
    bool m_up;
};

} // namespace

BookMovie::BookMovie(movie::Player &player, std::shared_ptr<movie::MovieFile> file,
                     const BookManifest &manifest)
    : Clip(QString(), frameCount)
    , m_player(player)
    , m_file(std::move(file))
    , m_manifest(manifest)
    , m_printing(std::make_unique<BookPrinter>(*this))
    , m_markerLines(std::make_unique<MarkerLines>(*this))
{
    setObjectMember(QStringLiteral("bookmarkList"), &m_bookmarks);
    setObjectMember(QStringLiteral("EBookNote"), &m_notes);
    defineLabels();
    setFrameAction(1, [this] { frame1(); });
    setFrameAction(2, [this] { frame2(); });

    // What root frame 2 places: the single view and its scroller.
    placeOnFrames(2, 2, timelineDepth,
                  [this] { return std::make_unique<SingleView>(*this, m_file, m_manifest); });
    placeOnFrames(2, 2, timelineDepth + 1, [] {
        auto slider = std::make_unique<VScroll>();
        slider->setPos(667, 80);
        slider->setRange(-50, sliderMaximum);
        slider->setValue(50);
        return slider;
    });
    placeOnFrames(2, 2, timelineDepth + 2, [this] {
        auto button = std::make_unique<ScrollButton>(QStringLiteral("s_upScroll"), false);
        button->setPos(667, 530);
        button->onPress = [this] {
            setVariable(QStringLiteral("value"), variable(QStringLiteral("maxStep")));
            setVariable(QStringLiteral("scrolling"), -1);
        };
        button->onRelease = button->onReleaseOutside = [this] {
            setVariable(QStringLiteral("value"), 0);
        };
        return button;
    });
    placeOnFrames(2, 2, timelineDepth + 3, [this] {
        auto button = std::make_unique<ScrollButton>(QStringLiteral("s_downScroll"), true);
        button->setPos(667, 69);
        button->onPress = [this] {
            setVariable(QStringLiteral("value"), variable(QStringLiteral("maxStep")));
            setVariable(QStringLiteral("scrolling"), 1);
        };
        button->onRelease = button->onReleaseOutside = [this] {
            setVariable(QStringLiteral("value"), 0);
        };
        return button;
    });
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
    defineLabel(QStringLiteral("singleZoomIn"), [this] { singleZoom(+1); });
    defineLabel(QStringLiteral("singleZoomOut"), [this] { singleZoom(-1); });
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

void BookMovie::frame1()
{
    // 2. The book's constants, its stores and the empty lists.
    setVariable(QStringLiteral("chapter"), QStringLiteral("0"));
    setVariable(QStringLiteral("bookNo"), m_manifest.id);
    m_bookmarks.clear();
    m_notes.clear();
    // 3. Shared variables with a value of their own.
    setVariable(QStringLiteral("printer"), false);
    if (!hasVariable(QStringLiteral("service")))
        setVariable(QStringLiteral("service"), QString::fromUtf8(bookconfig::makerMail));
    if (!hasVariable(QStringLiteral("tarquelWebsite")))
        setVariable(QStringLiteral("tarquelWebsite"), QString::fromUtf8(bookconfig::makerSite));
    // 4. The lists as the stores keep them.
    loadStores();
    // 5. First start, or back from single-page mode.
    if (!m_singleMode) {
        m_zoom = 0;
        initialize();
    } else {
        restoreSpread();
    }
    // 6. No page bar over the closed front cover.
    m_pageBar->setVisible(m_allBook->currentFrame() != 1);
    // 7.
    fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("noZoom"));
    // 8.
    if (!hasVariable(QStringLiteral("paintPage")))
        setVariable(QStringLiteral("paintPage"), false);
    if (m_markerLines->isOn())
        m_markerLines->enableSpreadButtons(false);
    // 9.
    m_markerLines->keepWaitingForResponse();
    // 10.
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
        const int amount = variable(QStringLiteral("value")).toInt();
        VScroll *s = slider();
        if (!isSingleMode() || amount == 0 || !s)
            return;
        s->setValue(s->value() + variable(QStringLiteral("scrolling")).toInt() * amount);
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
    if (m_zoom == 0) {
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
    if (isSingleMode() && m_zoom != 0) {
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

void BookMovie::frame2()
{
    m_zoom = 0;
    setVariable(QStringLiteral("value"), 0);
    setVariable(QStringLiteral("maxStep"), zoomSteps[0].maxStep);
    if (SingleView *view = single()) {
        view->setScale(98, 98);
        view->setPos(400 - view->bounds().width() * 0.98 / 2, sliderMaximum);
        if (VScroll *s = slider()) {
            s->onChange = [view](double v) {
                view->setPos(view->x(), v);
            };
            s->setPos(scrollerX(*view), s->y());
        }
    }
    for (const char *name : {"s_vScroll", "s_upScroll", "s_downScroll"}) {
        if (Clip *c = child(QString::fromLatin1(name)))
            c->hide();
    }
    fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("withZoom"));
    fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("noZoomOut"));
    fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("zoomIn"));
    showBookMark();
    showSingleNote();
    prefetchNeighbours();
}

// Stores --------------------------------------------------------------------

void BookMovie::loadStores()
{
    m_bookmarkSO = &m_player.localStore(QStringLiteral("b_") + m_manifest.id);
    m_myLocalSO = &m_player.localStore(QStringLiteral("n_") + m_manifest.id);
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
    } else if (const QJsonObject rest = m_notes.takeOverLimit(m_manifest.pageCount - 2);
               !rest.isEmpty()) {
        if (fileAside(rest, *m_myLocalSO))
            storeNotes();
        else
            m_notes.restore(m_myLocalSO->value(QStringLiteral("note")).toObject());
    }
}

bool BookMovie::fileAside(const QJsonObject &rest, const movie::LocalStore &store)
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

bool BookMovie::storeBookmarks()
{
    m_bookmarkSO->setValue(QStringLiteral("bookmark"), m_bookmarks.toJson());
    return m_bookmarkSO->flush();
}

bool BookMovie::storeNotes()
{
    m_myLocalSO->setValue(QStringLiteral("note"), m_notes.toJson());
    return m_myLocalSO->flush();
}

// A change the store could not write is taken back, so neither the tabs nor
// the lists the shell reads show what the next start would not find.
void BookMovie::commitBookmarks(const QJsonObject &before)
{
    if (storeBookmarks()) {
        setStoreResult(storeResult::saved);
        return;
    }
    m_bookmarks.restore(before);
    m_bookmarkSO->setValue(QStringLiteral("bookmark"), before);
    setStoreResult(storeResult::unsaved);
}

void BookMovie::commitNotes(const QJsonObject &before)
{
    if (storeNotes()) {
        setStoreResult(storeResult::saved);
        return;
    }
    m_notes.restore(before);
    m_myLocalSO->setValue(QStringLiteral("note"), before);
    setStoreResult(storeResult::unsaved);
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
    refreshNoteButtons();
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
    refreshNoteButtons();
}

void BookMovie::deleteAllNote()
{
    const QJsonObject before = m_notes.toJson();
    m_notes.clear();
    commitNotes(before);
    refreshNoteButtons();
}

void BookMovie::refreshNoteButtons()
{
    showNote1();
    showNote2();
    showSingleNote();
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
    m_singleMode = 1;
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

void BookMovie::singleZoom(int direction)
{
    SingleView *view = single();
    VScroll *s = slider();
    if (!isSingleMode() || !view || !s)
        return;
    const int step = m_zoom + direction;
    if (step < 0 || step > 3)
        return;
    const qreal scale = view->xscale() + 20 * direction;
    view->setScale(scale, scale);
    const qreal width = view->bounds().width() * scale / 100;
    view->setPos(400 - width / 2, view->y());
    for (const char *name : {"s_vScroll", "s_upScroll", "s_downScroll"}) {
        if (Clip *c = child(QString::fromLatin1(name)))
            c->setPos(scrollerX(*view), c->y());
    }
    m_zoom = step;
    double v = s->value();
    const ZoomStep &z = zoomSteps[step];
    setVariable(QStringLiteral("maxStep"), z.maxStep);
    // A press on the track pages as far as Page Up and Page Down.
    s->setPageStep(z.maxStep + 20);
    const bool shown = step > 0;
    for (const char *name : {"s_vScroll", "s_upScroll", "s_downScroll"}) {
        if (Clip *c = child(QString::fromLatin1(name)))
            c->setVisible(shown);
    }
    if (direction > 0) {
        s->setMinimum(z.minimum);
        if (step == 3) {
            fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("noZoomIn"));
            fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("zoomOut"));
        } else {
            fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("zoomOut"));
            fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("zoomIn"));
        }
    } else {
        if (step == 0) {
            v = 50;
            s->setMinimum(z.minimum);
            fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("noZoomOut"));
            fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("zoomIn"));
        } else {
            v = std::max(v, z.minimum);
            s->setMinimum(z.minimum);
            fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("zoomIn"));
            fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("zoomOut"));
        }
    }
    s->setValue(v);
    prefetchNeighbours();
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
    if (kindOfMouse() == QLatin1String("1")) {
        setVariable(QStringLiteral("kindOfMouse"), QStringLiteral("2"));
        fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("withoutLine"));
    } else {
        setVariable(QStringLiteral("kindOfMouse"), QStringLiteral("1"));
        fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("withLine"));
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
    for (movie::Clip *view :
         {static_cast<movie::Clip *>(m_allBook), static_cast<movie::Clip *>(single())}) {
        if (!view)
            continue;
        for (const char *name : {"lbookmark1", "rbookmark1", "lbookmark2", "rbookmark2"}) {
            if (auto *column = static_cast<TabColumn *>(view->child(QString::fromLatin1(name))))
                column->hideAll();
        }
    }
}

void BookMovie::showBookMark(std::optional<int> page)
{
    hideBookMark();
    PageBox *box = pageBox();
    if (!box || box->displayValue().isUndefined() || box->display().isEmpty())
        return;
    movie::Clip *view = isSingleMode() ? static_cast<movie::Clip *>(single())
                                       : static_cast<movie::Clip *>(m_allBook);
    if (!view)
        return;
    const int right = page ? *page : box->number();
    const int left = right - 1;
    const bool few = m_bookmarks.counter() <= 10;
    auto *leftColumn = static_cast<TabColumn *>(
        view->child(few ? QStringLiteral("lbookmark1") : QStringLiteral("lbookmark2")));
    auto *rightColumn = static_cast<TabColumn *>(
        view->child(few ? QStringLiteral("rbookmark1") : QStringLiteral("rbookmark2")));
    if (!leftColumn || !rightColumn)
        return;
    int usedLeft = 0, usedRight = 0;
    for (int p : m_bookmarks.page()) {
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

void BookMovie::showNoteButton(movie::Clip *button, int page)
{
    if (button)
        button->setVisible(m_notes.search(page) >= 0);
}

void BookMovie::showNote1()
{
    PageBox *box = pageBox();
    if (m_allBook && box && !box->displayValue().isUndefined())
        showNoteButton(m_allBook->child(QStringLiteral("lnoteButton")), box->number() - 1);
}

void BookMovie::showNote2()
{
    PageBox *box = pageBox();
    if (m_allBook && box && !box->displayValue().isUndefined())
        showNoteButton(m_allBook->child(QStringLiteral("rnoteButton")), box->number());
}

void BookMovie::showSingleNote()
{
    PageBox *box = pageBox();
    SingleView *view = single();
    if (view && box && !box->display().isEmpty())
        showNoteButton(view->child(QStringLiteral("noteButton")), box->number());
}

void BookMovie::hideNoteButtons()
{
    if (!m_allBook)
        return;
    for (const char *name : {"lnoteButton", "rnoteButton"}) {
        if (movie::Clip *button = m_allBook->child(QString::fromLatin1(name)))
            button->hide();
    }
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
    fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("mute"));
    setVariable(QStringLiteral("soundOn"), 0);
}

void BookMovie::soundOn()
{
    m_player.setGlobalVolume(soundOnVolume);
    fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("soundOn"));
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

void BookMovie::openAddress(const QUrl &url, const QStringList &schemes)
{
    if (url.isValid() && schemes.contains(url.scheme().toLower())
        && (url.scheme() == QLatin1String("mailto") || !url.host().isEmpty()))
        m_player.openUrl(url);
}

void BookMovie::discuss()
{
    // A desktop program cannot make the browser post a form: the board is
    // opened with the book in its query instead.
    QUrl url(QString::fromUtf8(bookconfig::makerSite));
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/discussion/allboard.asp"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("book"),
                       QString::fromLatin1(QUrl::toPercentEncoding(m_manifest.id)));
    url.setQuery(query);
    openAddress(url, {QStringLiteral("http"), QStringLiteral("https")});
}

void BookMovie::service()
{
    const QString address = variable(QStringLiteral("service")).toBridgeText().trimmed();
    // One plain address: nothing that would add headers, a body or another recipient.
    static const QRegularExpression plain(
        QStringLiteral("^[^\\s@?&,;:<>\"/]+@[^\\s@?&,;:<>\"/]+$"));
    if (!plain.match(address).hasMatch())
        return;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    openAddress(url, {QStringLiteral("mailto")});
}

void BookMovie::tarquelWebsite()
{
    openAddress(
        QUrl(variable(QStringLiteral("tarquelWebsite")).toBridgeText().trimmed(), QUrl::StrictMode),
        {QStringLiteral("http"), QStringLiteral("https")});
}

void BookMovie::prefetchNeighbours() const
{
    if (m_deviceScale <= 0 || !m_allBook)
        return;
    QSizeF size = m_manifest.pageSize * m_deviceScale;
    QList<int> pages;
    if (isSingleMode()) {
        if (const SingleView *view = single())
            size *= view->xscale() / 100;
        pages = {m_pageSelected + 1, m_pageSelected - 1};
    } else {
        const int f = m_allBook->currentFrame();
        for (int g : {f + 1, f - 1}) {
            if (g >= AllBook::firstSpread && g <= AllBook::lastSpread)
                pages << AllBook::leftPageOf(g) << AllBook::rightPageOf(g);
        }
    }
    const QSize device = movie::ImageClip::pixelSize(size);
    if (device.isEmpty())
        return;
    for (int page : pages) {
        if (page < 0 || page >= m_manifest.pages.size())
            continue;
        m_player.whenIdle([file = m_file, asset = m_manifest.pages.at(page), device] {
            file->prefetch(asset, device);
        });
    }
}

void BookMovie::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    // The first paint, and any change of window size, tells the size the
    // pages are drawn at: the neighbours are made ready for it.
    const double scale = painter.deviceTransform().m11();
    if (std::abs(scale - m_deviceScale) > 1e-3) {
        m_deviceScale = scale;
        // Room for the spread, the one it turns to, their neighbours, the
        // covers and the background at this size.
        const double page
            = m_manifest.pageSize.width() * m_manifest.pageSize.height() * scale * scale * 4;
        const double stage
            = m_player.stageSize().width() * m_player.stageSize().height() * scale * scale * 4;
        // Bounded before the conversion, so no size can overflow it.
        const double wanted = 12 * page + stage;
        constexpr qint64 most = 4ll << 30;
        qint64 budget = 40ll << 20;
        if (wanted > double(most))
            budget = most;
        else if (wanted > double(budget))
            budget = qint64(wanted);
        m_file->imageCache().setBudget(budget);
        prefetchNeighbours();
    }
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
