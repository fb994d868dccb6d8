// SPDX-License-Identifier: MIT
// The help pages' browser: loading a page and its pictures, and what a link click does.
#include "help/webbrowser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTextDocument>

namespace help {

WebBrowser::WebBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    // Links go through followLink, so that web addresses never load here.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &WebBrowser::followLink);
}

void WebBrowser::Navigate(const QString &path)
{
    setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void WebBrowser::followLink(const QUrl &link)
{
    const QUrl target = source().resolved(link);
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(target);
    else if (target.isLocalFile())
        setSource(target); // an anchor in the page shown only scrolls
}

QVariant WebBrowser::loadResource(int type, const QUrl &name)
{
    // A page that is not there gets a page of its own saying so, as a
    // browser would show; a missing picture is simply left out.
    if ((type == QTextDocument::HtmlResource || type == QTextDocument::UnknownResource)
        && name.isLocalFile() && !QFileInfo(name.toLocalFile()).isFile()) {
        return QStringLiteral("<html><body><h3>無法顯示這個網頁</h3>"
                              "<p>找不到檔案：</p><p>%1</p></body></html>")
            .arg(name.toLocalFile().toHtmlEscaped());
    }
    return QTextBrowser::loadResource(type, name);
}

} // namespace help
