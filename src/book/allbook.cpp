#include "allbook.h"

#include "bookmovie.h"
#include "geometry.h"
#include "pagebox.h"
#include "pageclip.h"
#include "regionline.h"
#include "movie/imageclip.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace book {

namespace {

// The open book's backdrop: the board of the hard cover around the pages.
class Backdrop : public movie::Clip
{
public:
    Backdrop()
        : Clip(QStringLiteral("shape"))
    {}
    QRectF bounds() const override { return geometry::bookArea; }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        const QRectF r = geometry::bookArea;
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 70));
        painter.drawRoundedRect(r.translated(3, 4), 8, 8);
        QLinearGradient board(r.topLeft(), r.bottomLeft());
        board.setColorAt(0, QColor(0x1e, 0x2b, 0x4d));
        board.setColorAt(1, QColor(0x14, 0x1d, 0x36));
        painter.setBrush(board);
        painter.drawRoundedRect(r, 8, 8);
        // The gutter where the two halves of the cover meet.
        QLinearGradient gutter(geometry::spineX - 9, 0, geometry::spineX + 9, 0);
        gutter.setColorAt(0, QColor(0, 0, 0, 0));
        gutter.setColorAt(0.5, QColor(0, 0, 0, 90));
        gutter.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(QRectF(geometry::spineX - 9, r.top(), 18, r.height()), gutter);
        painter.restore();
    }
};

// A page of a spread: on load it tells the book which page lies on its side.
class SpreadPage : public PageClip
{
public:
    SpreadPage(BookMovie &root, std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest, int page,
               bool left)
        : PageClip(std::move(file), manifest, page)
        , m_root(root)
        , m_left(left)
    {}

protected:
    void onLoad() override
    {
        if (m_left)
            m_root.setLeftPage(name());
        else
            m_root.setRightPage(name());
    }

private:
    BookMovie &m_root;
    bool m_left;
};

} // namespace

AllBook::AllBook(BookMovie &root, std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest)
    : Clip(QStringLiteral("all_book"), frameCount)
    , m_root(root)
    , m_file(std::move(file))
    , m_manifest(manifest)
{
    setHitArea(geometry::bookArea);
    placeOnFrames(firstSpread, lastSpread, 1, [] { return std::make_unique<Backdrop>(); });
    placePages();
    placeOnFrames(firstSpread, lastSpread, 30, [] {
        auto line = std::make_unique<RegionLine>(QStringLiteral("region1"));
        line->setPos(202, 0);
        return line;
    });
    placeOnFrames(firstSpread, lastSpread, 31, [] {
        auto line = std::make_unique<RegionLine>(QStringLiteral("region2"));
        line->setPos(596, 0);
        return line;
    });
    placeOnFrames(1, lastSpread, 40, [this] {
        auto cover = std::make_unique<movie::ImageClip>(QStringLiteral("top_page"), m_file, m_manifest.frontCover,
                                                        m_manifest.coverSize);
        cover->setPos(geometry::frontCoverPos.x(), geometry::frontCoverPos.y());
        return cover;
    });
    placeOnFrames(1, frameCount, 41, [this] {
        auto cover = std::make_unique<movie::ImageClip>(QStringLiteral("bottom_page"), m_file, m_manifest.backCover,
                                                        m_manifest.coverSize);
        cover->setPos(geometry::backCoverPos.x(), geometry::backCoverPos.y());
        // The back cover shows only once the book is closed onto it.
        cover->hide();
        return cover;
    });

    setFrameAction(1, [this] { frame1(); });
    setFrameAction(firstSpread, [this] { frame2(); });
    setFrameAction(lastSpread, [this] { frame26(); });
    setFrameAction(frameCount, [this] { frame27(); });
}

void AllBook::placePages()
{
    // Each spread has its own two pages, as the frames of a timeline do.
    for (int f = firstSpread; f <= lastSpread; ++f) {
        placeOnFrames(f, f, 10, [this, f] {
            auto page = std::make_unique<SpreadPage>(m_root, m_file, m_manifest, leftPageOf(f), true);
            page->setPos(geometry::leftPagePos.x(), geometry::leftPagePos.y());
            return page;
        });
        placeOnFrames(f, f, 11, [this, f] {
            auto page = std::make_unique<SpreadPage>(m_root, m_file, m_manifest, rightPageOf(f), false);
            page->setPos(geometry::rightPagePos.x(), geometry::rightPagePos.y());
            return page;
        });
    }
}

int AllBook::pageBoxValueOf(int frame)
{
    return frame <= 1 ? 0 : std::min(rightPageOf(frame), 49);
}

void AllBook::setRegionLinesVisible(bool visible)
{
    for (const char *name : {"region1", "region2"}) {
        if (Clip *line = child(QString::fromLatin1(name)))
            line->setVisible(visible);
    }
}

bool AllBook::regionLinesVisible() const
{
    const Clip *line = child(QStringLiteral("region1"));
    return line && line->isVisible();
}

void AllBook::turnTo(int frame)
{
    frame = std::clamp(frame, 1, frameCount);
    if (frame == currentFrame())
        return;
    gotoAndStop(frame);
    afterTurn();
}

void AllBook::afterTurn()
{
    m_root.pageBox()->setDisplay(pageBoxValueOf(currentFrame()));
    m_root.showBookMark();
    m_root.showNote1();
    m_root.showNote2();
    m_root.singleDetectPages();
}

void AllBook::frame1()
{
    m_root.hideNoteButtons();
    m_root.hideBookMark();
    m_root.closeAllWindow();
    stop();
}

void AllBook::frame2()
{
    m_root.pageBar()->show();
    if (Clip *cover = child(QStringLiteral("top_page")))
        cover->hide();
    m_root.hideBookMark();
    m_root.hideNoteButtons();
    const bool lines = m_root.kindOfMouse() == QLatin1String("1");
    setRegionLinesVisible(lines);
    m_root.fscommand(QStringLiteral("hsmok.Toolbar"), lines ? QStringLiteral("withLine") : QStringLiteral("withoutLine"));
}

void AllBook::frame26()
{
    setRegionLinesVisible(m_root.kindOfMouse() == QLatin1String("1"));
}

void AllBook::frame27()
{
    m_root.closeAllMenu();
    m_root.closeAllWindow();
    m_root.hideBookMark();
    m_root.pageBar()->hide();
    stop();
}

} // namespace book
