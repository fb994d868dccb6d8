// SPDX-License-Identifier: MIT
// The basic-operation guide: its page, its box and the showHelp value it writes.
#include "help/leftform.h"

#include "help/helpfonts.h"
#include "help/webbrowser.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QShowEvent>

namespace help {

// Builds a fixed-size dialog and loads its page at construction. A click on the box goes through
// Check1Click to the writer kept from the caller, while showEvent clears the box for a new showing
// without writing.
leftForm::leftForm(ShowHelpWriter saveShowHelp, QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_saveShowHelp(std::move(saveShowHelp))
{
    setObjectName(QStringLiteral("leftForm"));
    setWindowTitle(QStringLiteral("基礎操作說明"));
    setFont(sansFont(12));
    setFixedSize(platform::twips::size(7500, 6000));

    // Wider than the window by 330 twips: its right edge is cut off.
    WebBrowser1 = new WebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(platform::twips::rect(0, 0, 7830, 5670));

    Check1 = new QCheckBox(QStringLiteral("以後不要再顯示這個說明"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(mingFont(9.75));
    // The page ends at 5670 twips; the box runs from 5700 to 5955, within the window's height of
    // 6000.
    Check1->setGeometry(platform::twips::rect(0, 5700, 3975, 255));
    // The clicked signal comes from the reader's action and not from setChecked, so the reset in
    // showEvent leaves the stored value alone.
    connect(Check1, &QCheckBox::clicked, this, &leftForm::Check1Click);

    WebBrowser1->Navigate(pagePath());
}

QString leftForm::pagePath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator()
        + QStringLiteral("introduction_open.html");
}

void leftForm::Check1Click()
{
    // The complement is taken as an int and narrowed back to 16 bits: 1 becomes -2 and 0 becomes
    // -1, so neither result is zero.
    const qint16 value = Check1->isChecked() ? 1 : 0;
    if (m_saveShowHelp)
        m_saveShowHelp(QString::number(qint16(~value)));
}

// Spontaneous show events come from the window system, for instance on restoring a minimized
// window, and keep the reader's tick.
void leftForm::showEvent(QShowEvent *event)
{
    // Each visit starts unticked.
    if (!event->spontaneous())
        Check1->setChecked(false);
    QDialog::showEvent(event);
}

} // namespace help
