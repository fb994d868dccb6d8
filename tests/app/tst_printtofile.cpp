// SPDX-License-Identifier: MIT
// The executable printing to a PDF file from the command line: usage errors, sheets, failures.
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The real program printing to a PDF file from the command line, with no
// display at all.
class TestPrintToFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void usageErrors_data();
    void usageErrors();
    void printsTheSheets_data();
    void printsTheSheets();
    void currentIsTheFirstSpread();
    void anUnwritableFileFails();

private:
    struct Result
    {
        // Stays -1 when the run gives no usable exit code, so it cannot match the 0, 1 or 2 the
        // tests expect.
        int code = -1;
        QStringList errors;
    };
    // Runs the built program and waits for it. Besides the exit code it returns the standard error
    // lines that name a wrong item.
    Result ebook(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child must not find a display through what it inherits, nor a platform plugin chosen
        // for the test run itself.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EBOOK), args);
        Result r;
        // Two minutes at most. A program that could not be started ends up here too, with code
        // still -1 and no errors.
        if (!p.waitForFinished(120000))
            return r;
        // exitCode() means nothing after a crash, so a crash is mapped to -1.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        for (const QString &line :
             QString::fromLocal8Bit(p.readAllStandardError()).split(QLatin1Char('\n'))) {
            // Other output on standard error, such as library warnings, is dropped, because the
            // tests compare the list exactly.
            if (line.endsWith(QLatin1String(" Is Incorrect")))
                r.errors << line;
        }
        return r;
    }
    // Gives -1 when pdfinfo fails or prints no page count, which no expected count equals.
    static int pdfPages(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        p.waitForFinished();
        // "Pages:" is not on the first line of the output, so ^ has to match at the start of any
        // line.
        static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                              QRegularExpression::MultilineOption);
        const auto m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Renders the first page at 40 dpi. With -singlefile the tool adds only ".png" to the given
    // name, so book.pdf becomes book.pdf.png. A failed run gives a null image.
    static QImage sheet(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                 QStringLiteral("-singlefile"), file, file});
        p.waitForFinished();
        return QImage(file + QStringLiteral(".png"));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pdf;
};

void TestPrintToFile::initTestCase()
{
    // A skip here skips the whole class.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils (pdfinfo, pdftoppm) are needed to read the printed files");
}

void TestPrintToFile::init()
{
    // Runs before each data row as well. Replacing the pointer deletes the previous folder with
    // its files, so a PDF found later was written by the current row.
    m_dir = std::make_unique<QTemporaryDir>();
    m_pdf = m_dir->filePath(QStringLiteral("book.pdf"));
}

void TestPrintToFile::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing to print") << QStringList {u"--print-to"_s, u"F"_s};
    QTest::newRow("two kinds") << QStringList {u"--print-to"_s, u"F"_s, u"--current"_s,
                                               u"--pages"_s, u"3"_s};
    QTest::newRow("no file") << QStringList {u"--pages"_s, u"3"_s, u"--print-to"_s};
    QTest::newRow("pages without a list") << QStringList {u"--print-to"_s, u"F"_s, u"--pages"_s};
    QTest::newRow("unknown option")
        << QStringList {u"--print-to"_s, u"F"_s, u"--pages"_s, u"3"_s, u"--colour"_s};
    QTest::newRow("stray argument")
        << QStringList {u"--print-to"_s, u"F"_s, u"--chapter"_s, u"0"_s, u"more"_s};
}

void TestPrintToFile::usageErrors()
{
    QFETCH(QStringList, args);
    // "F" stands for the output path, which init() sets only after the rows are built. The
    // replacement works inside strings too, so no option in the rows may contain a capital F.
    args.replaceInStrings(QStringLiteral("F"), m_pdf);
    // Code 2 is for a wrong command line; a print that fails or has nothing to print gives 1.
    QCOMPARE(ebook(args).code, 2);
    QVERIFY(!QFile::exists(m_pdf));
}

void TestPrintToFile::printsTheSheets_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QStringList>("errors");
    const QStringList none;
    // A sheet holds an even page and the odd one after it: 3, 4-5, 6 and 10 fall on four sheets.
    QTest::newRow("range and page") << QStringList {u"--pages"_s, u"3-6, 10"_s} << 0 << 4 << none;
    // Pages 4 and 5 share a sheet, which is printed once.
    QTest::newRow("one spread once") << QStringList {u"--pages=5, 4"_s} << 0 << 1 << none;
    // A backward range selects nothing and is not reported as incorrect.
    QTest::newRow("nothing to print") << QStringList {u"--pages"_s, u"7-3"_s} << 1 << 0 << none;
    // The bad item is reported and the rest still printed: the cover and the sheet with page 3.
    QTest::newRow("a bad item and the cover") << QStringList {u"--pages"_s, u"x, 3"_s, u"--cover"_s}
                                              << 0 << 2 << QStringList {u"x Is Incorrect"_s};
    QTest::newRow("past the book")
        << QStringList {u"--pages"_s, u"60"_s} << 1 << 0 << QStringList {u"60 Is Incorrect"_s};
    QTest::newRow("the chapter") << QStringList {u"--chapter"_s, u"0"_s} << 0 << 25 << none;
    QTest::newRow("no such chapter, with cover")
        << QStringList {u"--chapter"_s, u"3"_s, u"--cover"_s} << 0 << 1
        << QStringList {u"Chapter  Is Incorrect"_s};
    QTest::newRow("current") << QStringList {u"--current"_s} << 0 << 1 << none;
}

void TestPrintToFile::printsTheSheets()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(int, sheets);
    QFETCH(QStringList, errors);
    const Result r = ebook(QStringList {u"--print-to"_s, m_pdf} + args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.errors, errors);
    // With nothing to print, not even an empty file may be left behind.
    QCOMPARE(QFile::exists(m_pdf), sheets > 0);
    if (sheets > 0)
        QCOMPARE(pdfPages(m_pdf), sheets);
}

void TestPrintToFile::currentIsTheFirstSpread()
{
    QCOMPARE(ebook({u"--print-to"_s, m_pdf, u"--current"_s}).code, 0);
    const QString first = m_dir->filePath(QStringLiteral("first.pdf"));
    QCOMPARE(ebook({u"--print-to"_s, first, u"--pages"_s, u"1"_s}).code, 0);
    const QImage current = sheet(m_pdf);
    // Two failed renderings would be equal null images, so this must hold before the comparison
    // counts.
    QVERIFY(!current.isNull());
    QCOMPARE(current, sheet(first));
    const QString later = m_dir->filePath(QStringLiteral("later.pdf"));
    QCOMPARE(ebook({u"--print-to"_s, later, u"--pages"_s, u"2"_s}).code, 0);
    // Shows that the comparison can tell two sheets apart.
    QVERIFY(current != sheet(later));
}

void TestPrintToFile::anUnwritableFileFails()
{
    const QString file = m_dir->filePath(QStringLiteral("no/such/folder/book.pdf"));
    // Page 3 is a valid choice, so the code 1 comes from the file and not from the arguments.
    QCOMPARE(ebook({u"--print-to"_s, file, u"--pages"_s, u"3"_s}).code, 1);
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestPrintToFile)
#include "tst_printtofile.moc"
