// SPDX-License-Identifier: MIT
// The marker-line mode, its Ctrl key, and the saved lines read from and written to the XML file.
#include "markerlines.h"

#include "bookroot.h"
#include "markercursor.h"
#include "movie/keycodes.h"
#include "movie/player.h"

namespace book {

namespace {

// Runs the marker-line mode and holds the saved lines. The mode itself is the root variable
// `paintPage`; turning it on swaps the system pointer for the pen, and Ctrl swaps the pen for the
// eraser until it is released. The saved lines take a separate path: a timer waits for `XMLFile`,
// then the file is parsed and copied into a list that is queried by page name. attachCursors has
// to run before the mode is switched on, or the pointer is hidden with nothing drawn in its place.
constexpr int penDepth = 30;
constexpr int eraserDepth = 31;
constexpr double waitInterval = 100;

const char *const spreadButtons[] = {"dTurnRight2_1", "dSingle2_1", "dTurnLeft2_2", "dSingle2_2",
                                     "dTurnRight2_2", "dSingle2_3", "dTurnLeft2_3", "dSingle2_4"};
const char *const singleButtons[] = {"turnRight_2", "turnLeft_2", "doublePage_2"};

} // namespace

MarkerLines::MarkerLines(BookRoot &root)
    : m_root(root)
{ }

void MarkerLines::attachCursors()
{
    m_root.attachNew<MarkerCursor>(penDepth, MarkerCursor::Pen)->hide();
    m_root.attachNew<MarkerCursor>(eraserDepth, MarkerCursor::Eraser)->hide();
    movie::Player &player = m_root.player();
    // The key code is dropped here; both handlers ask the player for the state of Ctrl instead.
    player.addKeyListener(&m_root, [this](int, const QString &) { keyDown(); });
    player.addKeyUpListener(&m_root, [this](int) { keyUp(); });
    // Whichever cursor is out follows the pointer and is drawn at once.
    player.addPointerListener(&m_root, {{}, [this] { follow(m_following); }, {}});
}

bool MarkerLines::isOn() const
{
    return m_root.variable(QStringLiteral("paintPage")).toBool();
}

// Records which cursor is out and moves it to the pointer at once, so a newly shown cursor does
// not wait for the next pointer move. The pointer listener calls this again with the recorded
// value.
void MarkerLines::follow(Following which)
{
    m_following = which;
    const char *name = which == Following::Pen ? "pen"
        : which == Following::Eraser           ? "eraser"
                                               : nullptr;
    if (!name)
        return;
    if (movie::Clip *cursor = m_root.child(QString::fromLatin1(name))) {
        const QPointF at = m_root.player().pointerPos();
        cursor->setPos(at.x(), at.y());
        m_root.player().updateAfterEvent();
    }
}

void MarkerLines::enableSpreadButtons(bool enabled)
{
    movie::Clip *book = m_root.doublePageView();
    if (!book)
        return;
    // Frame 2 has two single-page buttons of one name: both go.
    for (movie::Clip *c : book->children()) {
        for (const char *name : spreadButtons) {
            if (c->name() == QLatin1String(name))
                c->setEnabled(enabled);
        }
    }
}

void MarkerLines::enableSingleButtons(movie::Clip &view, bool enabled)
{
    for (const char *name : singleButtons) {
        if (movie::Clip *c = view.child(QString::fromLatin1(name)))
            c->setEnabled(enabled);
    }
}

void MarkerLines::paintLine()
{
    enableSpreadButtons(false);
    if (movie::Clip *view = m_root.singlePageView())
        enableSingleButtons(*view, false);
    m_root.setVariable(QStringLiteral("paintPage"), true);
    m_root.player().setPointerHidden(true);
    if (movie::Clip *eraser = m_root.child(QStringLiteral("eraser")))
        eraser->hide();
    if (movie::Clip *pen = m_root.child(QStringLiteral("pen")))
        pen->show();
    follow(Following::Pen);
    m_root.setToolbar(ToolbarState::PaintLine);
}

void MarkerLines::noPaintLine()
{
    enableSpreadButtons(true);
    if (movie::Clip *view = m_root.singlePageView())
        enableSingleButtons(*view, true);
    m_root.setVariable(QStringLiteral("paintPage"), false);
    for (const char *name : {"pen", "eraser"}) {
        if (movie::Clip *cursor = m_root.child(QString::fromLatin1(name)))
            cursor->hide();
    }
    // Without this the pointer listener would go on moving a hidden cursor.
    follow(Following::None);
    m_root.player().setPointerHidden(false);
    m_root.setToolbar(ToolbarState::NoPaintLine);
}

void MarkerLines::keyDown()
{
    if (!m_root.player().isKeyDown(movie::keycode::Control) || !isOn())
        return;
    if (movie::Clip *pen = m_root.child(QStringLiteral("pen")))
        pen->hide();
    if (movie::Clip *eraser = m_root.child(QStringLiteral("eraser")))
        eraser->show();
    m_root.player().setPointerHidden(true);
    follow(Following::Eraser);
}

void MarkerLines::keyUp()
{
    // Another key was let go while Ctrl is still held, so the eraser stays.
    if (m_root.player().isKeyDown(movie::keycode::Control))
        return;
    if (movie::Clip *eraser = m_root.child(QStringLiteral("eraser")))
        eraser->hide();
    if (m_following == Following::Eraser)
        m_following = Following::None;
    // The mode may have ended while Ctrl was down; the pen then stays hidden.
    if (!isOn())
        return;
    if (movie::Clip *pen = m_root.child(QStringLiteral("pen")))
        pen->show();
    follow(Following::Pen);
}

void MarkerLines::keepWaitingForResponse()
{
    movie::Player &player = m_root.player();
    // A wait still running is dropped first, so at most one timer runs and m_intervalID names it.
    if (m_intervalID != 0)
        player.clearInterval(m_intervalID);
    m_intervalID = player.setInterval(&m_root, waitInterval, [this] {
        const movie::Value file = m_root.variable(QStringLiteral("XMLFile"));
        if (file.isUndefined())
            return;
        m_root.player().clearInterval(m_intervalID);
        m_intervalID = 0;
        VariableReturned(file);
    });
}

// The value passed is not used; loadXML reads `XMLFile` from the root again.
void MarkerLines::VariableReturned(const movie::Value &)
{
    loadPaintData();
    m_root.fscommand(QStringLiteral("hsmok.unload"), QString());
}

bool MarkerLines::loadXML()
{
    return m_loadXML.load(m_root.variable(QStringLiteral("XMLFile")).toBridgeText());
}

void MarkerLines::loadPaintData()
{
    // Set whatever the outcome of the load, so that after a failed first load updateXML can still
    // build the list.
    m_paintDataLoaded = true;
    if (loadXML())
        buildPaintData();
}

// Rereads the file on each call, but rebuilds the list only once loadPaintData has run. A failed
// load leaves the old list in place.
void MarkerLines::updateXML()
{
    if (loadXML() && m_paintDataLoaded)
        buildPaintData();
}

void MarkerLines::buildPaintData()
{
    // By position, as the file is written: page elements under the root,
    // line elements under each page, four values in each line.
    std::vector<Page> pages;
    const movie::XmlDocument::Node *root = m_loadXML.root();
    for (const auto &source : root->children) {
        Page page;
        page.name = source->attribute(QStringLiteral("Name"));
        for (const auto &sourceLine : source->children) {
            Line line;
            // A value that is absent or has no text leaves its entry default-constructed and the
            // others in their places, so end x is still entry 2 when start y is missing.
            for (std::size_t i = 0; i < line.size(); ++i) {
                const movie::XmlDocument::Node *value = sourceLine->child(i);
                if (const auto text = value ? value->firstChildText() : std::nullopt)
                    line[i] = *text;
            }
            page.lines.push_back(line);
        }
        pages.push_back(std::move(page));
    }
    // Replaced as a whole, so a reload never adds the same lines a second time.
    m_paintXML = std::move(pages);
}

// Several page elements of one name are joined; a page without a name matches nothing, and an
// unknown name gives an empty list.
std::vector<MarkerLines::Line> MarkerLines::savedLinesOf(const QString &pageName) const
{
    std::vector<Line> out;
    for (const Page &page : m_paintXML) {
        if (page.name == pageName)
            out.insert(out.end(), page.lines.begin(), page.lines.end());
    }
    return out;
}

} // namespace book
