#include "allbook.h"

#include "geometry.h"
#include "movie/imageclip.h"

#include <QLinearGradient>
#include <QPainter>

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
    void paintContent(QPainter &painter, const movie::PaintContext &) const override;
};

void Backdrop::paintContent(QPainter &painter, const movie::PaintContext &) const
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

} // namespace

AllBook::AllBook(std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest)
    : Clip(QStringLiteral("all_book"), frameCount)
    , m_file(std::move(file))
    , m_manifest(manifest)
{
    setHitArea(geometry::bookArea);
    placeOnFrames(2, 26, 1, [] { return std::make_unique<Backdrop>(); });
    placeOnFrames(1, 26, 40, [this] {
        auto cover = std::make_unique<movie::ImageClip>(QStringLiteral("top_page"), m_file,
                                                        m_manifest.frontCover, m_manifest.coverSize);
        cover->setPos(geometry::frontCoverPos.x(), geometry::frontCoverPos.y());
        return cover;
    });
    placeOnFrames(1, 27, 41, [this] {
        auto cover = std::make_unique<movie::ImageClip>(QStringLiteral("bottom_page"), m_file,
                                                        m_manifest.backCover, m_manifest.coverSize);
        cover->setPos(geometry::backCoverPos.x(), geometry::backCoverPos.y());
        // The back cover shows only once the book is closed onto it.
        cover->hide();
        return cover;
    });
}

} // namespace book
