// SPDX-License-Identifier: MIT
// The note viewer (註解): a note read from the movie's list and its changed text written back.
#include "notecontent.h"

#include "bridge/shockwaveflash.h"
#include "platform/twips.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace annotations {

NoteContent::NoteContent(bridge::ShockwaveFlash &movie, QWidget *owner)
    : DialogBase(QStringLiteral("noteContent"), QStringLiteral("註解"), 4590, 5280, movie, owner)
{
    move(platform::twips::point(6540, 3435));
    Label1 = heading(QStringLiteral("註解內容"));
    Text1 = control<QPlainTextEdit>("Text1", 120, 420, 4230, 3975);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Command1 = control<QPushButton>("Command1", 1680, 4560, 1215, 375, QStringLiteral("修改"));
    connect(Command1, &QPushButton::clicked, this, &NoteContent::modify);
}

void NoteContent::open(short position)
{
    page = position;
    Text1->setPlainText(
        movie().GetVariable(QStringLiteral("/EBookNote/notes:%1.content").arg(position)));
}

void NoteContent::modify()
{
    // The movie stores what it is given, an empty text included.
    movie().SetVariable(QStringLiteral("index"), QString::number(page));
    movie().SetVariable(QStringLiteral("inputContent"), Text1->toPlainText());
    movie().TCallLabel(QStringLiteral("/"), QStringLiteral("editNote"));
    if (storeResult() == QLatin1String("unsaved")) {
        // The viewer stays open, so the changed text is not lost.
        tellNotSaved(QStringLiteral("註解檔案"), QStringLiteral("修改沒有存起來"));
        return;
    }
    accept();
}

} // namespace annotations
