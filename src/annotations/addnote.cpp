#include "addnote.h"

#include "bridge/shockwaveflash.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace annotations {

AddNote::AddNote(int page, bridge::ShockwaveFlash &movie, QWidget *owner)
    : DialogBase(QStringLiteral("addNote"), QStringLiteral("新增註解"), 6990, 2655, movie, owner)
{
    Label1 = new QLabel(QStringLiteral("註解頁數 :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 240, 180, 1095, 300);
    Text1 = new QLineEdit(QString::number(page), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEnabled(false);
    Text1->setReadOnly(true);
    place(Text1, 1395, 150, 855, 330);
    Label2 = new QLabel(QStringLiteral("註解內容 :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    place(Label2, 240, 660, 1095, 300);
    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(Text2, 1395, 630, 5355, 1140);
    Label3 = new QLabel(QStringLiteral("(* 100 個字以內 )"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    place(Label3, 1395, 1860, 2400, 270);
    Command1 = new QPushButton(QStringLiteral("新增"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 4320, 2100, 1095, 375);
    Command2 = new QPushButton(QStringLiteral("清除"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    place(Command2, 5655, 2100, 1095, 375);

    connect(Text2, &QPlainTextEdit::textChanged, this, &AddNote::keepToMaxLength);
    connect(Command1, &QPushButton::clicked, this, &AddNote::add);
    // Clearing empties the text and leaves the page; the dialog stays.
    connect(Command2, &QPushButton::clicked, Text2, &QPlainTextEdit::clear);
    Text2->setFocus();
}

void AddNote::keepToMaxLength()
{
    const QString text = Text2->toPlainText();
    if (text.size() <= maxLength)
        return;
    Text2->setPlainText(text.left(maxLength));
    Text2->moveCursor(QTextCursor::End);
}

void AddNote::add()
{
    movie().SetVariable(QStringLiteral("inputPage"), Text1->text());
    movie().SetVariable(QStringLiteral("inputContent"), Text2->toPlainText());
    movie().TCallLabel(QStringLiteral("/"), QStringLiteral("addNote"));
    accept();
}

} // namespace annotations
