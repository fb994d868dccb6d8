#include "addbookmark.h"

#include "bridge/shockwaveflash.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace annotations {

AddBookmark::AddBookmark(int page, bridge::ShockwaveFlash &movie, QWidget *owner)
    : DialogBase(QStringLiteral("addBookmark"), QStringLiteral("新增書籤"), 4995, 1920, movie,
                 owner)
{
    Label1 = new QLabel(QStringLiteral("書籤頁數 :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 240, 180, 1095, 300);
    Text1 = new QLineEdit(QString::number(page), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEnabled(false);
    Text1->setReadOnly(true);
    place(Text1, 1395, 150, 855, 330);
    Label2 = new QLabel(QStringLiteral("書籤標題 :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    place(Label2, 240, 660, 1095, 300);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setMaxLength(20);
    place(Text2, 1395, 630, 3375, 330);
    Label3 = new QLabel(QStringLiteral("(*  20 個字以內)"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    place(Label3, 1395, 1020, 2000, 270);
    Command1 = new QPushButton(QStringLiteral("新增"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 2400, 1380, 1095, 375);
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    place(Command2, 3675, 1380, 1095, 375);

    connect(Command1, &QPushButton::clicked, this, &AddBookmark::add);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    Text2->setFocus();
}

void AddBookmark::add()
{
    // Whether the bookmark is taken is the movie's decision.
    movie().SetVariable(QStringLiteral("inputPage"), Text1->text());
    movie().SetVariable(QStringLiteral("inputContent"), Text2->text());
    movie().TCallLabel(QStringLiteral("/"), QStringLiteral("addBookmark"));
    accept();
}

} // namespace annotations
