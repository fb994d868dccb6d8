#include "pageclip.h"

#include "bookmovie.h"

#include <QPainter>

namespace book {

namespace {

// A line of the contents page: releasing it turns to the piece.
class ContentsLink : public movie::Clip
{
public:
    ContentsLink(const QString &name, const QRectF &area)
        : Clip(name)
    {
        setHitArea(area);
    }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        if (!isHovered())
            return;
        const QRectF r = bounds();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd9, 0xb2, 0x5f, 55));
        painter.drawRoundedRect(r, 3, 3);
    }

private:
};

} // namespace

PageClip::PageClip(std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest, int page,
                   BookMovie *root)
    : ImageClip(nameOf(page), std::move(file), manifest.pages.value(page), manifest.pageSize)
    , m_page(page)
{
    if (!root || page != contentsPage)
        return;
    int depth = 1;
    for (const ContentsEntry &entry : manifest.contents) {
        auto *link
            = attachNew<ContentsLink>(depth, QStringLiteral("link%1").arg(depth), entry.rect);
        const int target = entry.page;
        link->onRelease = [root, target] {
            root->followContentsLink(target);
        };
        ++depth;
    }
}

} // namespace book
