// SPDX-License-Identifier: MIT
// The help window: Help.html from the application folder under a heading.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;

namespace help {

class WebBrowser;

// The help window: the page "Help.html" from the application folder, under
// a heading. Shown modeless by the toolbar's Help button.
class helpForm : public QDialog
{
    Q_OBJECT
public:
    // Writes the setting behind resumeReading; the owner passes its settings store's writer.
    using ResumeReadingWriter = std::function<void(bool on)>;

    // resumeReadingOn: the setting as the window opens.
    helpForm(bool resumeReadingOn, ResumeReadingWriter saveResumeReading, QWidget *owner = nullptr);

    // The application folder's "Help.html".
    static QString pagePath();

    QLabel *Label1 = nullptr;
    WebBrowser *helpContent = nullptr;
    // Whether opening the book turns to where the reader left off; in the free corner beside
    // the heading, so the window keeps its size and its other controls their places.
    QCheckBox *resumeReading = nullptr;
};

} // namespace help
