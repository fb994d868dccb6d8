#include "notecontent.h"

#include "bridge/shockwaveflash.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace annotations {

NoteContent::NoteContent(bridge::ShockwaveFlash &movie, QWidget *owner)
    : DialogBase(QStringLiteral("noteContent"), QStringLiteral("註解"), 4590, 5280, movie, owner)
{
    move(436, 229); // left 6540, top 3435 twips
    Label1 = new QLabel(QStringLiteral("註解內容"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    place(Label1, 120, 60, 2000, 300);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(Text1, 120, 420, 4230, 3975);
    Command1 = new QPushButton(QStringLiteral("修改"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 1680, 4560, 1215, 375);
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
    accept();
}

} // namespace annotations
