#include "help/helpform.h"

#include "help/helpfonts.h"
#include "help/webbrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

namespace help {

namespace {

// Places in twips, 15 to the pixel.
QRect twipsRect(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

} // namespace

helpForm::helpForm(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("helpForm"));
    setWindowTitle(QStringLiteral("說明"));
    setFixedSize(5490 / 15, 6555 / 15);

    Label1 = new QLabel(QStringLiteral("電子書功能內容"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(mingFont(14.25, true));
    Label1->setGeometry(twipsRect(1320, 120, 2655, 375));

    helpContent = new WebBrowser(this);
    helpContent->setObjectName(QStringLiteral("helpContent"));
    helpContent->setGeometry(twipsRect(120, 480, 5250, 5895));

    helpContent->Navigate(pagePath());
}

QString helpForm::pagePath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator()
        + QStringLiteral("Help.html");
}

} // namespace help
