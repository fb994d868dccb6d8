// SPDX-License-Identifier: MIT
// The bookmark tabs: a tab's number and title tip, and the columns they stand in.
#include "tabcolumn.h"

#include "bookroot.h"
#include "movie/stripes.h"
#include "movie/textclip.h"

#include <QPainter>

namespace book {

namespace {

constexpr qreal tabWidth = 30;
constexpr qreal tabHeight = 20;
// The box, the text field and the tip's offset on a right-hand tab all derive from this width, so
// they change together.
constexpr qreal tipWidth = 112;

// The tip: a paper-coloured box with the title, beside the tab.
class TipBack : public movie::Clip
{
public:
    TipBack()
        : Clip(QStringLiteral("markBack"))
    { }
    // showTip() sets this to suit the title, and bounds() follows it.
    qreal height = 20;
    QRectF bounds() const override { return {0, 0, tipWidth, height}; }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        // The margin covers the outline, half of whose 0.8 width lies outside the bounds.
        if (!movie::mayShow(painter, bounds().adjusted(-1, -1, 1, 1)))
            return;
        painter.setPen(QPen(QColor(0xb0, 0x8a, 0x3c), 0.8));
        painter.setBrush(QColor(0xff, 0xf6, 0xdc, 245));
        painter.drawRoundedRect(bounds(), 3, 3);
    }
};

} // namespace

int tipHeightFor(const QString &title, int current)
{
    const int length = int(title.size());
    // Adding 4 rounds up to whole lines: 6 characters give 2 lines and 40 units, 20 give 80, the
    // height of the text field. An empty or longer title keeps `current`.
    if (length >= 1 && length <= 20)
        return 20 * ((length + 4) / 5);
    return current;
}

TabSlot::TabSlot(BookRoot &root, const QString &name, bool left)
    : Clip(name)
    , m_root(root)
    , m_left(left)
{
    // bounds() depends on m_left, which the initialiser list has set by now.
    setHitArea(bounds());
    m_number = attachNew<movie::TextClip>(1, QStringLiteral("pageNumber"), bounds(),
                                          movie::TextClip::numberFont(10), QColor(0x1a, 0x26, 0x46),
                                          Qt::AlignCenter);
    m_tip = attachNew<movie::Clip>(2, QStringLiteral("markNote"));
    // The tip starts 2 units beside the tab: a left tab ends at x 22 and its tip begins at 24; a
    // right one begins at -22 and its tip ends at -24.
    m_tip->setPos(left ? tabWidth - 6 : -tipWidth - tabWidth + 6, -tabHeight / 2);
    m_back = m_tip->attachNew<TipBack>(1);
    m_content = m_tip->attachNew<movie::TextClip>(
        2, QStringLiteral("content"), QRectF(4, 0, tipWidth - 8, 80), movie::TextClip::bookFont(12),
        QColor(0x3a, 0x2c, 0x18), Qt::Alignment(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
    // The resting height, from which showTip() lifts the box and to which hideTip() returns it.
    m_backY = m_back->y();
    m_tip->hide();

    // A tab under the pointer is likely the next place: its pages are made
    // ready meanwhile, so that a click turns at once.
    onRollOver = [this] {
        showTip();
        m_root.expectPage(m_page);
    };
    onRollOut = [this] {
        hideTip();
        m_root.expectPage(std::nullopt);
    };
    onRelease = [this] {
        hideTip();
        // Calling an empty std::function would throw, so a tab without a handler ignores the
        // click.
        if (onChoose)
            onChoose(m_page, m_left);
    };
}

QRectF TabSlot::bounds() const
{
    return m_left ? QRectF(-8, -tabHeight / 2, tabWidth, tabHeight)
                  : QRectF(-tabWidth + 8, -tabHeight / 2, tabWidth, tabHeight);
}

void TabSlot::showPage(int page)
{
    m_page = page;
    m_number->setText(QString::number(page));
    show();
}

void TabSlot::showTip()
{
    // The title is looked up at each showing, so a changed one appears without a new showPage(). A
    // page without a bookmark gives an empty title and no tip.
    const int position = m_root.searchIndex(m_page);
    const QString title = position >= 0 ? m_root.bookmarkList().markNote().at(position) : QString();
    m_content->setText(title);
    if (title.isEmpty()) {
        m_tip->hide();
        return;
    }
    // The constructor always attaches a TipBack here; the member has the base type because TipBack
    // is known only in this source.
    auto *back = static_cast<TipBack *>(m_back);
    back->height = tipHeightFor(title, int(back->height));
    // A tall tip near the bottom of the book opens upwards to stay in view.
    const qreal bottom = stageTransform().map(QPointF(0, m_tip->y() + back->height)).y();
    // A bottom edge at 620 gives a lift of 30. It is reckoned without the box's own y, so an
    // earlier lift does not count.
    const qreal lift = bottom > 590 ? bottom - 590 : 0;
    back->setPos(back->x(), m_backY - lift);
    m_content->setPos(m_content->x(), back->y());
    m_tip->show();
}

void TabSlot::hideTip()
{
    m_tip->hide();
    m_back->setPos(m_back->x(), m_backY);
    m_content->setPos(m_content->x(), m_backY);
}

void TabSlot::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    // A ribbon tab that sticks out from the edge of the book.
    const QRectF r = bounds();
    if (!movie::mayShow(painter, r.adjusted(-1, -1, 1, 1)))
        return;
    painter.setPen(QPen(QColor(0x8c, 0x64, 0x1e), 0.8));
    painter.setBrush(QColor(0xe9, 0xc4, 0x6a));
    painter.drawRoundedRect(r, 4, 4);
}

TabColumn::TabColumn(BookRoot &root, const QString &name, int count, qreal spacing, bool left)
    : Clip(name)
    , m_slots(count)
{
    for (int i = 1; i <= count; ++i) {
        auto *s = attachNew<TabSlot>(i, root, QStringLiteral("bookmark%1").arg(i), left);
        // Centres the column on its origin: with 10 slots the middle is 5.5, so they run from -4.5
        // to 4.5 spacings. Dividing by 2 instead of 2.0 would lose the half.
        s->setPos(0, (i - (count + 1) / 2.0) * spacing);
        s->hide();
    }
}

TabSlot *TabColumn::slot(int number) const
{
    // A slot's number is also the depth it was attached at, and the constructor attaches only
    // TabSlots, which the cast relies on.
    return static_cast<TabSlot *>(childAt(number));
}

void TabColumn::hideAll()
{
    for (int i = 1; i <= m_slots; ++i)
        slot(i)->hide();
}

} // namespace book
