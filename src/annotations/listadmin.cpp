#include "listadmin.h"

#include "bridge/shockwaveflash.h"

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

    connect(List1, &QListWidget::itemClicked, this, &ListAdmin::rowClicked);
    connect(Command2, &QPushButton::clicked, this, &ListAdmin::deleteRow);
    connect(Command3, &QPushButton::clicked, this, &ListAdmin::deleteAll);
}

void ListAdmin::load()
{
    short count = 0;
    toInt16(movie().GetVariable(m_names.counter), &count);
    for (short n = 0; n < count; ++n) {
        const QString page = movie().GetVariable(m_names.page.arg(n));
        List1->addItem(QStringLiteral("第 ") + page + QStringLiteral(" 頁"));
    }
    setRowButtonsEnabled(false);
}

void ListAdmin::setRowButtonsEnabled(bool enabled)
{
    Command2->setEnabled(enabled);
}

void ListAdmin::rowClicked()
{
    if (QListWidgetItem *item = List1->currentItem()) {
        Text1->setText(item->text());
        setRowButtonsEnabled(true);
    }
}

void ListAdmin::deleteRow()
{
    const int row = List1->currentRow();
    if (row < 0)
        return;
    // The row number is the movie's list position: both follow one order.
    movie().SetVariable(QStringLiteral("index"), QString::number(row));
    movie().TCallLabel(QStringLiteral("/"), m_names.deleteLabel);
    Text1->clear();
    delete List1->takeItem(row);
    List1->setCurrentRow(-1);
    List1->clearSelection();
    setRowButtonsEnabled(false);
}

void ListAdmin::deleteAll()
{
    movie().TCallLabel(QStringLiteral("/"), m_names.deleteAllLabel);
    Text1->clear();
    List1->clear();
    accept();
}

} // namespace annotations
