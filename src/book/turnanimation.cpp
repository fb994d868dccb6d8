// SPDX-License-Identifier: MIT
// The page-turn animations: their frames, their first and last steps, and painting each moment.
#include "turnanimation.h"

#include "bookroot.h"
#include "geometry.h"
#include "movie/imageclip.h"
#include "movie/player.h"
#include "pagebox.h"
#include "pageclip.h"
#include "pagecurl.h"
#include "spreadbook.h"

#include <QPainter>
#include <algorithm>
#include <utility>

namespace book {

namespace {

// A leaf of a turn: on placing, it takes the page named on its side at that
// moment and sets the page box from the spread the book now stands on.
class LeafHolder : public movie::Clip
{
public:
    LeafHolder(const QString &name, SpreadBook &book, BookRoot &root)
        : Clip(name)
        , m_book(book)
        , m_root(root)
    { }

protected:
    void onLoad() override
    {
        m_root.pageBox()->setDisplay(SpreadBook::pageBoxValueOf(m_book.currentFrame()));
        const bool left = name() == QLatin1String("leftPage");
        const QString page = left ? m_root.leftPage() : m_root.rightPage();
        // The content clip only carries the page in its `page` variable. It hangs under the holder
        // until lastFrameSteps() takes the holders' children out at the end of a soft turn.
        auto content = std::make_unique<movie::Clip>(left ? QStringLiteral("leftContent")
                                                          : QStringLiteral("rightContent"));
        content->setVariable(QStringLiteral("page"), page);
        content->hide(); // the turn paints the leaf itself
        attach(std::move(content), 0);
    }

private:
    // Both are references, not owned: the book and the root must outlive each holder that a turn
    // places.
    SpreadBook &m_book;
    BookRoot &m_root;
};

// Leaves handed to paintSoftTurn() on top of the one that turns: Forward3 gives 2, so three leaves
// go over together. Single-leaf turns and cover turns fall to the default, 0.
int extraLeavesOf(TurnAnimation::Kind kind)
{
    switch (kind) {
    case TurnAnimation::Kind::Forward2:
    case TurnAnimation::Kind::Back2:
        return 1;
    case TurnAnimation::Kind::Forward3:
    case TurnAnimation::Kind::Back3:
        return 2;
    case TurnAnimation::Kind::Forward4:
    case TurnAnimation::Kind::Back4:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// Registers what happens on frame 1, frame 2 and the last frame, and which frames carry the leaf
// holders. The base class is built before m_kind is set, so the name and the frame count come from
// static functions that take the kind as an argument.
TurnAnimation::TurnAnimation(Kind kind, SpreadBook &book, BookRoot &root)
    : Clip(nameOf(kind), framesOf(kind))
    , m_kind(kind)
    , m_book(book)
    , m_root(root)
{
    // The flag is cleared before turnEnded() is called, so a turn started from inside that call
    // keeps the m_started it sets. While no turn has been started the flag is false and reaching
    // frame 1 just stops the clip.
    setFrameAction(1, [this] {
        stop();
        // Back on its resting frame after a turn: a step may be waiting.
        if (std::exchange(m_started, false))
            m_book.turnEnded();
    });
    setFrameAction(2, [this] { frame2(); });
    setFrameAction(lastFrame(), [this] { lastFrameSteps(); });
    // Cover turns are painted from whole images in paintCover() and get no leaf holders. For the
    // others the left leaf comes on frame 2 and the right one on frame 3, and both stay through
    // the last frame.
    if (!isCover()) {
        placeOnFrames(2, lastFrame(), 1, [this] {
            return std::make_unique<LeafHolder>(QStringLiteral("leftPage"), m_book, m_root);
        });
        placeOnFrames(3, lastFrame(), 2, [this] {
            return std::make_unique<LeafHolder>(QStringLiteral("rightPage"), m_book, m_root);
        });
    }
}

// The table is indexed by the enum's value, so its order must follow Kind exactly: Forward2 is 2
// and gives "turn_2page_right". A kind added in the middle needs its name at the same place here.
QString TurnAnimation::nameOf(Kind kind)
{
    static const char *const names[]
        = {"turn_page_left",   "turn_page_right", "turn_2page_right",  "turn_2page_left",
           "turn_3page_right", "turn_3page_left", "turn_4page_right",  "turn_4page_left",
           "turn_top_right",   "turn_top_left",   "turn_bottom_right", "turn_bottom_left"};
    return QString::fromLatin1(names[int(kind)]);
}

// The comparison relies on the four cover kinds standing last in the enum, as isCover() does. The
// count sets the pace as well: progress() divides by two less than it, so 8 frames give 6 steps, 9
// give 7 and 11 give 9.
int TurnAnimation::framesOf(Kind kind)
{
    if (kind == Kind::Forward2)
        return 9;
    return kind >= Kind::OpenFront ? 11 : 8;
}

// Forward means that the leaf goes over from right to left. Closing onto the back cover therefore
// counts as forward, while closing onto the front cover and opening from the back do not.
bool TurnAnimation::isForward() const
{
    switch (m_kind) {
    case Kind::Forward1:
    case Kind::Forward2:
    case Kind::Forward3:
    case Kind::Forward4:
    case Kind::OpenFront:
    case Kind::CloseBack:
        return true;
    default:
        return false;
    }
}

// The spreads and the flag are stored before gotoAndPlay(2), so that the frame steps and the
// painting find them. dropPull() clears m_carried too, so carryOnFrom() has to be called after
// start(), or the leaf would not go on from the hand.
void TurnAnimation::start(int from, int to)
{
    m_from = from;
    m_to = to;
    m_started = true;
    m_root.keepForTurn(from, to);
    dropPull();
    gotoAndPlay(2);
}

// Frame 2 is 0 and the last frame is 1. In an 8-frame turn, frame 5 at phase 0.5 gives (5 - 2 +
// 0.5) / 6, about 0.58. A stopped clip ignores the phase, and the clamp keeps the last frame at 1
// whatever its phase.
double TurnAnimation::progress(double phase) const
{
    if (currentFrame() < 2)
        return 0;
    const double done = currentFrame() - 2 + (isPlaying() ? phase : 0);
    return std::clamp(done / double(lastFrame() - 2), 0.0, 1.0);
}

bool TurnAnimation::paintsBetweenFrames() const
{
    // On the last frame the leaf has landed and lies still.
    return (isPlaying() && currentFrame() >= 2 && currentFrame() < lastFrame()) || isFallingBack();
}

// Taking hold of a leaf that is still falling back ends the fall, so the hand and the fall never
// both set the corner.
void TurnAnimation::pull(const QPointF &corner)
{
    m_pulled = corner;
    m_falling.reset();
}

// The corner is copied before m_pulled is cleared, since the fall starts from there. With no leaf
// held, m_falling becomes empty and nothing falls.
void TurnAnimation::fallBack()
{
    m_falling = m_pulled;
    m_pulled.reset();
    m_fallSince = m_root.player().clock().preciseNow();
}

// m_falling stays set after the fall is over; the time limit is what ends it. It is cleared by the
// next pull() or dropPull().
bool TurnAnimation::isFallingBack() const
{
    return m_falling && m_root.player().clock().preciseNow() < m_fallSince + fallBackTime;
}

void TurnAnimation::dropPull()
{
    m_pulled.reset();
    m_falling.reset();
    m_carried.reset();
}

// The outer bottom corner of the page that is about to turn, lying flat. It is where a falling
// leaf ends, and paintContent() mirrors it across the spine to find where a carried leaf lands.
QPointF TurnAnimation::restingCorner() const
{
    const QSizeF size = m_root.manifest().pageSize;
    return isForward() ? QRectF(geometry::rightPagePos, size).bottomRight()
                       : QRectF(geometry::leftPagePos, size).bottomLeft();
}

// Gives the book the higher depth of the two for the length of the turn. The comparison makes a
// second call harmless: a plain swap would put the page bar back on top.
void TurnAnimation::exchangeDepthsIfBelow()
{
    if (m_book.depth() < m_root.pageBar()->depth())
        m_book.swapDepths(m_root.pageBar());
}

// Undoes the exchange made on frame 2, giving the page bar the higher depth again. Each case of
// lastFrameSteps() calls it.
void TurnAnimation::exchangeDepthsIfAbove()
{
    if (m_book.depth() > m_root.pageBar()->depth())
        m_book.swapDepths(m_root.pageBar());
}

// What is hidden or put up here has to be undone in lastFrameSteps(), so a change to one of the
// two usually needs a change to the other.
void TurnAnimation::frame2()
{
    exchangeDepthsIfBelow();
    m_root.setUtilityShown(false);
    if (movie::Clip *catcher = m_root.child(QStringLiteral("stopMove")))
        catcher->show();
    m_root.player().playSound(m_root.movieFile()->assetPath(m_root.manifest().turnSound));
    switch (m_kind) {
    // The region lines come back on the last frame, and then only if regionLinesWanted() says so.
    case Kind::OpenFront:
        m_book.setRegionLinesVisible(false);
        break;
    case Kind::OpenBack:
        show();
        break;
    default:
        break;
    }
}

// Ends the turn according to its kind. The catcher comes down and the depths go back in each case,
// while the toolbar, the marks and the notes return only where the book is left open.
void TurnAnimation::lastFrameSteps()
{
    m_root.prefetchNeighbours();
    auto hideCatcher = [this] {
        if (movie::Clip *catcher = m_root.child(QStringLiteral("stopMove")))
            catcher->hide();
    };
    switch (m_kind) {
    case Kind::OpenFront:
        if (movie::Clip *shape = m_book.child(QStringLiteral("shape")))
            shape->show();
        m_root.pageBar()->show();
        exchangeDepthsIfAbove();
        m_root.setUtilityShown(true);
        hideCatcher();
        m_root.showBookMark();
        m_root.showNote1();
        m_root.showNote2();
        m_book.setRegionLinesVisible(m_root.regionLinesWanted());
        break;
    // A closed book leaves hidden the utility that frame2() hid, and gets no book mark or notes.
    case Kind::CloseFront:
    case Kind::CloseBack:
        // The closed book shows the cover it was closed onto.
        if (movie::Clip *cover
            = m_book.child(m_kind == Kind::CloseFront ? QStringLiteral("top_page")
                                                      : QStringLiteral("bottom_page")))
            cover->show();
        exchangeDepthsIfAbove();
        hideCatcher();
        break;
    case Kind::OpenBack:
        exchangeDepthsIfAbove();
        hideCatcher();
        // The book steps back one frame before the mark and the notes are shown, so that these
        // calls, and showCoversOfFrame() at the end, find it on the spread it has opened to.
        m_book.gotoAndStop(m_book.currentFrame() - 1);
        if (movie::Clip *shape = m_book.child(QStringLiteral("shape")))
            shape->show();
        m_root.showBookMark();
        m_root.showNote1();
        m_root.showNote2();
        m_root.pageBar()->show();
        m_root.setUtilityShown(true);
        break;
    default:
        // The soft turns end here. Each leaf holder loses the hidden content that its onLoad()
        // attached.
        for (movie::Clip *holder : children()) {
            for (movie::Clip *content : holder->children())
                holder->removeChild(content);
        }
        exchangeDepthsIfAbove();
        m_root.setUtilityShown(true);
        hideCatcher();
        m_root.showBookMark();
        m_root.showNote1();
        m_root.showNote2();
        m_root.singleDetectPages();
        break;
    }
    // Whatever was shown or hidden on the way, the turn ends with the covers
    // of the frame the book now stands on.
    m_book.showCoversOfFrame();
}

// Pages count from 0. A number outside the manifest's list gives a null image, so callers can ask
// for a neighbour past either end without testing first. The image is asked for at the size `rect`
// takes on the painter's device.
QImage TurnAnimation::pageImage(QPainter &painter, int page, const QRectF &rect) const
{
    const auto &pages = m_root.manifest().pages;
    if (page < 0 || page >= pages.size())
        return {};
    return m_root.movieFile()->image(pages.at(page), movie::ImageClip::deviceSize(painter, rect));
}

QImage TurnAnimation::coverImage(QPainter &painter, bool front, const QRectF &rect) const
{
    const BookManifest &m = m_root.manifest();
    return m_root.movieFile()->image(front ? m.frontCover : m.backCover,
                                     movie::ImageClip::deviceSize(painter, rect));
}

// On frame 1 the leaf follows the hand or the fall; from frame 2 on it follows progress(). The two
// branches take their spreads from different places, because start() has not yet set m_from and
// m_to for a leaf that is only held.
void TurnAnimation::paintContent(QPainter &painter, const movie::PaintContext &context) const
{
    if (currentFrame() < 2) {
        // At rest: a leaf in the reader's hand, or falling back from it.
        const int from = m_book.currentFrame();
        // No turn has moved the book yet, so its own frame is the old spread: on frame 5 a forward
        // leaf is painted from 5 to 6, a back leaf from 5 to 4.
        const int to = from + (isForward() ? 1 : -1);
        const double now = context.now.value_or(m_root.player().clock().preciseNow());
        if (m_pulled) {
            paintHeld(painter, *m_pulled, from, to);
        } else if (m_falling && now < m_fallSince + fallBackTime) {
            // The time test above keeps t below 1. The corner moves from where it was let go to
            // its resting place by the eased share e: at e = 0.5 it is halfway there.
            const double t = (now - m_fallSince) / fallBackTime;
            const double e = turnEasing(t);
            paintHeld(painter, *m_falling + (restingCorner() - *m_falling) * e, from, to);
        }
        return;
    }
    // A carried leaf runs from the hand's corner to the resting corner mirrored across the spine:
    // with the spine at x = 400 and a corner at 700 it would land at 100. At t = 1 paintSoft()
    // takes over and paints the landed leaf.
    const double t = progress(context.phase);
    if (isCover())
        paintCover(painter, t);
    else if (m_carried && t < 1)
        paintHeld(painter,
                  *m_carried
                      + (QPointF(2 * geometry::spineX - restingCorner().x(), restingCorner().y())
                         - *m_carried)
                          * turnEasing(t),
                  m_from, m_to);
    else
        paintSoft(painter, t);
}

// The spreads come in as arguments because the leaf may be held before a turn or carried on during
// one. The page being uncovered is painted first, since the leaf has to cover it.
void TurnAnimation::paintHeld(QPainter &painter, const QPointF &corner, int from, int to) const
{
    const QSizeF size = m_root.manifest().pageSize;
    const QRectF left(geometry::leftPagePos, size);
    const QRectF right(geometry::rightPagePos, size);
    const bool forward = isForward();
    // Under the leaf lies the page of the spread it turns to.
    const QRectF under = forward ? right : left;
    const int revealed = forward ? SpreadBook::rightPageOf(to) : SpreadBook::leftPageOf(to);
    movie::ImageClip::drawImage(painter, under, pageImage(painter, revealed, under));
    const int stay = forward ? SpreadBook::leftPageOf(from) : SpreadBook::rightPageOf(from);
    const int front = forward ? SpreadBook::rightPageOf(from) : SpreadBook::leftPageOf(from);
    const int back = forward ? SpreadBook::leftPageOf(to) : SpreadBook::rightPageOf(to);
    paintSoftTurnAt(painter, left, right, forward, corner,
                    pageImage(painter, stay, forward ? left : right),
                    pageImage(painter, front, forward ? right : left),
                    pageImage(painter, back, forward ? left : right));
}

// Unlike paintHeld() this paints no uncovered page: the turn plays over the book already standing
// on the new spread, which shows it.
void TurnAnimation::paintSoft(QPainter &painter, double t) const
{
    const QSizeF size = m_root.manifest().pageSize;
    const QRectF left(geometry::leftPagePos, size);
    const QRectF right(geometry::rightPagePos, size);
    const bool forward = isForward();
    // Going forward the old left page stays, the old right page turns and its
    // back is the new left page; going back, the other way round.
    const int stay = forward ? SpreadBook::leftPageOf(m_from) : SpreadBook::rightPageOf(m_from);
    const int front = forward ? SpreadBook::rightPageOf(m_from) : SpreadBook::leftPageOf(m_from);
    const int back = forward ? SpreadBook::leftPageOf(m_to) : SpreadBook::rightPageOf(m_to);
    paintSoftTurn(painter, left, right, forward, t,
                  pageImage(painter, stay, forward ? left : right),
                  pageImage(painter, front, forward ? right : left),
                  pageImage(painter, back, forward ? left : right), extraLeavesOf(m_kind));
}

// The cover and the page on its inside turn as one stiff board. Pages count from 0, so with 100
// pages the back cover's inside is page 99 and the page facing it is 98.
void TurnAnimation::paintCover(QPainter &painter, double t) const
{
    const BookManifest &m = m_root.manifest();
    const QSizeF pageSize = m.pageSize;
    const QRectF leftPage(geometry::leftPagePos, pageSize);
    const QRectF rightPage(geometry::rightPagePos, pageSize);
    const QRectF frontCover(geometry::frontCoverPos, m.coverSize);
    const QRectF backCover(geometry::backCoverPos, m.coverSize);
    const double spine = geometry::spineX;
    const int last = m.pageCount - 1;
    switch (m_kind) {
    case Kind::OpenFront:
        // Nothing lies on the left until the cover's inside lands there.
        m_root.paintStageBackground(painter, leftPage.adjusted(-2, -2, 2, 2));
        paintHardTurn(painter, frontCover, backCover, spine, t,
                      coverImage(painter, true, frontCover), pageImage(painter, 0, backCover));
        break;
    case Kind::CloseFront:
        // Page 0 is the inside of the turning cover, so page 1 is the one left lying on the right.
        movie::ImageClip::drawImage(painter, rightPage, pageImage(painter, 1, rightPage));
        paintHardTurn(painter, backCover, frontCover, spine, t, pageImage(painter, 0, backCover),
                      coverImage(painter, true, frontCover));
        break;
    case Kind::CloseBack:
        // The last page turns with the back cover, so the page before it stays on the left.
        // OpenBack below paints the same page there and runs the board the other way.
        movie::ImageClip::drawImage(painter, leftPage, pageImage(painter, last - 1, leftPage));
        paintHardTurn(painter, frontCover, backCover, spine, t,
                      pageImage(painter, last, frontCover), coverImage(painter, false, backCover));
        break;
    case Kind::OpenBack:
        movie::ImageClip::drawImage(painter, leftPage, pageImage(painter, last - 1, leftPage));
        paintHardTurn(painter, backCover, frontCover, spine, t,
                      coverImage(painter, false, backCover), pageImage(painter, last, frontCover));
        break;
    default:
        break;
    }
}

} // namespace book
