// SPDX-License-Identifier: MIT
// The single-page view: its round buttons, the page it shows and paging back and forth.
#include "singleview.h"

#include "bookroot.h"
#include "markerlines.h"
#include "movie/textclip.h"
#include "notebutton.h"
#include "pagebox.h"
#include "pageclip.h"
#include "regionline.h"
#include "tabcolumn.h"
#include "vscroll.h"

#include <QPainter>
#include <algorithm>
#include <tuple>

namespace book {

namespace {

// The margin around the page: the holder is offset by it once, and bounds() adds it twice, for
// both sides.
constexpr QPointF pagePos {14.45, 5.95};

// A round button of the single view: an arrow, or two small pages for the
// way back to the spread.
class RoundButton : public movie::Clip
{
public:
    enum Glyph { Left, Right, Spread };
    RoundButton(const QString &name, Glyph glyph)
        : Clip(name)
        , m_glyph(glyph)
    {
        // The origin is the button's centre, so it can be set right on an edge of the view. The
        // square reaches slightly past the drawn disc of radius 13.
        const qreal r = SingleView::pageButtonRadius;
        setHitArea(QRectF(-r, -r, 2 * r, 2 * r));
    }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        painter.setPen(QPen(QColor(0x8c, 0x64, 0x1e), 1));
        painter.setBrush(isHovered() ? QColor(0xf4, 0xd4, 0x84) : QColor(0xe9, 0xc4, 0x6a, 225));
        painter.drawEllipse(QPointF(0, 0), 13, 13);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1a, 0x26, 0x46));
        if (m_glyph == Left)
            painter.drawPolygon(QPolygonF({{-6, 0}, {4, -7}, {4, 7}}));
        else if (m_glyph == Right)
            painter.drawPolygon(QPolygonF({{6, 0}, {-4, -7}, {-4, 7}}));
        else {
            painter.drawRect(QRectF(-8, -6, 7, 12));
            painter.drawRect(QRectF(1, -6, 7, 12));
        }
    }

private:
    Glyph m_glyph;
};

} // namespace

SingleView::SingleView(BookRoot &root, std::shared_ptr<movie::MovieFile> file,
                       const BookManifest &manifest)
    : Clip(QStringLiteral("single"))
    , m_root(root)
    , m_file(std::move(file))
    , m_manifest(manifest)
{
    // The highest page index, not the number of pages: 20 pages give 19.
    setVariable(QStringLiteral("totalPage"), manifest.pageCount - 1);
    m_holder = attachNew<movie::Clip>(1, QStringLiteral("current_page"));
    m_holder->setPos(pagePos.x(), pagePos.y());
    m_label = attachNew<movie::TextClip>(5, QStringLiteral("pageNumber"), QRectF(0, 0, 80, 16),
                                         movie::TextClip::numberFont(10), QColor(0x5a, 0x4a, 0x32));
    m_label->setPos(17.95, 524);
    attachNew<RegionLine>(20, QStringLiteral("sregion1"))->setPos(140.5, 0);
    attachNew<RegionLine>(21, QStringLiteral("sregion2"))->setPos(266.5, 0);

    const qreal width = bounds().width();
    const qreal middle = bounds().height() / 2;
    // Centred on the left edge, so half of the button lies outside bounds().
    auto *back = attachNew<RoundButton>(10, QStringLiteral("turnLeft_2"), RoundButton::Left);
    back->setPos(0, middle);
    back->onRelease = [this] {
        previous();
    };
    auto *forward = attachNew<RoundButton>(11, QStringLiteral("turnRight_2"), RoundButton::Right);
    forward->setPos(width, middle);
    forward->onRelease = [this] {
        next();
    };
    // Back to the spread, in the middle under the page, clear of its text.
    auto *spread = attachNew<RoundButton>(12, QStringLiteral("doublePage_2"), RoundButton::Spread);
    spread->setPos(width / 2, bounds().height() - 2);
    spread->onRelease = [this] {
        m_root.callLabel(QStringLiteral("doublePage"));
    };

    auto *note = attachNew<NoteButton>(22, QStringLiteral("noteButton"));
    note->setPos(361, 493);
    note->hide();
    note->onRelease = [this] {
        // The number is read from the page box at the click, so the handler needs no update when
        // the page changes.
        m_root.viewNoteOf(m_root.pageBox()->number());
    };

    int depth = 30;
    // Two pairs of columns share the same x on each side, one with 10 wide steps and one with 20
    // narrow ones. Nine steps of 53.5 make 481.5 and nineteen of 25.35 make 481.65, so both spread
    // over nearly the same height. They take depths 30 to 33.
    for (const auto &[name, x, count, spacing, left] :
         {std::tuple {"lbookmark1", 7.6, 10, 53.5, true},
          std::tuple {"rbookmark1", 398.5, 10, 53.5, false},
          std::tuple {"lbookmark2", 7.6, 20, 25.35, true},
          std::tuple {"rbookmark2", 398.5, 20, 25.35, false}}) {
        auto *column = attachNew<TabColumn>(depth++, m_root, QString::fromLatin1(name), count,
                                            spacing, left);
        column->setPos(x, middle);
        // Slots are counted from 1, so the loop includes count itself.
        for (int i = 1; i <= count; ++i)
            column->slot(i)->onChoose = [this](int page, bool isLeft) {
                m_root.chooseTab(page, isLeft);
            };
    }
}

// Unscaled size: a page 400 wide gives 400 + 2 * 14.45 = 428.9. Callers that place things beside a
// zoomed view must multiply by its scale themselves.
QRectF SingleView::bounds() const
{
    return {0, 0, m_manifest.pageSize.width() + 2 * pagePos.x(),
            m_manifest.pageSize.height() + 2 * pagePos.y()};
}

// The page is attached before the label is updated, because the label reads m_shown, which
// attachPage sets.
void SingleView::onLoad()
{
    // The view shows only while the double-page book is put away.
    setVisible(!m_root.doublePageView()->isVisible());
    if (m_root.markerLines().isOn())
        m_root.markerLines().enableSingleButtons(*this, false);
    const bool lines = m_root.regionLinesWanted();
    child(QStringLiteral("sregion1"))->setVisible(lines);
    child(QStringLiteral("sregion2"))->setVisible(lines);
    m_root.setToolbar(lines ? ToolbarState::WithLine : ToolbarState::WithoutLine);
    attachPage(m_root.pageSelected());
    updateLabel();
    m_root.showSingleNote();
    m_root.showBookMark();
}

// Swaps the page inside the holder. The old page is found by the name kept in the lastPage
// variable, so that variable must match what was attached last. A page out of range leaves the
// holder empty and both lastPage and m_shown as they were.
void SingleView::attachPage(int page)
{
    if (Clip *last = m_holder->child(lastPage()))
        m_holder->removeChild(last);
    if (page < 0 || page >= m_manifest.pageCount)
        return;
    m_holder->attach(std::make_unique<PageClip>(m_file, m_manifest, page, &m_root), 0);
    setVariable(QStringLiteral("lastPage"), PageClip::nameOf(page));
    m_shown = page;
}

// With 20 pages, a request for 25 shows 19 and one for -1 shows 0. The clamp needs a book of at
// least one page. The selected page is set before the new page is attached, and the label comes
// after, since it reads m_shown.
void SingleView::showPage(int page)
{
    // Past either end there is no page to show, only a blank view.
    page = std::clamp(page, 0, m_manifest.pageCount - 1);
    m_root.setPageSelected(page);
    attachPage(page);
    updateLabel();
    m_root.prefetchNeighbours();
}

// The selected page decides whether there is a step to take, while the box gives the number it
// starts from. afterPaging runs even when the page stays, so at page 0 a zoomed view still goes
// back to its top.
void SingleView::previous()
{
    // The step counts from the box, which the reader may have stepped to an
    // end of the book: showPage keeps the page within it.
    if (m_root.pageSelected() > 0)
        showPage(m_root.pageBox()->number() - 1);
    afterPaging();
}

// Mirrors previous(): with 20 pages, nothing is turned once page 19 is selected.
void SingleView::next()
{
    if (m_root.pageSelected() < m_manifest.pageCount - 1)
        showPage(m_root.pageBox()->number() + 1);
    afterPaging();
}

// Has no end check of its own; showPage brings the number into range.
void SingleView::goToPage(int page)
{
    showPage(page);
    afterPaging();
}

void SingleView::afterPaging()
{
    // Paging while zoomed starts at the top of the new page.
    if (m_root.zoomStep() != 0) {
        // The slider's value is the view's y, so its maximum is where the top of the page shows.
        if (VScroll *slider = m_root.slider())
            slider->setValue(slider->maximum());
    }
    m_root.singleDetectPages();
    m_root.showBookMark();
    m_root.showSingleNote();
}

// The first and last pages carry no label and are left out of the total: with 20 pages, page 5
// reads "5/18", and pages 0 and 19 hide it.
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
    // The shadow goes first, so that the board covers all but its right and lower rims.
    painter.drawRoundedRect(r.translated(3, 4), 8, 8);
    painter.setBrush(QColor(0x1a, 0x26, 0x46));
    painter.drawRoundedRect(r, 8, 8);
}

} // namespace book
