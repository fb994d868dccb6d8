// SPDX-License-Identifier: MIT
// Parses content/book: book.txt and each piece's title, paragraphs, headings and figures.
#include "booksource.h"

#include <QDir>
#include <QFile>

namespace pagerender {

namespace {

// Turns a book directory into a BookInfo, or into an error text. BookSource::read() goes through
// book.txt line by line, collecting cover texts and pieces, then makes a second pass over the
// pieces: it derives each page range from the next piece's first page and hands the piece's own
// file to parsePiece(). parsePiece() gathers plain lines into paragraphs and turns "@" markers
// into blocks in source order. The first failure stops the work, and its reason is left in the
// caller's error string.
bool isAsciiWordChar(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// Chinese lines join directly; only two Latin words meeting across a line end need a space.
void appendLine(QString *paragraph, const QString &line)
{
    // An empty paragraph takes its first line unchanged. The callers pass trimmed, non-empty
    // lines, which front() needs. "blue" then "moon" gives "blue moon", while a Chinese character
    // on either side of the break gets no space.
    if (!paragraph->isEmpty() && isAsciiWordChar(paragraph->back())
        && isAsciiWordChar(line.front()))
        paragraph->append(QLatin1Char(' '));
    paragraph->append(line);
}

QStringList paragraphsOf(const QStringList &lines)
{
    QStringList paragraphs;
    QString current;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            // Several blank lines in a row end a paragraph once and add no empty ones.
            if (!current.isEmpty())
                paragraphs.append(current);
            current.clear();
            continue;
        }
        appendLine(&current, line);
    }
    // The last paragraph may end with the text instead of a blank line.
    if (!current.isEmpty())
        paragraphs.append(current);
    return paragraphs;
}

// On failure only the error is written and the text is left as it was. Line ends are not converted
// here; callers trim each line, which also drops a carriage return.
bool readUtf8(const QString &path, QString *text, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace

// Expects piece->file to be set, since messages quote it. Blocks are appended to what the piece
// already holds, and a failure leaves the blocks found so far in place.
bool BookSource::parsePiece(const QString &text, Piece *piece, QString *error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString paragraph;
    // Remembers where the open paragraph began, because flush() runs only after later lines have
    // been read.
    int paragraphLine = 0;
    auto flush = [&] {
        if (!paragraph.isEmpty())
            piece->blocks.append({Block::Kind::Paragraph, paragraph, {}, 0, paragraphLine});
        paragraph.clear();
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const int lineNo = i + 1;
        auto fail = [&](const QString &why) {
            *error = QStringLiteral("%1:%2: %3").arg(piece->file).arg(lineNo).arg(why);
            return false;
        };
        // Tested before the blank-line case, so a comment in the middle of a paragraph does not
        // split it.
        if (line.startsWith(QLatin1Char('%')))
            continue;
        if (line.isEmpty()) {
            flush();
            continue;
        }
        if (!line.startsWith(QLatin1Char('@'))) {
            if (paragraph.isEmpty())
                paragraphLine = lineNo;
            appendLine(&paragraph, line);
            continue;
        }
        // A marker ends the open paragraph first, which keeps the blocks in reading order.
        flush();
        const QString keyword = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1).trimmed();
        if (keyword == QLatin1String("@title")) {
            if (rest.isEmpty())
                return fail(QStringLiteral("empty title"));
            piece->title = rest;
        } else if (keyword == QLatin1String("@heading")) {
            if (rest.isEmpty())
                return fail(QStringLiteral("empty heading"));
            piece->blocks.append({Block::Kind::Heading, rest, {}, 0, lineNo});
        } else if (keyword == QLatin1String("@figure")) {
            const QString name = rest.section(QLatin1Char(' '), 0, 0);
            bool ok = false;
            // Fields are split at single spaces, so a doubled space between name and height yields
            // an empty height and the error below.
            const qreal height = rest.section(QLatin1Char(' '), 1, 1).toDouble(&ok);
            if (name.isEmpty() || !ok || height <= 0)
                return fail(QStringLiteral("expected \"@figure <name> <height> <caption>\""));
            // The caption is whatever follows the height: "moon 120 The full moon" gives name
            // "moon", height 120 and caption "The full moon". An empty caption is accepted.
            const QString caption = rest.section(QLatin1Char(' '), 2).trimmed();
            piece->blocks.append({Block::Kind::Figure, caption, name, height, lineNo});
        } else if (keyword == QLatin1String("@newpage")) {
            piece->blocks.append({Block::Kind::NewPage, {}, {}, 0, lineNo});
        } else {
            return fail(QStringLiteral("unknown marker %1").arg(keyword));
        }
    }
    // Text that runs to the end of the file has no blank line or marker to close its paragraph.
    flush();
    if (piece->title.isEmpty()) {
        *error = QStringLiteral("%1: no @title").arg(piece->file);
        return false;
    }
    if (piece->blocks.isEmpty()) {
        *error = QStringLiteral("%1: no text").arg(piece->file);
        return false;
    }
    return true;
}

std::optional<BookInfo> BookSource::read(const QString &directory, int pageCount, QString *error)
{
    const QDir dir(directory);
    QString text;
    if (!readUtf8(dir.filePath(QStringLiteral("book.txt")), &text, error))
        return std::nullopt;

    BookInfo book;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        auto fail = [&](const QString &why) {
            *error = QStringLiteral("book.txt:%1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char('%')))
            continue;
        const QString keyword = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1).trimmed();
        if (keyword == QLatin1String("@subtitle")) {
            book.subtitle = rest;
        } else if (keyword == QLatin1String("@author")) {
            book.author = rest;
        } else if (keyword == QLatin1String("@imprint")) {
            book.imprint = rest;
        } else if (keyword == QLatin1String("@piece")) {
            bool ok = false;
            Piece piece;
            piece.firstPage = rest.section(QLatin1Char(' '), 0, 0).toInt(&ok);
            piece.file = rest.section(QLatin1Char(' '), 1).trimmed();
            if (!ok || piece.file.isEmpty())
                return fail(QStringLiteral("expected \"@piece <first page> <file>\""));
            // The size is taken before the append, so the first piece gets number 1.
            piece.number = int(book.pieces.size()) + 1;
            book.pieces.append(piece);
        } else if (keyword == QLatin1String("@blurb")) {
            // The rest of the file belongs to the blurb, so the other markers must come before
            // this one.
            book.blurb = paragraphsOf(lines.mid(i + 1));
            break;
        } else {
            return fail(QStringLiteral("unknown marker %1").arg(keyword));
        }
    }
    if (book.pieces.isEmpty()) {
        *error = QStringLiteral("book.txt names no pieces");
        return std::nullopt;
    }

    // Page 0 is the inside front cover, page 1 the contents, the last page the inside back cover.
    const int lastTextPage = pageCount - 2;
    for (qsizetype k = 0; k < book.pieces.size(); ++k) {
        // This reference stays valid because the list is not resized in the loop; results go
        // straight into the book.
        Piece &piece = book.pieces[k];
        const bool last = k + 1 == book.pieces.size();
        // With 40 pages and pieces starting on 2, 10 and 22, the last pages become 9, 21 and 38.
        piece.lastPage = last ? lastTextPage : book.pieces.at(k + 1).firstPage - 1;
        // Also catches first pages that do not rise: starts of 10 and 8 give the range 10 to 7.
        if (piece.firstPage < 2 || piece.lastPage < piece.firstPage
            || piece.lastPage > lastTextPage) {
            *error = QStringLiteral("piece %1 (%2) has no valid page range: %3 to %4")
                         .arg(piece.number)
                         .arg(piece.file)
                         .arg(piece.firstPage)
                         .arg(piece.lastPage);
            return std::nullopt;
        }
        if (k == 0 && piece.firstPage != 2) {
            *error = QStringLiteral("the first piece must start on page 2, after the contents");
            return std::nullopt;
        }
        QString pieceText;
        if (!readUtf8(dir.filePath(piece.file), &pieceText, error))
            return std::nullopt;
        if (!parsePiece(pieceText, &piece, error))
            return std::nullopt;
    }
    return book;
}

} // namespace pagerender
