// SPDX-License-Identifier: MIT
// The managers' row painter: a row's title or note start drawn after its page, in a quieter ink.
#pragma once

#include <QStyledItemDelegate>

namespace annotations {

// A manager's row keeps its text ("第 12 頁"); what the row holds, a bookmark's title or the
// start of a note, is drawn after it in a quieter colour, cut to the room left, and is the
// row's tool tip in full.
class RowDetail : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int detailRole = Qt::UserRole + 1;
    static constexpr int pageRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace annotations
