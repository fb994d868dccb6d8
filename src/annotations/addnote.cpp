// SPDX-License-Identifier: MIT
// The add-note dialog (新增註解): its controls, the length limit and the note handed to the movie.
#include "addnote.h"

#include "bridge/shockwaveflash.h"
#include "platform/messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace annotations {

// Takes a note for one locked page and hands it to the movie. A change to Text2 runs
// keepToMaxLength, so the text is within the limit when Command1 runs add. add sets the two input
// variables, calls the addNote label and reads storeResult, in that order; exists or unsaved
// brings a message and leaves the dialog open.
AddNote::AddNote(int page, bridge::ShockwaveFlash &movie, QWidget *owner)
    : DialogBase(QStringLiteral("addNote"), QStringLiteral("新增註解"), 6990, 2655, movie, owner)
{
    Label1 = control<QLabel>("Label1", 240, 180, 1095, 300, QStringLiteral("註解頁數 :"));
    Text1 = lockedPageField(page);
    Label2 = control<QLabel>("Label2", 240, 660, 1095, 300, QStringLiteral("註解內容 :"));
    Text2 = control<QPlainTextEdit>("Text2", 1395, 630, 5355, 1140);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label3 = control<QLabel>("Label3", 1395, 1860, 2400, 270, QStringLiteral("(* 100 個字以內 )"));
    Command1 = control<QPushButton>("Command1", 4320, 2100, 1095, 375, QStringLiteral("新增"));
    Command2 = control<QPushButton>("Command2", 5655, 2100, 1095, 375, QStringLiteral("清除"));

    connect(Text2, &QPlainTextEdit::textChanged, this, &AddNote::keepToMaxLength);
    connect(Command1, &QPushButton::clicked, this, &AddNote::add);
    // Clearing empties the text and leaves the page; the dialog stays.
    connect(Command2, &QPushButton::clicked, Text2, &QPlainTextEdit::clear);
    Text2->setFocus();
}

// QPlainTextEdit has no length limit of its own, so the text is cut after the change. Pasting 30
// characters after 90 gives 120, of which the first 100 stay; a line break counts as one.
void AddNote::keepToMaxLength()
{
    const QString text = Text2->toPlainText();
    if (text.size() <= maxLength)
        return;
    // This emits textChanged and so enters the slot again; the text is then 100 long and the check
    // above returns, which ends the recursion.
    Text2->setPlainText(text.left(maxLength));
    // setPlainText leaves the cursor at the start, where further typing would land in front of the
    // text.
    Text2->moveCursor(QTextCursor::End);
}

void AddNote::add()
{
    movie().SetVariable(QStringLiteral("inputPage"), Text1->text());
    movie().SetVariable(QStringLiteral("inputContent"), Text2->toPlainText());
    movie().TCallLabel(QStringLiteral("/"), QStringLiteral("addNote"));
    // Refused or unwritten, the dialog stays open with the text typed.
    const QString result = storeResult();
    if (result == QLatin1String("exists")) {
        platform::msgBox(this,
                         QStringLiteral("第 %1 頁已經有註解了，不能再加一則。\n"
                                        "要修改原有的註解，請到「註解管理員」。")
                             .arg(Text1->text()),
                         platform::MsgButtons::Ok, platform::MsgIcon::Information);
        return;
    }
    if (result == QLatin1String("unsaved")) {
        tellNotSaved(QStringLiteral("註解檔案"), QStringLiteral("這則註解沒有加入"));
        return;
    }
    accept();
}

} // namespace annotations
