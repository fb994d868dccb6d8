// SPDX-License-Identifier: MIT
// The help window: its page, its heading and the resume-reading box, placed in twips.
#include "help/helpform.h"

#include "help/helpfonts.h"
#include "help/webbrowser.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>

namespace help {

// Builds the whole dialog in its constructor, at a fixed size, and loads the page last. The box
// takes its state from the caller's flag and reports later changes through the caller's writer, so
// the dialog itself stores no setting. The child widgets belong to the dialog and are destroyed
// with it.
helpForm::helpForm(bool resumeReadingOn, ResumeReadingWriter saveResumeReading, QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("helpForm"));
    setWindowTitle(QStringLiteral("說明"));
    setFixedSize(platform::twips::size(5490, 6555));

    Label1 = new QLabel(QStringLiteral("電子書功能內容"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(mingFont(14.25, true));
    Label1->setGeometry(platform::twips::rect(1320, 120, 2655, 375));

    helpContent = new WebBrowser(this);
    helpContent->setObjectName(QStringLiteral("helpContent"));
    helpContent->setGeometry(platform::twips::rect(120, 480, 5250, 5895));

    resumeReading = new QCheckBox(QStringLiteral("記住閱讀進度"), this);
    resumeReading->setObjectName(QStringLiteral("resumeReading"));
    resumeReading->setFont(mingFont(9.75));
    resumeReading->setToolTip(QStringLiteral("打開書本時，直接翻到上次讀到的地方"));
    // The heading ends at 1320 + 2655 = 3975 twips and the box at 3990 + 1485 = 5475, just inside
    // the window's 5490.
    resumeReading->setGeometry(platform::twips::rect(3990, 150, 1485, 300));
    // Set before the signal is connected, so opening the window does not write the setting back.
    resumeReading->setChecked(resumeReadingOn);
    // With an empty writer the box still toggles, but nothing is saved.
    if (saveResumeReading)
        connect(resumeReading, &QCheckBox::toggled, this, std::move(saveResumeReading));

    helpContent->Navigate(pagePath());
}

QString helpForm::pagePath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator()
        + QStringLiteral("Help.html");
}

} // namespace help
