// SPDX-License-Identifier: MIT
// The bookmark and note dialogs' shared frame, the store results and the not-saved message.
#include "dialogbase.h"

#include "bridge/shockwaveflash.h"
#include "platform/messagebox.h"
#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>

namespace annotations {

// Gives the dialogs their fixed modal frame, twip placement and shared access to the movie.
// Derived constructors pass name, caption and size here, then add their controls. After a movie
// label has run they read storeResult and, for a failed write, call tellNotSaved. The movie is
// held by reference, so it must outlive the dialog.
DialogBase::DialogBase(const QString &objectName, const QString &caption, int widthTwips,
                       int heightTwips, bridge::ShockwaveFlash &movie, QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
    , m_movie(movie)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setFixedSize(platform::twips::size(widthTwips, heightTwips));
    setModal(true);
}

void DialogBase::place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(platform::twips::rect(left, top, width, height));
}

// The add methods read the page back from this field's text, so the number reaches the movie
// through the control.
QLineEdit *DialogBase::lockedPageField(int page)
{
    auto *field = control<QLineEdit>("Text1", 1395, 150, 855, 330, QString::number(page));
    field->setEnabled(false);
    field->setReadOnly(true);
    return field;
}

QLabel *DialogBase::heading(const QString &text)
{
    auto *label = control<QLabel>("Label1", 120, 60, 2000, 300, text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QString DialogBase::storeResult() const
{
    return m_movie.GetVariable(QStringLiteral("storeResult"));
}

void DialogBase::tellNotSaved(const QString &file, const QString &outcome)
{
    // One arg call fills both places in a single pass, so a percent marker inside the first value
    // is not replaced by the second.
    platform::msgBox(
        this,
        QStringLiteral("無法寫入%1，%2。\n請確認磁碟還有空間、存放資料的資料夾可以寫入，"
                       "再試一次。")
            .arg(file, outcome),
        platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
}

} // namespace annotations
