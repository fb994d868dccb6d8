// SPDX-License-Identifier: MIT
// Reads the sample book's text: the pieces, their first pages, blocks and cover texts.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pagerender {

// One element of a piece's text, in reading order.
struct Block
{
    enum class Kind { Paragraph, Heading, Figure, NewPage };
    Kind kind = Kind::Paragraph;
    QString text; // paragraph or heading text, or the figure's caption
    QString figure; // figure name
    qreal height = 0; // figure height in page units
    int line = 0; // source line, for messages
};

struct Piece
{
    int number = 0; // 1-based position in the book
    QString title;
    int firstPage = 0;
    int lastPage = 0;
    QString file;
    QList<Block> blocks;
};

struct BookInfo
{
    QString subtitle;
    QString author;
    QString imprint;
    QStringList blurb;
    QList<Piece> pieces;
};

// Reads content/book: book.txt names the pieces and their first pages and
// carries the cover texts; each piece file holds a title, paragraphs,
// headings and figure markers. Lines starting with % are comments.
class BookSource
{
public:
    // pageCount counts every page, blank inside covers included.
    static std::optional<BookInfo> read(const QString &directory, int pageCount, QString *error);
    static bool parsePiece(const QString &text, Piece *piece, QString *error);
};

} // namespace pagerender
