// SPDX-License-Identifier: MIT
// The maker's addresses the book opens, each checked before it is handed on.
#include "makeraddress.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

namespace book {

namespace {

// Builds web and mail addresses from text and puts each through this one check, which returns the
// URL unchanged or an empty one. The scheme must be in the caller's list, and a host is required
// except for mailto, which has none.
QUrl openable(const QUrl &url, const QStringList &schemes)
{
    if (url.isValid() && schemes.contains(url.scheme().toLower())
        && (url.scheme() == QLatin1String("mailto") || !url.host().isEmpty()))
        return url;
    return {};
}

const QStringList webSchemes {QStringLiteral("http"), QStringLiteral("https")};

} // namespace

QUrl discussionAddress(const QString &site, const QString &bookId)
{
    QUrl url(site);
    QString path = url.path();
    // A site ending in "/" would otherwise give "//discussion/allboard.asp".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/discussion/allboard.asp"));
    QUrlQuery query;
    // Encoded first so that delimiters in the id stay data: "a&b" goes in as "a%26b".
    query.addQueryItem(QStringLiteral("book"),
                       QString::fromLatin1(QUrl::toPercentEncoding(bookId)));
    url.setQuery(query);
    return openable(url, webSchemes);
}

QUrl serviceAddress(const QString &address)
{
    static const QRegularExpression plain(
        QStringLiteral("^[^\\s@?&,;:<>\"/]+@[^\\s@?&,;:<>\"/]+$"));
    const QString trimmed = address.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(trimmed);
    return openable(url, {QStringLiteral("mailto")});
}

QUrl websiteAddress(const QString &address)
{
    // Strict parsing makes malformed text invalid instead of repairing it; "example.com" fails
    // too, having no scheme.
    return openable(QUrl(address.trimmed(), QUrl::StrictMode), webSchemes);
}

} // namespace book
