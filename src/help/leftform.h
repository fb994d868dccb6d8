// SPDX-License-Identifier: MIT
// The basic-operation guide shown at start, with the box to not show it again.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;

namespace help {

class WebBrowser;

// The basic-operation guide: the page "introduction_open.html" from the
// application folder, and a box with which the reader asks not to see it
// at start-up again. Shown modally.
class leftForm : public QDialog
{
    Q_OBJECT
public:
    // Writes the setting "showHelp"; the owner passes its settings store's writer.
    using ShowHelpWriter = std::function<void(const QString &value)>;

    explicit leftForm(ShowHelpWriter saveShowHelp, QWidget *owner = nullptr);

    // The application folder's "introduction_open.html".
    static QString pagePath();

    // Writes "showHelp": the bitwise complement of the box's value, so
    // ticking stores "-2" and unticking "-1"; neither brings the guide back.
    void Check1Click();

    WebBrowser *WebBrowser1 = nullptr;
    QCheckBox *Check1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    ShowHelpWriter m_saveShowHelp;
};

} // namespace help
