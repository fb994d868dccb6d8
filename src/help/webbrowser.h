// SPDX-License-Identifier: MIT
// The help pages' browser: local links open in it, web addresses in the desktop's browser.
#pragma once

#include <QTextBrowser>

namespace help {

// Shows the local HTML pages that lie next to the executable. Links behave
// as in a browser, within what a help page needs: anchors and local pages
// open here, web addresses in the desktop's browser, anything else is left
// alone.
class WebBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);

    // Shows the page at a local file path.
    void Navigate(const QString &path);

    // What a click on a link does; the address may be relative to the page shown.
    void followLink(const QUrl &link);

    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace help
