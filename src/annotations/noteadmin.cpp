// SPDX-License-Identifier: MIT
// The note manager (註解管理員): the movie's note list and labels, and its show button.
#include "noteadmin.h"

#include "bridge/shockwaveflash.h"
#include "notecontent.h"
#include "platform/twips.h"
#include "rowdetail.h"

#include <QListWidget>
#include <QPushButton>

namespace annotations {

NoteAdmin::NoteAdmin(bridge::ShockwaveFlash &movie, QWidget *owner)
    : ListAdmin({QStringLiteral("noteAdmin"), QStringLiteral("註解管理員"),
                 QStringLiteral("現有註解"), QStringLiteral("/EBookNote.counter"),
                 QStringLiteral("/EBookNote/notes:%1.page"), QStringLiteral("deleteNote"),
                 QStringLiteral("deleteAllNote"), 3870, 3015, QStringLiteral("註解檔案"),
                 QStringLiteral("註解"), QStringLiteral("/EBookNote/notes:%1.content")},
                movie, owner)
{
    move(platform::twips::point(2250, 3435));
    Command1 = control<QPushButton>("Command1", 2400, 390, 1215, 375, QStringLiteral("顯示"));
    keepFromEnter(Command1);
    place(Command2, 2400, 900, 1215, 375);
    place(Command3, 2400, 1410, 1215, 375);
    connect(Command1, &QPushButton::clicked, this, &NoteAdmin::showNote);
    load();
}

void NoteAdmin::setRowButtonsEnabled(bool enabled)
{
    ListAdmin::setRowButtonsEnabled(enabled);
    if (Command1)
        Command1->setEnabled(enabled);
}

void NoteAdmin::showNote()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The viewer belongs to the manager here, not to the main window.
    NoteContent viewer(movie(), this);
    viewer.open(short(row));
    viewer.exec();
    // The row's preview follows an edit.
    if (QListWidgetItem *item = List1->item(row)) {
        const QString text
            = movie().GetVariable(QStringLiteral("/EBookNote/notes:%1.content").arg(row));
        item->setData(RowDetail::detailRole, text.simplified());
        item->setToolTip(text);
    }
}

} // namespace annotations
