#pragma once

#include <QDialog>

class QLabel;

namespace help {

class WebBrowser;

// The help window: the page "Help.html" from the application folder, under
// a heading. Shown modeless by the toolbar's Help button.
class helpForm : public QDialog
{
    Q_OBJECT
public:
    explicit helpForm(QWidget *owner = nullptr);

    // The application folder's "Help.html".
    static QString pagePath();

    QLabel *Label1 = nullptr;
    WebBrowser *helpContent = nullptr;
};

} // namespace help
