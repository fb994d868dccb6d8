// SPDX-License-Identifier: MIT
// The add-bookmark dialog (新增書籤): its controls, and the title handed to the movie.
#include "addbookmark.h"

#include "bridge/shockwaveflash.h"
#include "platform/messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace annotations {

// Shows a form with a locked page number and a title field, and hands both to the movie when the
// reader confirms. The constructor ties Command1 to add and Command2 to reject. add fills two
// movie variables, calls a movie label and then reads storeResult; a result of exists, full or
// unsaved brings a message and leaves the dialog open.
AddBookmark::AddBookmark(int page, bridge::ShockwaveFlash &movie, QWidget *owner)
    : DialogBase(QStringLiteral("addBookmark"), QStringLiteral("新增書籤"), 4995, 1920, movie,
                 owner)
{
    Label1 = control<QLabel>("Label1", 240, 180, 1095, 300, QStringLiteral("書籤頁數 :"));
    Text1 = lockedPageField(page);
    Label2 = control<QLabel>("Label2", 240, 660, 1095, 300, QStringLiteral("書籤標題 :"));
    Text2 = control<QLineEdit>("Text2", 1395, 630, 3375, 330);
    // The field itself stops input past this length. Qt counts UTF-16 units, so a character
    // outside the basic plane uses two of the 20.
    Text2->setMaxLength(20);
    Label3 = control<QLabel>("Label3", 1395, 1020, 2000, 270, QStringLiteral("(*  20 個字以內)"));
    Command1 = control<QPushButton>("Command1", 2400, 1380, 1095, 375, QStringLiteral("新增"));
    Command1->setDefault(true);
    Command2 = control<QPushButton>("Command2", 3675, 1380, 1095, 375, QStringLiteral("取消"));

    connect(Command1, &QPushButton::clicked, this, &AddBookmark::add);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    Text2->setFocus();
}

void AddBookmark::add()
{
    // Whether the bookmark is taken is the movie's decision.
    movie().SetVariable(QStringLiteral("inputPage"), Text1->text());
    movie().SetVariable(QStringLiteral("inputContent"), Text2->text());
    // The call carries no data, so both variables must be set before it and storeResult read after
    // it.
    movie().TCallLabel(QStringLiteral("/"), QStringLiteral("addBookmark"));
    // Refused or unwritten, the dialog stays open with the title typed.
    const QString result = storeResult();
    if (result == QLatin1String("exists")) {
        platform::msgBox(this,
                         QStringLiteral("第 %1 頁已經有書籤了，不能再加一個。").arg(Text1->text()),
                         platform::MsgButtons::Ok, platform::MsgIcon::Information);
        return;
    }
    if (result == QLatin1String("full")) {
        platform::msgBox(this, QStringLiteral("書籤已滿，請先刪除再加"));
        return;
    }
    if (result == QLatin1String("unsaved")) {
        tellNotSaved(QStringLiteral("書籤檔案"), QStringLiteral("這個書籤沒有加入"));
        return;
    }
    accept();
}

} // namespace annotations
