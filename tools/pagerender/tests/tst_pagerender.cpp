// SPDX-License-Identifier: MIT
// The page renderer: line breaking, piece syntax, page flow, contents, the rustle and the manifest.
#include "bookfonts.h"
#include "booksource.h"
#include "bookstyle.h"
#include "linebreaker.h"
#include "moviewriter.h"
#include "pagecomposer.h"
#include "rustlesound.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtEndian>
#include <QtTest>

using namespace pagerender;

// Checks the renderer from source text to output data: broken lines, piece syntax, page layout,
// the contents page, the sound and the manifest. Qt Test calls initTestCase first, which loads the
// fonts that text measuring relies on, and then runs the other slots; a slot with a matching _data
// partner runs once for every row. The tests of flowing text build a source string, turn it into a
// Piece through piece() and read the composed PageSpec list or the error text. The class has no
// data members, so apart from the loaded fonts no test depends on another.
class TestPageRender : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the tests, and a failure here skips them all.
    void initTestCase();
    void lineBreaking_data();
    void lineBreaking();
    void pieceSyntaxErrors_data();
    void pieceSyntaxErrors();
    void pieceFlowsOverItsPages();
    void overflowIsAnError();
    void unknownFigureIsAnError();
    void figureThatDoesNotFitMovesOn();
    void contentsRects();
    void rustleSound();
    void manifestShape();

private:
    // A plain private function and not a slot, so Qt Test does not take it for a test.
    static Piece piece(const QString &source, int first, int last);
};

void TestPageRender::initTestCase()
{
    QString error;
    QVERIFY2(BookFonts::load(&error), qPrintable(error));
}

// Parses source into a piece that is to fill pages first to last. The page range comes from the
// caller and not from the source. A parse error only prints a warning and the piece is returned as
// it stands, so a broken source shows up as a failure in the test that uses it.
Piece TestPageRender::piece(const QString &source, int first, int last)
{
    Piece p;
    p.number = 3;
    p.file = QStringLiteral("test.txt");
    p.firstPage = first;
    p.lastPage = last;
    QString error;
    if (!BookSource::parsePiece(source, &p, &error))
        qWarning("%s", qPrintable(error));
    return p;
}

void TestPageRender::lineBreaking_data()
{
    QTest::addColumn<QString>("text");
    // 24 characters then a closing mark: the mark may not open the next line.
    QTest::newRow("comma after a full line")
        << QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四，五六七八九十。");
    // Twenty-two characters and then 「三四 take 25 places, so the closing quote and the full stop
    // both come up just after a full line.
    QTest::newRow("closing quote and full stop")
        << QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二「三四」。五六七八九十");
    // Here 24 characters come first, so the opening quote would take the 25th place and end the
    // line.
    QTest::newRow("opening quote at a line end")
        << QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四「五六」七八九十");
    QTest::newRow("ellipsis across the break")
        << QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三……四五六七八九十");
    // Latin letters and digits are not one em wide, so the break cannot be found by counting
    // characters.
    QTest::newRow("latin run") << QStringLiteral(
        "望遠鏡的口徑是7×50，一二三四五六七八九十一二三M42四五六七八九十一二三四五六七八九十");
    // Twenty-six characters and a full stop would leave one character alone on the last line.
    QTest::newRow("lone last character")
        << QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六。");
    QTest::newRow("long mixed paragraph") << QStringLiteral(
        "光一秒走三十萬公里，一年走約9.46兆公里。「比鄰星」在4.24光年外；天狼星8.6光年，"
        "織女一25光年……這些數字，都來自視差的量測。");
}

void TestPageRender::lineBreaking()
{
    QFETCH(QString, text);
    // The rows are written for this measure of 25 ems, in which 25 full-width characters make a
    // line. Another width would move the breaks away from the marks that the rows are meant to
    // test.
    const qreal width = 25 * style::bodySize;
    const LineBreaker breaker(BookFonts::serif(style::bodySize), width);
    const QList<TextLine> lines = breaker.breakParagraph(text, 0);
    // At least two lines are needed below: the first must not also be the last, because its right
    // edge is checked as that of a justified line.
    QVERIFY(lines.size() >= 2);
    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TextLine &line = lines.at(i);
        QVERIFY(!line.glyphs.isEmpty());
        QVERIFY2(
            !LineBreaker::mayNotStartLine(line.glyphs.front().text),
            qPrintable(
                QStringLiteral("line %1 starts with %2").arg(i).arg(line.glyphs.front().text)));
        QVERIFY2(
            !LineBreaker::mayNotEndLine(line.glyphs.back().text),
            qPrintable(QStringLiteral("line %1 ends with %2").arg(i).arg(line.glyphs.back().text)));
        // The slack of 0.01 allows for rounding when many glyph widths are added up.
        QVERIFY(line.naturalWidth <= width + 0.01);
        QCOMPARE(line.lastOfParagraph, i == lines.size() - 1);
        for (const LineGlyph &glyph : line.glyphs)
            joined += glyph.text;
    }
    // No paragraph ends on a single character.
    int letters = 0;
    // Marks that may not start a line are left out of the count. In the row with 26 characters, a
    // plain break after 25 would leave one character and the full stop, which counts as 1 and
    // fails.
    for (const LineGlyph &glyph : lines.back().glyphs)
        letters += LineBreaker::mayNotStartLine(glyph.text) ? 0 : 1;
    QVERIFY2(letters >= 2, "the last line holds a lone character");
    // Justified lines end flush with the measure.
    const QFontMetricsF fm = BookFonts::metrics(BookFonts::serif(style::bodySize));
    // Only the first line is measured. Its last glyph has a left edge x, so its width must be
    // added to reach the right edge of the line.
    const LineGlyph &end = lines.front().glyphs.back();
    // A single character is taken as a full em; longer text is measured with the font.
    const qreal endWidth = end.text.size() == 1 ? style::bodySize : fm.horizontalAdvance(end.text);
    QVERIFY(qAbs(end.x + endWidth - width) < 0.6);
    // Joining the glyphs again shows that breaking neither lost, repeated nor reordered a
    // character.
    QCOMPARE(joined, QString(text).remove(QLatin1Char(' ')));
}

void TestPageRender::pieceSyntaxErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    // The source has text, so the missing title is the only thing left to complain about.
    QTest::newRow("no title") << QStringLiteral("一段文字。\n") << QStringLiteral("no @title");
    // The caption stands where the height should be; a complete line reads like "@figure
    // moonphases 300 月相".
    QTest::newRow("figure without height")
        << QStringLiteral("@title 標題\n@figure moon 說明\n") << QStringLiteral("@figure");
    QTest::newRow("unknown marker")
        << QStringLiteral("@title 標題\n@picture moon\n") << QStringLiteral("unknown marker");
    // A line starting with % does not count as text, so this piece has a title and nothing else.
    QTest::newRow("no text") << QStringLiteral("@title 標題\n% only a comment\n")
                             << QStringLiteral("no text");
}

// Each source must be refused, and the message must contain the given fragment. Matching a
// fragment leaves the rest of the wording free to change.
void TestPageRender::pieceSyntaxErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    Piece p;
    p.file = QStringLiteral("bad.txt");
    QString error;
    QVERIFY(!BookSource::parsePiece(source, &p, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

// Lays 22 paragraphs over pages 6 to 8 and checks numbering, running heads and the frame. The
// opening page has no running head, page 7 is odd and carries the piece's title, and page 8 is
// even and carries the book's.
void TestPageRender::pieceFlowsOverItsPages()
{
    QString source = QStringLiteral("@title 流動\n");
    for (int i = 0; i < 22; ++i)
        source += QStringLiteral(
            "一段關於星空的文字，長度剛好足以排成兩行以上，好讓內容越過一頁。\n\n");
    const Piece p = piece(source, 6, 8);
    const PageComposer composer(QStringLiteral("星河札記"), {});
    QList<PageSpec> pages;
    QString error;
    QVERIFY2(composer.composePiece(p, &pages, &error), qPrintable(error));
    QCOMPARE(pages.size(), 3);
    // The index is the page number in the book, so it starts at the piece's first page and not at
    // 0.
    QCOMPARE(pages.at(0).index, 6);
    QVERIFY(pages.at(0).opening);
    QVERIFY(pages.at(0).runningHead.isEmpty());
    QCOMPARE(pages.at(1).runningHead, QStringLiteral("流動")); // odd page: the piece's title
    QCOMPARE(pages.at(2).runningHead, QStringLiteral("星河札記"));
    for (const PageSpec &page : pages) {
        for (const PlacedLine &line : page.lines) {
            QVERIFY(line.baseline.y() <= style::frameBottom);
            QVERIFY(line.baseline.y() >= style::frameTop);
        }
    }
    // Lines of the opening page start below the title block.
    QVERIFY(pages.at(0).lines.front().baseline.y() > style::frameTop + style::titleBlockHeight);
}

// Gives 40 paragraphs a single page. Composing must fail with the page range in the message.
void TestPageRender::overflowIsAnError()
{
    QString source = QStringLiteral("@title 太長\n");
    for (int i = 0; i < 40; ++i)
        source += QStringLiteral(
            "一段關於星空的文字，長度剛好足以排成兩行以上，好讓內容越過一頁。\n\n");
    const Piece p = piece(source, 10, 10);
    const PageComposer composer(QStringLiteral("星河札記"), {});
    QList<PageSpec> pages;
    QString error;
    QVERIFY(!composer.composePiece(p, &pages, &error));
    QVERIFY2(error.contains(QStringLiteral("overflows pages 10-10")), qPrintable(error));
    // On failure the caller's list stays empty, without the pages that did fit.
    QVERIFY(pages.isEmpty());
}

// The ids of the known figures are handed to the composer and not to the parser, so an unknown id
// can only be found while composing.
void TestPageRender::unknownFigureIsAnError()
{
    const Piece p = piece(QStringLiteral("@title 圖\n文字。\n@figure nosuch 100 說明\n"), 4, 5);
    const PageComposer composer(QStringLiteral("星河札記"), {QStringLiteral("moonphases")});
    QList<PageSpec> pages;
    QString error;
    QVERIFY(!composer.composePiece(p, &pages, &error));
    QVERIFY2(error.contains(QStringLiteral("nosuch")), qPrintable(error));
}

void TestPageRender::figureThatDoesNotFitMovesOn()
{
    // Enough text to fill most of the first page, then a tall figure, then more text.
    QString source = QStringLiteral("@title 圖文\n");
    for (int i = 0; i < 6; ++i)
        source += QStringLiteral(
            "一段關於星空的文字，長度剛好足以排成兩行以上，好讓內容越過一頁。\n\n");
    // The figure asks for a height of 300, more than the six paragraphs leave free on page 4. The
    // paragraph after it is short enough to go in that gap.
    source
        += QStringLiteral("@figure moonphases 300 月相\n\n後面的文字，仍然留在第一頁的空白裡。\n");
    const Piece p = piece(source, 4, 5);
    const PageComposer composer(QStringLiteral("星河札記"), {QStringLiteral("moonphases")});
    QList<PageSpec> pages;
    QString error;
    QVERIFY2(composer.composePiece(p, &pages, &error), qPrintable(error));
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages.at(0).figures.isEmpty());
    QCOMPARE(pages.at(1).figures.size(), 1);
    // The moved figure opens its page, 4 units below the top of the frame.
    QCOMPARE(pages.at(1).figures.front().rect.top(), style::frameTop + 4);
    // The text after the figure filled the first page instead of waiting for it.
    QCOMPARE(pages.at(1).lines.size(), 0);
}

// Lists 22 pieces that start on pages 2, 4 and so on up to 44, then checks that the entries'
// rectangles stay on the page, clear of the page number, at least 13 units high and in order
// without overlapping.
void TestPageRender::contentsRects()
{
    BookInfo book;
    for (int k = 0; k < 22; ++k) {
        Piece p;
        p.number = k + 1;
        p.title = QStringLiteral("第%1篇的標題").arg(k + 1);
        p.firstPage = 2 + 2 * k;
        book.pieces.append(p);
    }
    const PageComposer composer(QStringLiteral("星河札記"), {});
    PageSpec page;
    QString error;
    QVERIFY2(composer.composeContents(book, &page, &error), qPrintable(error));
    QCOMPARE(page.contents.size(), 22);
    const QRectF pageRect(QPointF(0, 0), style::pageSize);
    for (qsizetype k = 0; k < page.contents.size(); ++k) {
        const ContentsEntry &entry = page.contents.at(k);
        QCOMPARE(entry.page, 2 + 2 * int(k));
        QVERIFY(pageRect.contains(entry.rect));
        QVERIFY(entry.rect.bottom() <= style::pageSize.height() - style::pageNumberStrip);
        QVERIFY(entry.rect.height() >= 13);
        if (k > 0)
            QVERIFY(entry.rect.top() >= page.contents.at(k - 1).rect.bottom() - 0.01);
    }

    Piece longTitle;
    longTitle.number = 1;
    // Forty characters are too wide for one entry, and that must be reported as an error.
    longTitle.title = QString(40, QChar(0x661f));
    longTitle.firstPage = 2;
    BookInfo tooLong;
    tooLong.pieces.append(longTitle);
    QVERIFY(!composer.composeContents(tooLong, &page, &error));
    QVERIFY(error.contains(QStringLiteral("too long")));
}

void TestPageRender::rustleSound()
{
    const QList<qint16> samples = RustleSound::samples();
    // 0.35 * 22050 is 7717.5, so either 7717 or 7718 samples pass.
    QVERIFY(qAbs(samples.size() - 0.35 * 22050) <= 1); // 0.35 s at 22050 Hz
    const QByteArray wav = RustleSound::wav(samples);
    // A header of 44 bytes, then two bytes for each sample. Checking the size first also makes
    // sure that the fixed offsets read below exist.
    QCOMPARE(wav.size(), 44 + 2 * samples.size());
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    const auto u16 = [&](int at) {
        return qFromLittleEndian<quint16>(wav.constData() + at);
    };
    const auto u32 = [&](int at) {
        return qFromLittleEndian<quint32>(wav.constData() + at);
    };
    // The RIFF size leaves out the first eight bytes, which are the tag and the size field itself.
    // With 7717 samples the data is 15478 bytes long and the field holds 15470.
    QCOMPARE(u32(4), quint32(wav.size() - 8));
    QCOMPARE(u16(20), quint16(1)); // PCM
    QCOMPARE(u16(22), quint16(1)); // mono
    QCOMPARE(u32(24), quint32(22050));
    QCOMPARE(u16(34), quint16(16));
    QCOMPARE(u32(40), quint32(2 * samples.size()));
    int peak = 0;
    for (qint16 s : samples)
        peak = std::max(peak, std::abs(int(s)));
    QVERIFY(peak > 16000);
    // The sound must end close to silence, since a sudden stop from a loud sample is heard as a
    // click.
    QVERIFY(std::abs(int(samples.back())) < 200);
    // The rustle dies away: the last tenth is much quieter than the first half.
    double early = 0;
    double late = 0;
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        early += std::abs(samples.at(i));
    // Multiplying before dividing keeps the integer arithmetic exact enough: for 7717 samples the
    // last tenth starts at 6945.
    for (qsizetype i = samples.size() * 9 / 10; i < samples.size(); ++i)
        late += std::abs(samples.at(i));
    // The sums cover different numbers of samples, so each is divided by its own count before the
    // averages are compared.
    QVERIFY(late / (samples.size() / 10) < 0.3 * early / (samples.size() / 2));
}

void TestPageRender::manifestShape()
{
    MovieInfo info;
    info.bookId = QStringLiteral("B19980712007");
    info.title = QStringLiteral("星河札記");
    info.pageCount = 50;
    ContentsEntry entry;
    entry.page = 2;
    entry.title = QStringLiteral("夜空為什麼是黑的");
    // 38.04 and 16.86 have more decimals than the manifest keeps; they must come out as 38.0 and
    // 16.9.
    entry.rect = QRectF(38.04, 122.0, 307.0, 16.86);
    info.contents.append(entry);
    const QJsonObject m = MovieWriter::manifest(info);
    QCOMPARE(m.value(QStringLiteral("kind")).toString(), QStringLiteral("book"));
    QCOMPARE(m.value(QStringLiteral("version")).toInt(), 1);
    const QJsonObject stage = m.value(QStringLiteral("stage")).toObject();
    QCOMPARE(stage.value(QStringLiteral("width")).toInt(), 800);
    QCOMPARE(stage.value(QStringLiteral("frameRate")).toInt(), 8);
    QCOMPARE(stage.value(QStringLiteral("background")).toString(),
             QStringLiteral("stage/background.jpg"));
    const QJsonObject book = m.value(QStringLiteral("book")).toObject();
    QCOMPARE(book.value(QStringLiteral("id")).toString(), info.bookId);
    QCOMPARE(book.value(QStringLiteral("pageCount")).toInt(), 50);
    const QJsonArray pages = book.value(QStringLiteral("pages")).toArray();
    QCOMPARE(pages.size(), 50);
    // Picture names count from zero, so the last of 50 pages is page49.
    QCOMPARE(pages.at(49).toString(), QStringLiteral("pages/page49.png"));
    QCOMPARE(book.value(QStringLiteral("chapters")).toArray(), QJsonArray {0});
    QCOMPARE(book.value(QStringLiteral("imageScale")).toInt(), 3);
    const QJsonArray rect = book.value(QStringLiteral("contents"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("rect"))
                                .toArray();
    QCOMPARE(rect, (QJsonArray {38.0, 122.0, 307.0, 16.9}));
    // 50 pages, 2 covers, the stage, the sound and three copies of each picture.
    const QStringList assets = MovieWriter::assets(info);
    // 50 + 2 + 1 + 1 makes 54, and three copies of each of the three pictures add 9.
    QCOMPARE(assets.size(), 63);
    // Each copy is packed, and at least as large as the picture drawn at its scale.
    const QJsonObject copies = m.value(QStringLiteral("smallerCopies")).toObject();
    // QJsonObject returns its keys sorted, so this list must be in alphabetical order.
    QCOMPARE(copies.keys(),
             (QStringList {QStringLiteral("covers/bottom_page.jpg"),
                           QStringLiteral("covers/top_page.jpg"),
                           QStringLiteral("stage/background.jpg")}));
    // The copies are listed from the smallest scale to the largest, and the loop pairs them with
    // these by index.
    const QList<double> scales {1.2, 1.8, 2.4};
    for (auto it = copies.begin(); it != copies.end(); ++it) {
        const QSizeF units
            = it.key().startsWith(QLatin1String("stage/")) ? QSizeF(800, 600) : QSizeF(396, 552);
        const QJsonArray list = it.value().toArray();
        QCOMPARE(list.size(), scales.size());
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject copy = list.at(i).toObject();
            QVERIFY(assets.contains(copy.value(QStringLiteral("file")).toString()));
            const double width = copy.value(QStringLiteral("width")).toDouble();
            const double height = copy.value(QStringLiteral("height")).toDouble();
            // Together the two bounds mean rounding up to a whole pixel. A cover at 1.2 needs 396
            // * 1.2 = 475.2, so only 476 passes. The 1e-9 absorbs floating-point error when the
            // product is already whole.
            QVERIFY2(width >= units.width() * scales.at(i) - 1e-9
                         && width < units.width() * scales.at(i) + 1,
                     qPrintable(it.key()));
            QVERIFY2(height >= units.height() * scales.at(i) - 1e-9
                         && height < units.height() * scales.at(i) + 1,
                     qPrintable(it.key()));
        }
    }
    // An exact product gains no extra pixel: 800 * 1.2 is 960.
    QCOMPARE(copies.value(QStringLiteral("stage/background.jpg"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("width")),
             960);
}

// Supplies main() with the application object that fonts need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPageRender)
#include "tst_pagerender.moc"
