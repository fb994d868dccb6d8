#include "singleview.h"

#include "allbook.h"
#include "bookmovie.h"
#include "pageclip.h"
#include "regionline.h"
#include "movie/textclip.h"

#include <QPainter>

namespace book {

namespace {
constexpr QPointF pagePos{14.45, 5.95};
}

SingleView::SingleView(BookMovie &root, std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest)
    : Clip(QStringLiteral("single"))
    , m_root(root)
    , m_file(std::move(file))
    , m_manifest(manifest)
{
    setVariable(QStringLiteral("totalPage"), manifest.pageCount - 1);
    m_holder = attachNew<movie::Clip>(1, QStringLiteral("current_page"));
    m_holder->setPos(pagePos.x(), pagePos.y());
    m_label = attachNew<movie::TextClip>(5, QStringLiteral("pageNumber"), QRectF(0, 0, 80, 16),
                                         movie::TextClip::bookFont(10), QColor(0x5a, 0x4a, 0x32));
    m_label->setPos(17.95, 524);
    attachNew<RegionLine>(20, QStringLiteral("sregion1"))->setPos(140.5, 0);
    attachNew<RegionLine>(21, QStringLiteral("sregion2"))->setPos(266.5, 0);
}

QRectF SingleView::bounds() const
{
    return {0, 0, m_manifest.pageSize.width() + 2 * pagePos.x(), m_manifest.pageSize.height() + 2 * pagePos.y()};
}

void SingleView::onLoad()
{
    // The view shows only while the double-page book is put away.
    setVisible(!m_root.allBook()->isVisible());
    const bool lines = m_root.variable(QStringLiteral("kindOfMouse")).toText() == QLatin1String("1");
    child(QStringLiteral("sregion1"))->setVisible(lines);
    child(QStringLiteral("sregion2"))->setVisible(lines);
    m_root.fscommand(QStringLiteral("hsmok.Toolbar"), lines ? QStringLiteral("withLine") : QStringLiteral("withoutLine"));
    attachPage(m_root.pageSelected());
    updateLabel();
    m_root.showSingleNote();
    m_root.showBookMark();
}

void SingleView::attachPage(int page)
{
    if (Clip *last = m_holder->child(lastPage()))
        m_holder->removeChild(last);
    if (page < 0 || page >= m_manifest.pageCount)
        return;
    m_holder->attach(std::make_unique<PageClip>(m_file, m_manifest, page), 0);
    setVariable(QStringLiteral("lastPage"), PageClip::nameOf(page));
    m_shown = page;
}

void SingleView::showPage(int page)
{
    m_root.setPageSelected(page);
    attachPage(page);
    updateLabel();
}

void SingleView::updateLabel()
{
    const int last = m_manifest.pageCount - 2;
    const int p = m_shown;
    m_label->setVisible(p >= 1 && p <= last);
    m_label->setText(QStringLiteral("%1/%2").arg(p).arg(last));
}

void SingleView::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    // A board behind the page, like the open book's.
    const QRectF r = bounds();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawRoundedRect(r.translated(3, 4), 8, 8);
    painter.setBrush(QColor(0x1a, 0x26, 0x46));
    painter.drawRoundedRect(r, 8, 8);
}

} // namespace book
