// SPDX-License-Identifier: MIT
// The print labels: pages, chapters and the open spread on sheets, and the book put back after.
#include "booktest.h"

#include "book/pagebox.h"
#include "movie/printjob.h"
#include "movie/textclip.h"

#include <QPrinter>
#include <QProcess>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using book::AllBook;
using testing::BookHarness;

namespace {

// What one sheet showed: the frame of all_book and its page labels as
// printed ("-" for a hidden one).
struct SheetRecord
{
    int frame;
    QString left, right;
};

// A PDF print job that also notes what each sheet shows while it is painted.
class RecordingJob : public movie::PagedPrintJob
{
public:
    // The accept flag plays the part of the print dialog's answer, so no dialog opens. The book
    // and the log are held by reference and must outlive the job.
    RecordingJob(QPrinter &printer, bool accept, BookHarness &book, QList<SheetRecord> &log)
        : PagedPrintJob(printer, [accept] { return accept; })
        , m_book(book)
        , m_log(log)
    { }
    // The labels are read before the base class gets the sheet, so the log tells what the book
    // showed when the sheet was handed over.
    bool addPage(const Sheet &sheet) override
    {
        AllBook *allBook = m_book.root()->allBook();
        m_log << SheetRecord {allBook->currentFrame(), label(allBook, "leftPageNumber"),
                              label(allBook, "rightPageNumber")};
        return PagedPrintJob::addPage(sheet);
    }

private:
    // A missing label and a hidden one both read as "-". A visible label must hold a text clip
    // named "page", as the cast below does not check it.
    static QString label(AllBook *book, const char *name)
    {
        const movie::Clip *clip = book->child(QString::fromLatin1(name));
        if (!clip || !clip->isVisible())
            return QStringLiteral("-");
        return static_cast<const movie::TextClip *>(clip->child(QStringLiteral("page")))->text();
    }
    BookHarness &m_book;
    QList<SheetRecord> &m_log;
};

// Waits up to a minute for the program to end. A program that does not start, runs too long or
// exits with an error yields "<name failed>", text that the callers' parsing finds no result in.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives -1 when pdfinfo fails or prints no page count, which equals no expected number of sheets.
// The multiline option lets ^ match the "Pages:" line in the middle of the output.
int pdfPages(const QString &file)
{
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const auto m = pages.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Sheets count from 1. With -singlefile pdftoppm adds no page number to the name, so the picture
// is found at the prefix plus ".png". If the program fails, the returned image is null.
QImage pdfSheet(const QString &file, int sheet, int dpi)
{
    const QString prefix = file + QStringLiteral(".sheet");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         QString::number(sheet), QStringLiteral("-l"), QString::number(sheet),
         QStringLiteral("-singlefile"), file, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The fixture's pages are plain colours whose red is five times the page
// (green 200, blue 120). Counts the pixels of each page on a sheet, allowing
// for the PDF's image compression.
QMap<int, int> pagesOn(const QImage &image)
{
    // Only every second pixel is looked at in both directions, so a count is about a quarter of
    // the area that the page covers.
    QMap<int, int> count;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // Adding 2 before dividing rounds the red to the nearest multiple of five: page 30 is
            // drawn with red 150, and 148 to 152 all give 30. White paper is left out because its
            // green is 55 away from 200.
            if (std::abs(c.green() - 200) <= 6 && std::abs(c.blue() - 120) <= 6)
                ++count[(c.red() + 2) / 5];
        }
    }
    return count;
}

// The mean x of a page's pixels on a sheet.
double meanX(const QImage &image, int page)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.green() - 200) <= 6 && std::abs(c.blue() - 120) <= 6
                && (c.red() + 2) / 5 == page) {
                sum += x;
                ++n;
            }
        }
    }
    // Without a pixel of the page the result is -1, which would pass for a place on the left. A
    // caller has to establish first that the page is on the sheet.
    return n ? sum / n : -1;
}

} // namespace

// Each test sets the variables that a print label reads, calls the label through print(), and then
// checks the recorded sheets, the error commands or the PDF itself. The book and its folder are
// made anew by init(), while the count of jobs runs on.
class TestBookPrinter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void pageListsPrintTheirSpreads_data();
    void pageListsPrintTheirSpreads();
    void chapters_data();
    void chapters();
    void currentPrintsTheSpreadOfThePageBox_data();
    void currentPrintsTheSpreadOfThePageBox();
    void pageOneHidesTheLeftLabel();
    void aSheetShowsItsSpreadAtPrinterResolution_data();
    void aSheetShowsItsSpreadAtPrinterResolution();
    void sheetsCarryNoTabsNoteButtonsOrRegionLines();
    void coverSheetShowsBothCovers();
    void thePlayerStandsStillWhileThePrintDialogIsUp();
    void theBookIsRestoredAfterEveryLabel_data();
    void theBookIsRestoredAfterEveryLabel();

private:
    // Prints through a PDF file; returns the sheets as the job saw them.
    QList<SheetRecord> print(const QString &label, bool accept = true, int dpi = 72)
    {
        // The factory below captures this log by reference and stays installed after the return.
        // Another label may therefore be called only once a new factory is set, as each call of
        // print() does.
        QList<SheetRecord> log;
        // A new name for every print, so a test that looks for the file cannot find one left by an
        // earlier job.
        m_pdf = m_dir->filePath(QStringLiteral("out%1.pdf").arg(++m_jobs));
        m_book->player.setPrintJobFactory([&, accept, dpi] {
            // Kept in a member because the job takes the printer by reference and goes on using it
            // after the factory has returned.
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(m_pdf);
            m_printer->setResolution(dpi);
            m_printer->setPageSize(QPageSize(QPageSize::A4));
            m_printer->setPageOrientation(QPageLayout::Landscape);
            return std::make_unique<RecordingJob>(*m_printer, accept, *m_book, log);
        });
        // Cleared just before the label runs, so errors() reports this print and nothing from the
        // setup.
        m_book->commands.clear();
        // The log is returned right after this call, so the label must have handed over its last
        // sheet by the time it comes back.
        m_book->call(label);
        return log;
    }
    static QList<int> framesOf(const QList<SheetRecord> &sheets)
    {
        QList<int> frames;
        for (const SheetRecord &s : sheets)
            frames << s.frame;
        return frames;
    }
    // Cuts the ten characters of "showError " off the front: "showError x Is Incorrect" gives "x
    // Is Incorrect". Other commands are passed over.
    QStringList errors() const
    {
        QStringList out;
        for (const QString &c : m_book->commands) {
            if (c.startsWith(QLatin1String("showError ")))
                out << c.mid(10);
        }
        return out;
    }
    void openBook()
    {
        m_book->root()->allBook()->openFrontCover();
        m_book->settle();
    }
    AllBook *book() { return m_book->root()->allBook(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BookHarness> m_book;
    std::unique_ptr<QPrinter> m_printer;
    QString m_pdf;
    int m_jobs = 0;
};

// A skip here skips the whole class, since hardly anything could be checked without reading the
// PDF back.
void TestBookPrinter::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("poppler-utils (pdfinfo, pdftoppm) are needed to read the printed files");
}

// Runs before every data row as well as every plain test, so bookmarks, notes and turns of one row
// do not reach the next. Test mode is switched on before the book is made, to keep it off the
// user's own standard paths.
void TestBookPrinter::init()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_book = std::make_unique<BookHarness>(m_dir->filePath(QStringLiteral("stores")));
    QVERIFY(m_book->loaded);
}

void TestBookPrinter::pageListsPrintTheirSpreads_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QStringList>("errors");

    const QStringList none;
    // Page p lies on frame p / 2 + 2, rounded down: 3 is on frame 3, 6 on frame 5 and 10 on frame
    // 7. The range prints frames 3 to 5, and the spaces do not matter.
    QTest::newRow("range and page, spaced")
        << " 3 -  6 , 10 " << false << QList<int> {3, 4, 5, 7} << none;
    // Pages 4 and 5 share frame 4, so the second item adds no sheet.
    QTest::newRow("one spread once") << "5, 4" << false << QList<int> {4} << none;
    // A range that runs backward prints nothing and is not reported either.
    QTest::newRow("backward range") << "7-3" << false << QList<int> {} << none;
    QTest::newRow("not a number") << "x" << false << QList<int> {}
                                  << QStringList {u"x Is Incorrect"_s};
    // With both ends bad the error names the whole range, its spaces removed. With only the first
    // end bad, as in the next row, it names that end alone.
    QTest::newRow("range of two non-numbers")
        << u"x - y"_s << false << QList<int> {} << QStringList {u"x-y Is Incorrect"_s};
    QTest::newRow("range from a non-number")
        << u"x-4"_s << false << QList<int> {} << QStringList {u"x Is Incorrect"_s};
    // A bad second end is not an error: the range shrinks to the spread of its first page.
    QTest::newRow("range to a non-number") << "4-y" << false << QList<int> {4} << none;
    QTest::newRow("a failed item does not stop the list")
        << u"q, 12"_s << false << QList<int> {8} << QStringList {u"q Is Incorrect"_s};
    // The cover sheet is frame 1 and comes last, whatever the list holds.
    QTest::newRow("cover after the spreads") << "3" << true << QList<int> {3, 1} << none;
    QTest::newRow("cover also when every item failed")
        << u"a,b-c"_s << true << QList<int> {1}
        << QStringList {u"a Is Incorrect"_s, u"b-c Is Incorrect"_s};
    // The pages run from 0 to 49, although the labels count only to 48. These two lie on the first
    // spread, frame 2, and the last, frame 26.
    QTest::newRow("first and last page") << "0, 49" << false << QList<int> {2, 26} << none;
    QTest::newRow("page past the book")
        << u"50, 2"_s << false << QList<int> {3} << QStringList {u"50 Is Incorrect"_s};
    // The end past the book spoils the whole range: not even the spread of page 40 is printed.
    QTest::newRow("range past the book")
        << u"40-1000"_s << false << QList<int> {} << QStringList {u"1000 Is Incorrect"_s};
    // The leading hyphen leaves an empty first number, so the error has nothing in front of " Is
    // Incorrect".
    QTest::newRow("range before the book")
        << u"-2-3"_s << false << QList<int> {} << QStringList {u" Is Incorrect"_s};
}

void TestBookPrinter::pageListsPrintTheirSpreads()
{
    QFETCH(QString, list);
    QFETCH(bool, cover);
    QFETCH(QList<int>, frames);
    QFETCH(QStringList, errors);
    m_book->set(QStringLiteral("pagePrint"), list);
    m_book->set(QStringLiteral("coverPrint"), cover ? QStringLiteral("1") : QStringLiteral("0"));
    const QList<SheetRecord> sheets = print(QStringLiteral("printPages"));
    QCOMPARE(framesOf(sheets), frames);
    // The fetched column hides the method of the same name, so the method needs this-> to be
    // reached.
    QCOMPARE(this->errors(), errors);
    // With no sheet to print, the file must not come into being at all; an empty PDF would be a
    // failure too.
    if (frames.isEmpty())
        QVERIFY(!QFile::exists(m_pdf));
    else
        QCOMPARE(pdfPages(m_pdf), frames.size());
}

void TestBookPrinter::chapters_data()
{
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QStringList>("errors");
    // The chapter covers the book from frame 2 to frame 26, which makes 25 sheets, or 26 with the
    // cover.
    QTest::newRow("the one chapter") << "0" << false << 25 << QStringList();
    QTest::newRow("with its cover") << "0" << true << 26 << QStringList();
    // The message has two spaces because no chapter name stands between them.
    QTest::newRow("no such chapter")
        << u"1"_s << false << 0 << QStringList {u"Chapter  Is Incorrect"_s};
    // The one sheet is the cover, which is printed even though the chapter was refused.
    QTest::newRow("not a number, with cover")
        << u"first"_s << true << 1 << QStringList {u"Chapter  Is Incorrect"_s};
}

void TestBookPrinter::chapters()
{
    QFETCH(QString, chapter);
    QFETCH(bool, cover);
    QFETCH(int, sheets);
    QFETCH(QStringList, errors);
    m_book->set(QStringLiteral("chapterPrint"), chapter);
    // Off is an empty string here and "0" in the other tests; both must leave the cover out.
    m_book->set(QStringLiteral("coverPrint"), cover ? QStringLiteral("1") : QString());
    const QList<int> frames = framesOf(print(QStringLiteral("printChapter")));
    QCOMPARE(frames.size(), sheets);
    QCOMPARE(this->errors(), errors);
    if (sheets >= 25) {
        // Frame 2 is expected at index 0 and frame 26 at index 24. The size compared above keeps
        // these lookups inside the list.
        for (int f = AllBook::firstSpread; f <= AllBook::lastSpread; ++f)
            QCOMPARE(frames.at(f - 2), f);
    }
    if (cover)
        QCOMPARE(frames.last(), 1);
    if (sheets)
        QCOMPARE(pdfPages(m_pdf), sheets);
}

void TestBookPrinter::currentPrintsTheSpreadOfThePageBox_data()
{
    QTest::addColumn<int>("openOn");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QString>("right");
    // A closed book prints the spread next to its cover: the front gives frame 2 with pages 0 and
    // 1, the back gives frame 26, whose right page 49 has its label hidden.
    QTest::newRow("closed front cover") << 1 << false << false << QList<int> {2} << "1/48";
    QTest::newRow("a spread") << 9 << false << false << QList<int> {9} << "15/48";
    QTest::newRow("a spread and the cover") << 9 << false << true << QList<int> {9, 1} << "15/48";
    QTest::newRow("closed back cover") << 27 << false << false << QList<int> {26} << "-";
    // The single view shows the right page of the spread it was entered on,
    // then moves on to page 20.
    QTest::newRow("single view") << 9 << true << false << QList<int> {12} << "21/48";
}

void TestBookPrinter::currentPrintsTheSpreadOfThePageBox()
{
    QFETCH(int, openOn);
    QFETCH(bool, single);
    QFETCH(bool, cover);
    QFETCH(QList<int>, frames);
    QFETCH(QString, right);
    if (openOn > 1) {
        openBook();
        // The back cover, frame 27, is not a spread to turn to. The book is taken to frame 26 and
        // closed from there by the next step.
        m_book->turnTo(std::min(openOn, int(AllBook::lastSpread)));
    }
    if (openOn == AllBook::frameCount) {
        book()->closeToBackCover();
        m_book->settle();
    }
    if (single) {
        m_book->call(QStringLiteral("singleRight"));
        // The page selected in the single view must decide: page 20 prints frame 12, not frame 9
        // where the view was entered.
        m_book->root()->setPageSelected(20);
        m_book->player.step(1);
    }
    m_book->set(QStringLiteral("coverPrint"), cover ? QStringLiteral("1") : QStringLiteral("0"));
    const QList<SheetRecord> sheets = print(QStringLiteral("printCurrent"));
    QCOMPARE(framesOf(sheets), frames);
    QCOMPARE(sheets.first().right, right);
    QVERIFY(errors().isEmpty());
    QCOMPARE(pdfPages(m_pdf), frames.size());
}

void TestBookPrinter::pageOneHidesTheLeftLabel()
{
    // The three pages lie on frames 2, 26 and 12. Page 0 on the left and page 49 on the right go
    // without a label, while the spread in the middle shows both.
    m_book->set(QStringLiteral("pagePrint"), QStringLiteral("1,48,20"));
    const QList<SheetRecord> sheets = print(QStringLiteral("printPages"));
    QCOMPARE(sheets.size(), 3);
    QCOMPARE(sheets[0].left, QStringLiteral("-"));
    QCOMPARE(sheets[0].right, QStringLiteral("1/48"));
    QCOMPARE(sheets[1].left, QStringLiteral("48/48"));
    QCOMPARE(sheets[1].right, QStringLiteral("-"));
    QCOMPARE(sheets[2].left, QStringLiteral("20/48"));
    QCOMPARE(sheets[2].right, QStringLiteral("21/48"));
}

void TestBookPrinter::aSheetShowsItsSpreadAtPrinterResolution_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("boardWidth");
    // The board of the book is about 11.3 inches wide on the sheet.
    QTest::newRow("150 dpi") << 150 << 1695;
    // 11.3 inches at 300 dpi are 3390 pixels. The 1200 dpi row expects the same width, as the
    // picture is not made finer than 300 dpi.
    QTest::newRow("300 dpi") << 300 << 3390;
    QTest::newRow("1200 dpi, drawn at 300") << 1200 << 3390;
}

void TestBookPrinter::aSheetShowsItsSpreadAtPrinterResolution()
{
    QFETCH(int, dpi);
    QFETCH(int, boardWidth);
    m_book->set(QStringLiteral("pagePrint"), QStringLiteral("31"));
    print(QStringLiteral("printPages"), true, dpi);
    QCOMPARE(pdfPages(m_pdf), 1);
    const QImage sheet = pdfSheet(m_pdf, 1, 50);
    QVERIFY(!sheet.isNull());
    const QMap<int, int> pages = pagesOn(sheet);
    // Pages 30 and 31 fill most of the sheet, 30 on the left; no other page shows.
    QCOMPARE(pages.keys(), (QList<int> {30, 31}));
    // Dividing by 4 turns the sheet's area into samples, as pagesOn() looks at one pixel in four;
    // dividing by 5 then asks for a fifth of the sheet. At 50 dpi an A4 sheet is about 585 by 413
    // pixels, so page 30 needs some 12,000 samples.
    QVERIFY(pages[30] > sheet.width() * sheet.height() / 4 / 5);
    QVERIFY(meanX(sheet, 30) < sheet.width() / 2.0);
    QVERIFY(meanX(sheet, 31) > sheet.width() / 2.0);
    // The sheet was painted for the printer: the board went in as a picture
    // of the printer's resolution, not as a screen bitmap of 800 pixels.
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_pdf})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int widest = 0;
    // The list opens with two header lines, and the fourth column is the width. If pdfimages
    // fails, its one line of text is skipped as well and the widest stays 0, which fails the
    // check.
    for (const QString &line : images.mid(2))
        widest = std::max(widest, line.simplified().split(QLatin1Char(' ')).value(3).toInt());
    QVERIFY2(std::abs(widest - boardWidth) < 40, qPrintable(QString::number(widest)));
}

void TestBookPrinter::sheetsCarryNoTabsNoteButtonsOrRegionLines()
{
    m_book->set(QStringLiteral("pagePrint"), QStringLiteral("8"));
    openBook();
    print(QStringLiteral("printPages"));
    const QImage plain = pdfSheet(m_pdf, 1, 100);

    // Page 8 is on frame 6, so one bookmark lies behind the spread and one ahead, and the notes
    // belong to its two pages.
    m_book->addBookmark(QStringLiteral("3"), QStringLiteral("behind"));
    m_book->addBookmark(QStringLiteral("20"), QStringLiteral("ahead"));
    m_book->addNote(QStringLiteral("8"), QStringLiteral("a note"));
    m_book->addNote(QStringLiteral("9"), QStringLiteral("another"));
    m_book->turnTo(AllBook::frameOfPage(8));
    if (!book()->regionLinesVisible())
        m_book->call(QStringLiteral("regionLine"));
    QVERIFY(book()->regionLinesVisible());
    // Makes sure that the aids really are on screen; otherwise the two sheets would match without
    // proving that printing hides them.
    QVERIFY(book()->child(QStringLiteral("lnoteButton"))->isVisible());
    print(QStringLiteral("printPages"));
    const QImage aided = pdfSheet(m_pdf, 1, 100);
    // Two null images compare equal, so a failed conversion has to be caught before the
    // comparison.
    QVERIFY(!plain.isNull());
    QCOMPARE(aided, plain);
}

void TestBookPrinter::coverSheetShowsBothCovers()
{
    // The list names no page and fails, which leaves the cover as the only sheet.
    m_book->set(QStringLiteral("pagePrint"), QStringLiteral("nothing"));
    m_book->set(QStringLiteral("coverPrint"), QStringLiteral("1"));
    print(QStringLiteral("printPages"));
    QCOMPARE(pdfPages(m_pdf), 1);
    const QImage sheet = pdfSheet(m_pdf, 1, 50);
    QVERIFY(pagesOn(sheet).isEmpty());
    // Both halves of the sheet hold cover art, not bare paper.
    for (int x : {sheet.width() / 4, sheet.width() * 3 / 4})
        QVERIFY(sheet.pixelColor(x, sheet.height() / 2) != QColor(Qt::white));
}

void TestBookPrinter::thePlayerStandsStillWhileThePrintDialogIsUp()
{
    openBook();
    m_book->addBookmark(QStringLiteral("30"), QStringLiteral("ahead"));
    movie::Clock &clock = m_book->player.clock();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir->filePath(QStringLiteral("still.pdf")));
    // Starts as true so that the test also fails if the dialog callback is never called.
    bool ranDuringDialog = true;
    m_book->player.setPrintJobFactory([&] {
        return std::make_unique<movie::PagedPrintJob>(printer, [&] {
            // Frames would run the frame scripts waiting behind the label
            // and put aids back while the sheets are still to come.
            ranDuringDialog = clock.isRunning();
            return true;
        });
    });
    // The clock has to run beforehand, or finding it stopped during the dialog would say nothing.
    clock.start();
    m_book->call(QStringLiteral("printCurrent"));
    QVERIFY(!ranDuringDialog);
    QVERIFY(clock.isRunning());
    clock.stop();
}

void TestBookPrinter::theBookIsRestoredAfterEveryLabel_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("accept");
    for (const char *state : {"front cover", "first spread", "spread with aids", "last spread",
                              "back cover", "single view"}) {
        for (const char *label : {"printCurrent", "printPages", "printChapter"}) {
            for (bool accept : {true, false}) {
                QTest::addRow("%s, %s, %s", state, label, accept ? "printed" : "cancelled")
                    << state << label << accept;
            }
        }
    }
}

void TestBookPrinter::theBookIsRestoredAfterEveryLabel()
{
    QFETCH(QString, state);
    QFETCH(QString, label);
    QFETCH(bool, accept);
    // Pages 16 and 17 share frame 10, with a bookmark on either side of it and a note on both
    // pages. The note on page 1 gives the first spread an aid too.
    m_book->addBookmark(QStringLiteral("4"), QStringLiteral("behind"));
    m_book->addBookmark(QStringLiteral("30"), QStringLiteral("ahead"));
    m_book->addNote(QStringLiteral("16"), QStringLiteral("left"));
    m_book->addNote(QStringLiteral("17"), QStringLiteral("right"));
    m_book->addNote(QStringLiteral("1"), QStringLiteral("contents"));
    if (state != QLatin1String("front cover"))
        openBook();
    if (state == QLatin1String("spread with aids")) {
        m_book->turnTo(AllBook::frameOfPage(16));
        m_book->call(QStringLiteral("regionLine"));
    } else if (state == QLatin1String("last spread")) {
        m_book->turnTo(AllBook::lastSpread);
    } else if (state == QLatin1String("back cover")) {
        m_book->turnTo(AllBook::lastSpread);
        book()->closeToBackCover();
        m_book->settle();
    } else if (state == QLatin1String("single view")) {
        m_book->turnTo(AllBook::frameOfPage(16));
        m_book->call(QStringLiteral("singleRight"));
        m_book->settle();
    }
    m_book->player.step(1);
    // Taken before the print variables are set, so that the comparisons below cover the whole
    // course of the print.
    const QImage before = m_book->player.renderImage(QSize(400, 300));
    const int frame = book()->currentFrame();
    const QString display = m_book->get(QStringLiteral("/utility/jump_number.display"));

    // Sets the variables of all three labels, whichever one runs. For printPages this list means
    // frames 2, 3, 4 and 18, followed by the cover.
    m_book->set(QStringLiteral("pagePrint"), QStringLiteral("1-5, 33"));
    m_book->set(QStringLiteral("chapterPrint"), QStringLiteral("0"));
    m_book->set(QStringLiteral("coverPrint"), QStringLiteral("1"));
    const QList<SheetRecord> sheets = print(label, accept);
    // A cancelled dialog must leave neither a sheet nor a file, yet the book has to pass the same
    // checks as after a print.
    QCOMPARE(sheets.isEmpty(), !accept);
    QCOMPARE(QFile::exists(m_pdf), accept);

    QCOMPARE(book()->currentFrame(), frame);
    QCOMPARE(book()->xscale(), 100.0);
    QCOMPARE(m_book->get(QStringLiteral("printer")), QStringLiteral("false"));
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), display);
    QCOMPARE(m_book->player.renderImage(QSize(400, 300)), before);
    // One more frame lets waiting frame scripts run. A book that only looked restored until then
    // would show a difference here.
    m_book->player.step(1);
    QCOMPARE(m_book->player.renderImage(QSize(400, 300)), before);
}

QTEST_MAIN(TestBookPrinter)
#include "tst_bookprinter.moc"
