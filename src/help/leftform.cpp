#include "help/leftform.h"

#include "help/helpfonts.h"
#include "help/webbrowser.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QShowEvent>

namespace help {

leftForm::leftForm(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("leftForm"));
    setWindowTitle(QStringLiteral("基礎操作說明"));
    setFont(sansFont(12));
    setFixedSize(7500 / 15, 6000 / 15);

    // Wider than the window by 330 twips: its right edge is cut off.
    WebBrowser1 = new WebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(0, 0, 7830 / 15, 5670 / 15);

    Check1 = new QCheckBox(QStringLiteral("以後不要再顯示這個說明"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(mingFont(9.75));
    Check1->setGeometry(0, 5700 / 15, 3975 / 15, 255 / 15);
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
    const qint16 value = Check1->isChecked() ? 1 : 0;
    shell::saveShowHelp(QString::number(qint16(~value)));
}

void leftForm::showEvent(QShowEvent *event)
{
    // Each visit starts unticked.
    if (!event->spontaneous())
        Check1->setChecked(false);
    QDialog::showEvent(event);
}

} // namespace help
