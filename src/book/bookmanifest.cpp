// SPDX-License-Identifier: MIT
// Reads the book manifest, refusing one that lacks what the book needs or has absurd sizes.
#include "bookmanifest.h"

#include <QJsonArray>

namespace book {

namespace {

// Pages and covers are a few hundred stage units across; anything far
// beyond the stage is a broken manifest, and would overflow the pixel
// sizes the pages are decoded and cached at.
constexpr double largestExtent = 4096;

bool isSaneLength(double v)
{
    return v >= 1 && v <= largestExtent; // false for NaN
}

bool isSaneCoordinate(double v)
{
    return v >= -largestExtent && v <= largestExtent;
}

// A missing or malformed pair gives the fallback; numbers out of bounds
// give an empty size, which the caller refuses.
QSizeF sizeOf(const QJsonValue &value, QSizeF fallback)
{
    const QJsonArray a = value.toArray();
    if (a.size() != 2)
        return fallback;
    const double width = a.at(0).toDouble(-1);
    const double height = a.at(1).toDouble(-1);
    if (!isSaneLength(width) || !isSaneLength(height))
        return {};
    return {width, height};
}

} // namespace

bool BookManifest::parse(const QJsonObject &manifest, BookManifest &out, QString *error)
{
    auto fail = [&](const char *why) {
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    const QJsonObject stage = manifest.value(QLatin1String("stage")).toObject();
    const QJsonObject book = manifest.value(QLatin1String("book")).toObject();
    if (book.isEmpty())
        return fail("the movie describes no book");

    BookManifest m;
    m.id = book.value(QLatin1String("id")).toString();
    m.title = book.value(QLatin1String("title")).toString();
    m.pageCount = book.value(QLatin1String("pageCount")).toInt();
    for (const QJsonValue v : book.value(QLatin1String("chapters")).toArray())
        m.chapters << v.toInt();
    m.pageSize = sizeOf(book.value(QLatin1String("pageSize")), QSizeF(377, 535));
    m.coverSize = sizeOf(book.value(QLatin1String("coverSize")), QSizeF(396, 552));
    for (const QJsonValue v : book.value(QLatin1String("pages")).toArray())
        m.pages << v.toString();
    const QJsonObject covers = book.value(QLatin1String("covers")).toObject();
    m.frontCover = covers.value(QLatin1String("front")).toString();
    m.backCover = covers.value(QLatin1String("back")).toString();
    m.background = stage.value(QLatin1String("background")).toString();
    m.turnSound = book.value(QLatin1String("sounds"))
                      .toObject()
                      .value(QLatin1String("turnPage"))
                      .toString();
    for (const QJsonValue v : book.value(QLatin1String("contents")).toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonArray r = o.value(QLatin1String("rect")).toArray();
        ContentsEntry entry;
        entry.page = o.value(QLatin1String("page")).toInt();
        entry.title = o.value(QLatin1String("title")).toString();
        if (r.size() == 4) {
            entry.rect = QRectF(r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble(),
                                r.at(3).toDouble());
            if (!isSaneCoordinate(entry.rect.x()) || !isSaneCoordinate(entry.rect.y())
                || !isSaneCoordinate(entry.rect.right()) || !isSaneCoordinate(entry.rect.bottom())
                || entry.rect.width() < 0 || entry.rect.height() < 0)
                return fail("a contents entry lies far outside its page");
        }
        m.contents << entry;
    }

    if (m.pageSize.isEmpty() || m.coverSize.isEmpty())
        return fail("the book's page or cover size is out of bounds");
    if (m.id.isEmpty())
        return fail("the book has no identifier");
    if (m.pageCount < 4 || m.pageCount % 2 != 0 || m.pages.size() != m.pageCount)
        return fail("the book's page list does not match its page count");
    if (m.chapters.isEmpty())
        m.chapters << 0;
    out = m;
    return true;
}

} // namespace book
