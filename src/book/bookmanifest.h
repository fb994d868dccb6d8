// SPDX-License-Identifier: MIT
// What the book's movie file says about the book: pages, covers, chapters and contents links.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace book {

// A link area on the contents page: clicking it turns to `page`.
struct ContentsEntry
{
    int page = 0;
    QString title;
    QRectF rect; // in page units, origin at the page's top-left corner
};

// What the book's movie file says about the book.
struct BookManifest
{
    QString id;
    QString title;
    int pageCount = 0;
    QList<int> chapters;
    QSizeF pageSize;
    QSizeF coverSize;
    QStringList pages;
    QString frontCover;
    QString backCover;
    QString background;
    QString turnSound;
    QList<ContentsEntry> contents;

    // False and a reason when the manifest lacks what the book needs.
    static bool parse(const QJsonObject &manifest, BookManifest &out, QString *error = nullptr);
};

} // namespace book
