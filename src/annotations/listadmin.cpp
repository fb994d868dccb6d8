// SPDX-License-Identifier: MIT
// The managers' list filled from the movie, the selected row, deleting and turning to a row.
#include "listadmin.h"

#include "bridge/shockwaveflash.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "rowdetail.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace annotations {

ListAdmin::ListAdmin(const Names &names, bridge::ShockwaveFlash &movie, QWidget *owner)
    : DialogBase(names.objectName, names.caption, names.widthTwips, names.heightTwips, movie, owner)
    , m_names(names)
{
    Label1 = heading(names.heading);
    List1 = control<QListWidget>("List1", 120, 390, 2160, 2010);
    Text1 = control<QLineEdit>("Text1", 120, 2460, 2160, 330);
    Text1->setReadOnly(true);
    // The subclasses place the buttons beside the list.
    Command2 = control<QPushButton>("Command2", 0, 0, 0, 0, QStringLiteral("刪除"));
    Command3 = control<QPushButton>("Command3", 0, 0, 0, 0, QStringLiteral("全部刪除"));
    keepFromEnter(Command2);
    keepFromEnter(Command3);

    // A click or the arrow keys: Text1 always names the row 刪除 would delete.
    connect(List1, &QListWidget::itemSelectionChanged, this, &ListAdmin::selectionChanged);
    List1->setItemDelegate(new RowDetail(List1));
    // A double click is the quick way to the page a row names.
    connect(List1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { turnToRow(List1->row(item)); });
    connect(Command2, &QPushButton::clicked, this, &ListAdmin::deleteRow);
    connect(Command3, &QPushButton::clicked, this, &ListAdmin::deleteAll);
}

void ListAdmin::load()
{
    const short count = platform::toInt16(movie().GetVariable(m_names.counter)).value_or(0);
    for (short n = 0; n < count; ++n) {
        const QString page = movie().GetVariable(m_names.page.arg(n));
        List1->addItem(QStringLiteral("第 ") + page + QStringLiteral(" 頁"));
        QListWidgetItem *item = List1->item(List1->count() - 1);
        const QString detail = movie().GetVariable(m_names.detail.arg(n));
        item->setData(RowDetail::pageRole, page);
        item->setData(RowDetail::detailRole, detail.simplified());
        if (!detail.isEmpty())
            item->setToolTip(detail);
    }
    setRowButtonsEnabled(false);
}

void ListAdmin::setRowButtonsEnabled(bool enabled)
{
    Command2->setEnabled(enabled);
}

void ListAdmin::keepFromEnter(QPushButton *button)
{
    button->setAutoDefault(false);
    button->setDefault(false);
}

int ListAdmin::selectedRow() const
{
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    return selected.isEmpty() ? -1 : List1->row(selected.first());
}

void ListAdmin::selectionChanged()
{
    const int row = selectedRow();
    Text1->setText(row >= 0 ? List1->item(row)->text() : QString());
    setRowButtonsEnabled(row >= 0);
}

void ListAdmin::deleteRow()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The row number is the movie's list position: both follow one order.
    movie().SetVariable(QStringLiteral("index"), QString::number(row));
    movie().TCallLabel(QStringLiteral("/"), m_names.deleteLabel);
    if (storeResult() == QLatin1String("unsaved")) {
        // The movie kept the entry; so does the list.
        tellNotSaved(m_names.file, m_names.entries + QStringLiteral("沒有刪除"));
        return;
    }
    Text1->clear();
    delete List1->takeItem(row);
    List1->setCurrentRow(-1);
    List1->clearSelection();
    setRowButtonsEnabled(false);
}

void ListAdmin::turnToRow(int row)
{
    const QListWidgetItem *item = List1->item(row);
    if (!item)
        return;
    // The book turns once the manager is out of the way, as a contents link turns it.
    movie().SetVariable(QStringLiteral("turnToPage"), item->data(RowDetail::pageRole).toString());
    accept();
}

void ListAdmin::deleteAll()
{
    movie().TCallLabel(QStringLiteral("/"), m_names.deleteAllLabel);
    if (storeResult() == QLatin1String("unsaved")) {
        tellNotSaved(m_names.file, m_names.entries + QStringLiteral("都沒有刪除"));
        return;
    }
    Text1->clear();
    List1->clear();
    accept();
}

} // namespace annotations
