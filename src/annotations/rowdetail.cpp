// SPDX-License-Identifier: MIT
// The managers' row painter: the row's detail cut to the room left beside its page text.
#include "rowdetail.h"

#include <QApplication>
#include <QPainter>

namespace annotations {

// Paints a row in the normal way, then adds its detail in fainter ink to the right of the page
// text, shortened with an ellipsis to fit.
void RowDetail::paint(QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QString detail = index.data(detailRole).toString();
    if (detail.isEmpty())
        return;
    QStyleOptionViewItem opt = option;
    // This fills opt.text and the font from the index, which the measuring below needs.
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int gap = opt.fontMetrics.horizontalAdvance(QLatin1Char(' ')) * 2;
    QRect room = textRect;
    // With the text at 3, 60 wide, and a space 4 wide, the detail starts at 3 + 60 + 8 + 4 = 75;
    // the right edge stays.
    room.setLeft(textRect.left() + opt.fontMetrics.horizontalAdvance(opt.text) + gap + 4);
    if (room.width() < opt.fontMetrics.averageCharWidth() * 2)
        return;
    const bool selected = opt.state & QStyle::State_Selected;
    QColor ink = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    ink.setAlphaF(0.6);
    // The view uses the same painter for its other rows, so pen and font must be put back.
    painter->save();
    painter->setPen(ink);
    painter->setFont(opt.font);
    painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(detail, Qt::ElideRight, room.width()));
    painter->restore();
}

} // namespace annotations
