// SPDX-License-Identifier: MIT
// The double-page book: its pages, edge and cover buttons, jumps, steps and pulled leaves.
#include "allbook.h"

#include "bookroot.h"
#include "geometry.h"
#include "movie/imageclip.h"
#include "movie/keycodes.h"
#include "movie/paintcache.h"
#include "movie/player.h"
#include "movie/stripes.h"
#include "movie/textclip.h"
#include "notebutton.h"
#include "pagebox.h"
#include "pageclip.h"
#include "regionline.h"
#include "tabcolumn.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace book {

namespace {

// Builds the double-page view as a timeline: frame 1 is the closed front cover, firstSpread to
// lastSpread are the open spreads, and frameCount is the closed back cover. The constructor
// declares which clips stand on which frames, and frame actions tidy up on arrival. Turning pairs
// a TurnAnimation with a frame change, mostly through jumpTo(). Keys enter by request(), which
// acts at once or keeps one step in m_waiting until the running turn ends; the page edges enter by
// pressEdge(), dragEdge() and releaseEdge(), which share m_pull.
constexpr int pagesDepth = 10;
// Each group takes the depths following its base: the tab columns use 24 to 27, the buttons 16 to
// 20. A group that grows must stay below the next base.
constexpr int labelsDepth = 14;
constexpr int buttonsDepth = 16;
constexpr int notesDepth = 22;
constexpr int tabsDepth = 24;
constexpr int regionDepth = 30;
constexpr int coverDepth = 40;
constexpr int animationDepth = 60;
constexpr qreal edgeWidth = 46;

// The open book's backdrop: the board of the hard cover around the pages.
class Backdrop : public movie::Clip
{
public:
    Backdrop()
        : Clip(QStringLiteral("shape"))
    { }
    QRectF bounds() const override { return geometry::bookArea; }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        const QRectF r = geometry::bookArea;
        // The cached area reaches 4 further right and 5 further down than the board, to take in
        // the shadow drawn shifted by 3 and 4.
        m_art.draw(painter, r.adjusted(0, 0, 4, 5), [r](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 70));
            p.drawRoundedRect(r.translated(3, 4), 8, 8);
            QLinearGradient board(r.topLeft(), r.bottomLeft());
            board.setColorAt(0, QColor(0x1e, 0x2b, 0x4d));
            board.setColorAt(1, QColor(0x14, 0x1d, 0x36));
            p.setBrush(board);
            p.drawRoundedRect(r, 8, 8);
            // The gutter where the two halves of the cover meet.
            QLinearGradient gutter(geometry::spineX - 9, 0, geometry::spineX + 9, 0);
            gutter.setColorAt(0, QColor(0, 0, 0, 0));
            gutter.setColorAt(0.5, QColor(0, 0, 0, 90));
            gutter.setColorAt(1, QColor(0, 0, 0, 0));
            p.fillRect(QRectF(geometry::spineX - 9, r.top(), 18, r.height()), gutter);
        });
    }

private:
    movie::PaintCache m_art;
};

// A page of a spread: on load it tells the book which page lies on its side.
class SpreadPage : public PageClip
{
public:
    SpreadPage(BookRoot &root, std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest,
               int page, bool left)
        : PageClip(std::move(file), manifest, page, &root)
        , m_root(root)
        , m_left(left)
    { }

protected:
    void onLoad() override
    {
        PageClip::onLoad();
        // The base has loaded by now; the root learns the page by its clip name, so the name must
        // be settled before loading.
        if (m_left)
            m_root.setLeftPage(name());
        else
            m_root.setRightPage(name());
    }
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override
    {
        PageClip::paintContent(painter, context);
        // The page curves into the gutter; one shading per side serves every page.
        static movie::PaintCache shades[2];
        const QSizeF s = size();
        // The band lies along the spine: the right edge of a left page, the left edge of a right
        // page.
        const QRectF band
            = m_left ? QRectF(s.width() - 28, 0, 28, s.height()) : QRectF(0, 0, 28, s.height());
        // One cache per side, as the two gradients mirror each other. Both outlive the pages, so
        // the lambda takes its values by copy and nothing from the page itself.
        shades[m_left ? 0 : 1].draw(painter, band, [band, left = m_left](QPainter &p) {
            QLinearGradient shade(left ? band.topRight() : band.topLeft(),
                                  left ? band.topLeft() : band.topRight());
            shade.setColorAt(0, QColor(0, 0, 0, 60));
            shade.setColorAt(1, QColor(0, 0, 0, 0));
            p.fillRect(band, shade);
        });
    }

private:
    BookRoot &m_root;
    bool m_left;
};

// A page-number label: a clip holding the text field `page`.
class PageLabel : public movie::Clip
{
public:
    PageLabel(const QString &name, qreal centreX)
        : Clip(name)
    {
        // The text box reaches 40 to either side of the clip's origin, so centreX is the middle of
        // the number whatever its length.
        m_text = attachNew<movie::TextClip>(1, QStringLiteral("page"), QRectF(-40, -9, 80, 16),
                                            movie::TextClip::numberFont(10),
                                            QColor(0x6a, 0x58, 0x3c), Qt::AlignCenter);
        setPos(centreX, 534);
    }
    void setText(const QString &text) { m_text->setText(text); }

private:
    movie::TextClip *m_text;
};

// A turn button along a page's outer edge: the reader's hand finds it at
// the page corner, which lifts a little under the pointer.
class EdgeButton : public movie::Clip
{
public:
    EdgeButton(const QString &name, const QRectF &area, bool right)
        : Clip(name)
        , m_right(right)
    {
        // The button is not moved: its area is given in the book's own coordinates.
        setHitArea(area);
    }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        if (!isHovered())
            return;
        const QRectF a = bounds();
        const qreal size = 34;
        const QPointF corner = m_right ? a.bottomRight() : a.bottomLeft();
        // The fold runs inwards from the outer corner: leftwards on a right page, rightwards on a
        // left one.
        const qreal dx = m_right ? -size : size;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 45));
        // Two triangles make up a square of 34 and share its diagonal as the fold. This one, at
        // the corner, is the shade left behind; the second, on the inner side, is the paper folded
        // over.
        painter.drawPolygon(
            QPolygonF({corner, corner + QPointF(dx, 0), corner + QPointF(0, -size)}));
        QLinearGradient paper(corner + QPointF(dx, -size), corner + QPointF(dx / 2, -size / 2));
        paper.setColorAt(0, QColor(0xf3, 0xea, 0xd2));
        paper.setColorAt(1, QColor(0xd8, 0xca, 0xa8));
        painter.setBrush(paper);
        painter.drawPolygon(QPolygonF(
            {corner + QPointF(dx, 0), corner + QPointF(dx, -size), corner + QPointF(0, -size)}));
    }

private:
    bool m_right;
};

// The single-page button of a page: a small magnifier near the gutter.
class SingleButton : public movie::Clip
{
public:
    SingleButton(const QString &name, const QPointF &at)
        : Clip(name)
    {
        setPos(at.x(), at.y());
        setHitArea(QRectF(-9, -9, 18, 18));
    }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        if (!movie::mayShow(painter, bounds()))
            return;
        const QColor ink = isHovered() ? QColor(0xb0, 0x7a, 0x12) : QColor(0x8a, 0x78, 0x5a, 170);
        painter.setPen(QPen(ink, 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(-1.5, -1.5), 4.6, 4.6);
        painter.drawLine(QPointF(2, 2), QPointF(6.5, 6.5));
    }

private:
};

// An invisible button over a closed cover.
class CoverButton : public movie::Clip
{
public:
    CoverButton(const QString &name, const QRectF &area)
        : Clip(name)
    {
        setHitArea(area);
    }
};

} // namespace

// Only declares what stands where: the lambdas make the clips later, when the frames call for
// them. They may therefore read the current frame, but must not hold references to locals of this
// constructor or its helpers.
AllBook::AllBook(BookRoot &root, std::shared_ptr<movie::MovieFile> file,
                 const BookManifest &manifest)
    : SpreadBook(QStringLiteral("all_book"), frameCount)
    , m_root(root)
    , m_file(std::move(file))
    , m_manifest(manifest)
{
    placeOnFrames(firstSpread, lastSpread, 1, [] { return std::make_unique<Backdrop>(); });
    placePages();
    placeLabels();
    placeButtons();
    placeAids();
    placeOnFrames(firstSpread, lastSpread, regionDepth, [] {
        auto line = std::make_unique<RegionLine>(QStringLiteral("region1"));
        line->setPos(202, 0);
        return line;
    });
    placeOnFrames(firstSpread, lastSpread, regionDepth + 1, [] {
        auto line = std::make_unique<RegionLine>(QStringLiteral("region2"));
        line->setPos(596, 0);
        return line;
    });
    placeOnFrames(1, lastSpread, coverDepth, [this] {
        auto cover = std::make_unique<movie::ImageClip>(
            QStringLiteral("top_page"), m_file, m_manifest.frontCover, m_manifest.coverSize);
        cover->setPos(geometry::frontCoverPos.x(), geometry::frontCoverPos.y());
        // Made anew when the book comes back from its back cover: only the
        // closed front cover shows it.
        cover->setVisible(currentFrame() == 1);
        return cover;
    });
    placeOnFrames(1, frameCount, coverDepth + 1, [this] {
        auto cover = std::make_unique<movie::ImageClip>(QStringLiteral("bottom_page"), m_file,
                                                        m_manifest.backCover, m_manifest.coverSize);
        cover->setPos(geometry::backCoverPos.x(), geometry::backCoverPos.y());
        // The back cover shows only once the book is closed onto it.
        cover->hide();
        return cover;
    });
    // Relies on TurnKind counting up from 0 with OpenBack last. A kind added after it would be
    // left out here and in isTurning().
    for (int k = 0; k <= int(TurnKind::OpenBack); ++k) {
        const auto kind = TurnKind(k);
        const bool back = kind == TurnKind::CloseBack || kind == TurnKind::OpenBack;
        // CloseBack starts after the jump to frameCount and OpenBack starts while standing there,
        // so both must exist on that frame. The other turns are not available on the back cover.
        placeOnFrames(1, back ? frameCount : lastSpread, animationDepth + k, [this, kind] {
            return std::make_unique<TurnAnimation>(kind, *this, m_root);
        });
    }

    onTurnEnded = [this] {
        carryOnWaitingStep();
    };
    setFrameAction(1, [this] { onFrontCover(); });
    setFrameAction(firstSpread, [this] { onFirstSpread(); });
    setFrameAction(lastSpread, [this] { onLastSpread(); });
    setFrameAction(frameCount, [this] { onBackCover(); });

    // The page labels follow every frame.
    onEnterFrame = [this] {
        const int f = currentFrame();
        const int total = m_manifest.pageCount - 2;
        // The labels stand only on the spreads, so on a cover the lookup finds nothing. The cast
        // depends on this name belonging to a PageLabel.
        if (auto *right = static_cast<PageLabel *>(child(QStringLiteral("rightPageNumber")))) {
            right->setText(QStringLiteral("%1/%2").arg(rightPageOf(f)).arg(total));
            // The last spread shows no number on its right and the first none on its left.
            right->setVisible(f != lastSpread);
        }
        if (auto *left = static_cast<PageLabel *>(child(QStringLiteral("leftPageNumber")))) {
            left->setText(QStringLiteral("%1/%2").arg(leftPageOf(f)).arg(total));
            left->setVisible(f != firstSpread);
        }
    };
}

void AllBook::placePages()
{
    // Each spread has its own two pages, as the frames of a timeline do.
    for (int f = firstSpread; f <= lastSpread; ++f) {
        // The frame number is captured by value, so each factory keeps the spread it was declared
        // for.
        placeOnFrames(f, f, pagesDepth, [this, f] {
            auto page
                = std::make_unique<SpreadPage>(m_root, m_file, m_manifest, leftPageOf(f), true);
            page->setPos(geometry::leftPagePos.x(), geometry::leftPagePos.y());
            return page;
        });
        placeOnFrames(f, f, pagesDepth + 1, [this, f] {
            auto page
                = std::make_unique<SpreadPage>(m_root, m_file, m_manifest, rightPageOf(f), false);
            page->setPos(geometry::rightPagePos.x(), geometry::rightPagePos.y());
            return page;
        });
    }
}

void AllBook::placeLabels()
{
    placeOnFrames(firstSpread, lastSpread, labelsDepth, [] {
        return std::make_unique<PageLabel>(QStringLiteral("leftPageNumber"), 203);
    });
    placeOnFrames(firstSpread, lastSpread, labelsDepth + 1, [] {
        return std::make_unique<PageLabel>(QStringLiteral("rightPageNumber"), 618);
    });
}

void AllBook::placeButtons()
{
    const QSizeF page = m_manifest.pageSize;
    // A strip along the outer side of the page. For a page at x 410 that is 380 wide, it starts at
    // 410 + 380 - 46 = 744.
    const QRectF rightEdge(geometry::rightPagePos.x() + page.width() - edgeWidth,
                           geometry::rightPagePos.y(), edgeWidth, page.height());
    const QRectF leftEdge(geometry::leftPagePos.x(), geometry::leftPagePos.y(), edgeWidth,
                          page.height());
    // One helper for all six edge buttons: the member pointer says what a click does and also
    // decides below whether the leaf can be pulled.
    auto edge = [this](int from, int to, int depth, const char *name, QRectF area, bool right,
                       void (AllBook::*act)()) {
        placeOnFrames(from, to, depth, [this, name, area, right, act] {
            auto button = std::make_unique<EdgeButton>(QString::fromLatin1(name), area, right);
            // A release that ended a pull has already been dealt with; only a plain click goes on
            // to the action.
            button->onRelease = [this, act] {
                if (!releaseEdge())
                    (this->*act)();
            };
            // Only the soft leaves between the covers can be pulled over.
            if (act == &AllBook::next || act == &AllBook::previous) {
                button->onPress = [this, right] {
                    pressEdge(right);
                };
                button->onDrag = [this] {
                    dragEdge();
                };
                // The hand usually lets go far from the edge it took hold of, so the pull must end
                // here too. The result is ignored: a press that never became a pull is no click
                // outside the button.
                button->onReleaseOutside = [this] {
                    releaseEdge();
                };
            }
            return button;
        });
    };
    // The frame numbers are written out and must agree with firstSpread and lastSpread: at either
    // end the outer edge closes the book instead of turning a leaf.
    edge(2, 2, buttonsDepth, "dTurnRight2_1", rightEdge, true, &AllBook::next);
    edge(3, 25, buttonsDepth, "dTurnRight2_2", rightEdge, true, &AllBook::next);
    edge(26, 26, buttonsDepth, "dTurnRight2_3", rightEdge, true, &AllBook::closeToBackCover);
    edge(2, 2, buttonsDepth + 1, "dTurnLeft2_1", leftEdge, false, &AllBook::closeToFrontCover);
    edge(3, 25, buttonsDepth + 1, "dTurnLeft2_2", leftEdge, false, &AllBook::previous);
    edge(26, 26, buttonsDepth + 1, "dTurnLeft2_3", leftEdge, false, &AllBook::previous);

    const QPointF leftSingle(geometry::spineX - 34, 530), rightSingle(geometry::spineX + 34, 530);
    auto single = [this](int from, int to, int depth, const char *name, QPointF at, bool left) {
        placeOnFrames(from, to, depth, [this, name, at, left] {
            auto button = std::make_unique<SingleButton>(QString::fromLatin1(name), at);
            button->onRelease = [this, left] {
                singlePage(left);
            };
            return button;
        });
    };
    single(2, 2, buttonsDepth + 2, "dSingle2_1", leftSingle, true);
    single(2, 2, buttonsDepth + 3, "dSingle2_1", rightSingle, false);
    single(3, 25, buttonsDepth + 2, "dSingle2_2", leftSingle, true);
    single(3, 25, buttonsDepth + 3, "dSingle2_3", rightSingle, false);
    single(26, 26, buttonsDepth + 2, "dSingle2_4", leftSingle, true);
    single(26, 26, buttonsDepth + 3, "dSingle2_4", rightSingle, false);

    // Shares its depth with the back cover's button below, which is possible because the two stand
    // on different frames.
    placeOnFrames(1, 1, buttonsDepth + 4, [this] {
        auto button = std::make_unique<CoverButton>(
            QStringLiteral("coverButton"), QRectF(geometry::frontCoverPos, m_manifest.coverSize));
        button->onRelease = [this] {
            openFrontCover();
        };
        return button;
    });
    placeOnFrames(frameCount, frameCount, buttonsDepth + 4, [this] {
        auto button = std::make_unique<CoverButton>(
            QStringLiteral("dTurnLeft2_4"), QRectF(geometry::backCoverPos, m_manifest.coverSize));
        button->onRelease = [this] {
            reopenFromBackCover();
        };
        return button;
    });
}

void AllBook::placeAids()
{
    auto note = [this](int depth, const char *name, QPointF at, bool left) {
        placeOnFrames(firstSpread, lastSpread, depth, [this, name, at, left] {
            auto button = std::make_unique<NoteButton>(QString::fromLatin1(name));
            button->setPos(at.x(), at.y());
            // Starts hidden; the button is there on every spread, whether or not its page has a
            // note.
            button->hide();
            button->onRelease = [this, left] {
                // The page box holds the number of the right page: when it says 12, the left
                // button opens the note of page 11.
                m_root.viewNoteOf(m_root.pageBox()->number() - (left ? 1 : 0));
            };
            return button;
        });
    };
    note(notesDepth, "lnoteButton", QPointF(23, 493), true);
    note(notesDepth + 1, "rnoteButton", QPointF(749, 493), false);

    struct Column
    {
        const char *name;
        qreal x;
        int count;
        qreal spacing;
        bool left;
    };
    // Two densities for each side, 10 wide slots or 20 narrow ones, over nearly the same height: 9
    // × 53.5 = 481.5 and 19 × 25.35 = 481.65.
    const Column columns[] = {{"lbookmark1", 7, 10, 53.5, true},
                              {"rbookmark1", 790, 10, 53.5, false},
                              {"lbookmark2", 7, 20, 25.35, true},
                              {"rbookmark2", 790, 20, 25.35, false}};
    int depth = tabsDepth;
    for (const Column &c : columns) {
        // The column is captured by copy, because the array is gone by the time the factory runs.
        placeOnFrames(firstSpread, lastSpread, depth++, [this, c] {
            auto column = std::make_unique<TabColumn>(m_root, QString::fromLatin1(c.name), c.count,
                                                      c.spacing, c.left);
            column->setPos(c.x, 276);
            // Slots are counted from 1.
            for (int i = 1; i <= c.count; ++i)
                column->slot(i)->onChoose = [this](int page, bool left) {
                    m_root.chooseTab(page, left);
                };
            return column;
        });
    }
}

// Gives null on the covers, where no column stands, so callers must check.
TabColumn *AllBook::tabColumn(const QString &name) const
{
    return static_cast<TabColumn *>(child(name));
}

// Takes the current frame minus the target, so a positive distance turns back: from 10 to 7 is 3
// and plays Back3, from 10 to 20 is -10 and plays Forward4. Four spreads or more share one
// animation, and no distance means no turn.
std::optional<AllBook::TurnKind> AllBook::turnForDistance(int d)
{
    if (d == 0)
        return std::nullopt;
    if (d >= 4)
        return TurnKind::Back4;
    if (d <= -4)
        return TurnKind::Forward4;
    switch (d) {
    case 1:
        return TurnKind::Back1;
    case 2:
        return TurnKind::Back2;
    case 3:
        return TurnKind::Back3;
    case -1:
        return TurnKind::Forward1;
    case -2:
        return TurnKind::Forward2;
    // Only -3 is left here, as the wider distances returned above.
    default:
        return TurnKind::Forward3;
    }
}

// Looks among the clips of the current frame: null for a turn that is not placed there, such as
// Forward1 on the back cover.
TurnAnimation *AllBook::animation(TurnKind kind) const
{
    return static_cast<TurnAnimation *>(child(TurnAnimation::nameOf(kind)));
}

// An animation rests on its frame 1; from frame 2 on it is playing.
bool AllBook::isTurning() const
{
    for (int k = 0; k <= int(TurnKind::OpenBack); ++k) {
        const TurnAnimation *a = animation(TurnKind(k));
        if (a && a->currentFrame() >= 2)
            return true;
    }
    return false;
}

// Goes to a frame, with the given turn or the one that fits the distance. A leaf still held is
// dropped first, so that its animation is free to play the turn.
void AllBook::jumpTo(int frame, std::optional<TurnKind> kind)
{
    // Whatever turns the book now, a leaf in the reader's hand is let go.
    if (m_pull) {
        // Spent: letting go later is neither a pull nor a click.
        m_pull->spent = true;
        // Only these two animations are ever pulled by hand, as dragEdge() chooses between them.
        for (TurnKind held : {TurnKind::Forward1, TurnKind::Back1}) {
            if (TurnAnimation *a = animation(held))
                a->dropPull();
        }
        // A turn starting now lifts the book again for its own leaves.
        liftOverPageBar(false);
    }
    frame = std::clamp(frame, 1, frameCount);
    const int current = currentFrame();
    // Jumping to the frame already shown gives no turn, unless the caller names one.
    const auto turn = kind ? kind : turnForDistance(current - frame);
    if (turn) {
        // Started before the frame changes, while the old frame is still the one shown. If the
        // animation is not on this frame, the jump goes ahead without it.
        if (TurnAnimation *a = animation(*turn))
            a->start(current, frame);
    }
    gotoAndStop(frame);
}

// Does nothing on either cover; perform() opens the front one instead. From the last spread the
// step closes the book.
void AllBook::next()
{
    const int f = currentFrame();
    if (f >= firstSpread && f < lastSpread)
        jumpTo(f + 1, TurnKind::Forward1);
    else if (f == lastSpread)
        closeToBackCover();
}

void AllBook::previous()
{
    const int f = currentFrame();
    if (f > firstSpread && f <= lastSpread)
        jumpTo(f - 1, TurnKind::Back1);
    else if (f == firstSpread)
        closeToFrontCover();
}

// Refuses while the book is still closing onto this cover, since the closing turn plays with the
// frame already at 1.
void AllBook::openFrontCover()
{
    if (currentFrame() != 1 || isTurning())
        return;
    // Opening the book leaves the sound as it was: the buttons are told which.
    m_root.setToolbar(m_root.player().globalVolume() == 0 ? ToolbarState::Mute
                                                          : ToolbarState::SoundOn);
    // This runs onFirstSpread(), which sets the region-line buttons of the toolbar. The backdrop
    // is made only on this arrival, so it cannot be hidden any earlier.
    gotoAndStop(firstSpread);
    for (const char *name : {"shape", "top_page"}) {
        if (Clip *c = child(QString::fromLatin1(name)))
            c->hide();
    }
    m_root.pageBox()->setDisplay(1);
    m_root.pageBar()->show();
    // Used without a check, which holds because OpenFront is placed on all frames from 1 to
    // lastSpread.
    animation(TurnKind::OpenFront)->start(1, firstSpread);
    m_root.setUtilityShown(true);
    m_root.setCurrentChapter(0);
}

void AllBook::closeToFrontCover()
{
    if (currentFrame() != firstSpread)
        return;
    // A step kept for the end of the last turn would otherwise outlive the closing and act on a
    // book that has since been shut.
    m_waiting.reset();
    m_root.setUtilityShown(true);
    gotoAndStop(1);
    animation(TurnKind::CloseFront)->start(firstSpread, 1);
    if (Clip *cover = child(QStringLiteral("top_page")))
        cover->hide();
    m_root.pageBar()->hide();
    m_root.fscommand(QStringLiteral("unloadSound"), QString());
}

void AllBook::closeToBackCover()
{
    if (currentFrame() != lastSpread)
        return;
    m_waiting.reset();
    m_root.setUtilityShown(true);
    // The back cover's frame script closes menus and windows, which takes the
    // click-catcher down: it runs first, so the turn's catcher stays up.
    gotoAndStop(frameCount);
    animation(TurnKind::CloseBack)->start(lastSpread, frameCount);
    m_root.pageBar()->hide();
    m_root.fscommand(QStringLiteral("unloadSound"), QString());
}

void AllBook::reopenFromBackCover()
{
    // Not while the book is still closing onto the cover.
    if (currentFrame() != frameCount || isTurning())
        return;
    if (Clip *cover = child(QStringLiteral("bottom_page")))
        cover->hide();
    // No frame change here, unlike when opening the front cover: the turn is handed lastSpread as
    // its goal while the book still stands on frameCount.
    animation(TurnKind::OpenBack)->start(frameCount, lastSpread);
    // Chapters are counted from 0, so with 12 of them the last is 11.
    m_root.setCurrentChapter(int(m_manifest.chapters.size()) - 1);
}

void AllBook::singlePage(bool left)
{
    // As with the notes, the box names the right page: at 12, the left button opens page 11 alone.
    const int box = m_root.pageBox()->number();
    m_root.enterSingleMode(left ? box - 1 : box);
}

void AllBook::keyDown(int code)
{
    // Keys reach the spreads only in double-page mode.
    if (m_root.isSingleMode() || !isVisible())
        return;
    using namespace movie::keycode;
    std::optional<Step> step;
    // The arrow keys turn even while a field has the focus, unlike the page keys below.
    if (code == Right)
        step = Step::Next;
    else if (code == Left)
        step = Step::Previous;
    // The page keys are the reader's, not the page box's: typing there is
    // not turning.
    else if (!m_root.player().focus()) {
        if (code == PageDown)
            step = Step::Next;
        else if (code == PageUp)
            step = Step::Previous;
        else if (code == Space)
            step = m_root.player().isKeyDown(Shift) ? Step::Previous : Step::Next;
        else if (code == Home)
            step = Step::First;
        else if (code == End)
            step = Step::Last;
    }
    if (step)
        request(*step);
}

// Has three outcomes: with the click-catcher down the step is performed at once, during an
// ordinary turn it is kept, and otherwise it is dropped, for instance when the catcher is up for
// another reason than a turn.
void AllBook::request(Step step)
{
    if (m_root.isSingleMode() || !isVisible())
        return;
    const Clip *catcher = m_root.child(QStringLiteral("stopMove"));
    if (!catcher || !catcher->isVisible()) {
        perform(step);
        return;
    }
    // The click-catcher is up: a turn plays. A book closing onto a cover
    // has nothing to turn to next.
    bool closing = false;
    for (TurnKind kind : {TurnKind::CloseFront, TurnKind::CloseBack}) {
        if (const TurnAnimation *a = animation(kind); a && a->currentFrame() >= 2)
            closing = true;
    }
    // There is one place to wait, and the latest step takes it: Next, Next and then First during a
    // single turn leave only First.
    if (isTurning() && !closing)
        m_waiting = step;
}

// Here the covers get their meaning: Next opens the front cover and Previous reopens the back one.
// Next on the back cover and Previous on the front one fall through to methods that do nothing
// there.
void AllBook::perform(Step step)
{
    const int f = currentFrame();
    switch (step) {
    case Step::Next:
        if (f == 1)
            openFrontCover();
        else
            next();
        break;
    case Step::Previous:
        if (f == frameCount)
            reopenFromBackCover();
        else
            previous();
        break;
    case Step::First:
    case Step::Last:
        // Only an open book has a first and a last spread to go to.
        if (f >= firstSpread && f <= lastSpread)
            jumpTo(step == Step::First ? firstSpread : lastSpread);
        break;
    }
}

// Called when a turn has ended. The waiting step is taken out before the checks, so one that no
// longer fits is forgotten rather than kept for a later turn.
void AllBook::carryOnWaitingStep()
{
    const auto step = std::exchange(m_waiting, std::nullopt);
    const int f = currentFrame();
    if (!step || m_root.isSingleMode() || !isVisible() || f < firstSpread || f > lastSpread)
        return;
    // After the turn's own last steps, as a key pressed now would be.
    m_root.player().defer(this, [this, s = *step] {
        // Looked at again because something else may have begun a turn since; request() would then
        // put the step back to wait.
        const Clip *catcher = m_root.child(QStringLiteral("stopMove"));
        if (!isTurning() && !(catcher && catcher->isVisible()))
            request(s);
    });
}

// The pointer is known in stage coordinates. If the book's transform cannot be inverted, the
// book's origin is given instead.
QPointF AllBook::pointerInBook() const
{
    bool invertible = false;
    const QTransform toBook = stageTransform().inverted(&invertible);
    return invertible ? toBook.map(m_root.player().pointerPos()) : QPointF();
}

void AllBook::liftOverPageBar(bool over)
{
    // A leaf in the hand passes over the page bar, as a turning one does.
    Clip *bar = m_root.pageBar();
    // Swaps only when the order is wrong, so asking twice is harmless: at 5 under a bar at 9 the
    // book takes 9, and the second call finds nothing to do. An unconditional swap would undo
    // itself.
    if (bar && (over ? depth() < bar->depth() : depth() > bar->depth()))
        swapDepths(bar);
}

bool AllBook::mayPull() const
{
    // Not while a page turns, nor in marker-line mode, where the pen has the pointer.
    const Clip *catcher = m_root.child(QStringLiteral("stopMove"));
    return !m_root.isSingleMode() && isVisible() && !isTurning()
        && !(catcher && catcher->isVisible())
        && !m_root.variable(QStringLiteral("paintPage")).toBool();
}

// Only notes where and on which frame the press happened. Whether it is a click or a pull is not
// known until the pointer moves.
void AllBook::pressEdge(bool forward)
{
    m_pull = Pull {forward, currentFrame(), pointerInBook(), {}};
}

void AllBook::dragEdge()
{
    // A pull belongs to the spread it began on; once the frame has changed, further dragging is
    // ignored.
    if (!m_pull || m_pull->spent || m_pull->frame != currentFrame())
        return;
    // Measured in the book's coordinates: a move of 3 by 2 is about 3.6 and still a click, 3 by 3
    // is about 4.2 and starts the pull.
    const QPointF delta = pointerInBook() - m_pull->pressedAt;
    // A hand's tremble is still a click.
    if (!m_pull->pulling && (std::hypot(delta.x(), delta.y()) < 4 || !mayPull()))
        return;
    TurnAnimation *leaf = animation(m_pull->forward ? TurnKind::Forward1 : TurnKind::Back1);
    if (!leaf)
        return;
    // Once, as the pull begins; the later moves leave the depths alone.
    if (!m_pull->pulling)
        liftOverPageBar(true);
    // From here on the distance is no longer tested, so the leaf can be led back to where it
    // started without becoming a click.
    m_pull->pulling = true;
    const QRectF page(m_pull->forward ? geometry::rightPagePos : geometry::leftPagePos,
                      m_manifest.pageSize);
    // The corner moves as the hand does, from wherever on the edge it took hold.
    m_pull->corner = (m_pull->forward ? page.bottomRight() : page.bottomLeft()) + delta;
    leaf->pull(m_pull->corner);
}

// Tells the edge button whether the release is used up: true for a pull, finished or fallen back,
// and for a spent one; false for a plain click, which the button then turns into its action.
bool AllBook::releaseEdge()
{
    // Emptied before anything else, because next() and previous() go through jumpTo(), which would
    // find the pull still there and treat it as interrupted.
    const auto pull = std::exchange(m_pull, std::nullopt);
    if (pull && pull->spent)
        return true;
    if (!pull || !pull->pulling)
        return false;
    TurnAnimation *leaf = animation(pull->forward ? TurnKind::Forward1 : TurnKind::Back1);
    if (!leaf)
        return true;
    // The corner decides, not the pointer: it must have crossed the spine, to the left for a
    // forward leaf and to the right for a backward one.
    const bool past
        = pull->forward ? pull->corner.x() < geometry::spineX : pull->corner.x() > geometry::spineX;
    // The conditions are asked again, since a turn or another mode may have begun during the drag.
    // The leaf then falls back and the book returns beneath the page bar.
    if (!past || pull->frame != currentFrame() || !mayPull()) {
        leaf->fallBack();
        liftOverPageBar(false);
        return true;
    }
    // Ends the hand's hold first, so that the same animation can start as an ordinary turn.
    leaf->dropPull();
    // The turn the edge's click plays, with all it sends and shows.
    if (pull->forward)
        next();
    else
        previous();
    // Checks that the turn really began on this leaf, then lets it go on from the corner's present
    // place instead of from the flat page.
    if (leaf->currentFrame() >= 2)
        leaf->carryOnFrom(pull->corner);
    return true;
}

void AllBook::onFrontCover()
{
    m_root.hideNoteButtons();
    // The animation also stands on frame 1, and a shown one would lie above the closed cover.
    if (Clip *reopen = animation(TurnKind::OpenBack))
        reopen->hide();
    m_root.hideBookMark();
    m_root.closeAllWindow();
    stop();
    // The listener is set once, when the book first stands on its cover.
    if (!m_listening) {
        m_listening = true;
        m_root.player().addKeyListener(this, [this](int code, const QString &) { keyDown(code); });
    }
}

void AllBook::onFirstSpread()
{
    m_root.pageBar()->show();
    if (Clip *cover = child(QStringLiteral("top_page")))
        cover->hide();
    m_root.hideBookMark();
    m_root.hideNoteButtons();
    // The lines' visibility and the toolbar come from the same answer, so the buttons agree with
    // what the spread shows.
    const bool lines = m_root.regionLinesWanted();
    setRegionLinesVisible(lines);
    m_root.setToolbar(lines ? ToolbarState::WithLine : ToolbarState::WithoutLine);
}

void AllBook::onLastSpread()
{
    // Needed here as well: coming from the back cover, this is the first spread reached, and the
    // lines, which do not stand on the cover, are new.
    setRegionLinesVisible(m_root.regionLinesWanted());
}

void AllBook::onBackCover()
{
    m_root.closeAllMenu();
    m_root.closeAllWindow();
    m_root.hideBookMark();
    // closeToBackCover() hides the bar too, but jumpTo() can also reach this frame, and then this
    // is what hides it.
    m_root.pageBar()->hide();
    stop();
}

} // namespace book
