// SPDX-License-Identifier: MIT
// Flows each piece's text and figures over its pages on a fixed grid.
#pragma once

#include "booksource.h"
#include "linebreaker.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace pagerender {

struct PlacedLine
{
    enum class Role { Body, Heading };
    Role role = Role::Body;
    QPointF baseline; // start of the line on its baseline
    TextLine line;
};

struct PlacedFigure
{
    QString name;
    QString caption;
    QRectF rect;
    QRectF captionRect;
};

struct ContentsEntry
{
    int page = 0;
    int number = 0;
    QString title;
    QRectF rect; // the clickable line, in page units
    qreal baseline = 0;
};

struct PageSpec
{
    enum class Kind { Endpaper, Contents, Text };
    int index = 0;
    Kind kind = Kind::Text;
    QString runningHead; // empty on openings
    int pieceNumber = 0;
    QString pieceTitle;
    bool opening = false; // the first page of a piece carries its title block
    QList<PlacedLine> lines;
    QList<PlacedFigure> figures;
    bool hasEndMark = false;
    QPointF endMark;
    QList<ContentsEntry> contents;
    qreal used = 0; // how far down the frame the content reaches, 0..1
};

// Flows each piece's blocks over its pages: lines on a fixed grid, figures
// where they fit or else at the top of the next page while the text goes
// on, headings kept with their first lines. A piece that needs more pages
// than it has is an error, so no clipped page can be painted.
class PageComposer
{
public:
    PageComposer(const QString &bookTitle, const QStringList &knownFigures);

    bool composeBook(const BookInfo &book, int pageCount, QList<PageSpec> *pages,
                     QString *error) const;
    bool composePiece(const Piece &piece, QList<PageSpec> *pages, QString *error) const;
    // The piece laid out on as many pages as it needs, numbered from its first page.
    QList<PageSpec> flowPiece(const Piece &piece, QString *problem) const;
    bool composeContents(const BookInfo &book, PageSpec *page, QString *error) const;

    static qreal baselineOffset(qreal size, qreal pitch);
    static QString chineseNumber(int n);

private:
    QString m_bookTitle;
    QStringList m_knownFigures;
};

} // namespace pagerender
