#include "help/helpform.h"

#include "help/helpfonts.h"
#include "help/webbrowser.h"
#include "shell/settings.h"

#include <QCheckBox>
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

    resumeReading = new QCheckBox(QStringLiteral("記住閱讀進度"), this);
    resumeReading->setObjectName(QStringLiteral("resumeReading"));
    resumeReading->setFont(mingFont(9.75));
    resumeReading->setToolTip(QStringLiteral("打開書本時，直接翻到上次讀到的地方"));
    resumeReading->setGeometry(twipsRect(3990, 150, 1485, 300));
    resumeReading->setChecked(shell::resumeReadingOn());
    connect(resumeReading, &QCheckBox::toggled, this,
            [](bool on) { shell::saveResumeReading(on); });

    helpContent->Navigate(pagePath());
}

QString helpForm::pagePath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator()
        + QStringLiteral("Help.html");
}

} // namespace help
