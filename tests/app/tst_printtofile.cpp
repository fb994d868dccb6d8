// SPDX-License-Identifier: MIT
// The executable printing to a PDF file from the command line: usage errors, sheets, failures.
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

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
        int code = -1;
        QStringList errors;
    };
    Result ebook(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EBOOK), args);
        Result r;
        if (!p.waitForFinished(120000))
            return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        for (const QString &line :
             QString::fromLocal8Bit(p.readAllStandardError()).split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1String(" Is Incorrect")))
                r.errors << line;
        }
        return r;
    }
    static int pdfPages(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        p.waitForFinished();
        static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                              QRegularExpression::MultilineOption);
        const auto m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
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
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils (pdfinfo, pdftoppm) are needed to read the printed files");
}

void TestPrintToFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_pdf = m_dir->filePath(QStringLiteral("book.pdf"));
}

void TestPrintToFile::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing to print") << QStringList {"--print-to", "F"};
    QTest::newRow("two kinds") << QStringList {"--print-to", "F", "--current", "--pages", "3"};
    QTest::newRow("no file") << QStringList {"--pages", "3", "--print-to"};
    QTest::newRow("pages without a list") << QStringList {"--print-to", "F", "--pages"};
    QTest::newRow("unknown option") << QStringList {"--print-to", "F", "--pages", "3", "--colour"};
    QTest::newRow("stray argument") << QStringList {"--print-to", "F", "--chapter", "0", "more"};
}

void TestPrintToFile::usageErrors()
{
    QFETCH(QStringList, args);
    args.replaceInStrings(QStringLiteral("F"), m_pdf);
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
    QTest::newRow("range and page") << QStringList {"--pages", "3-6, 10"} << 0 << 4 << none;
    QTest::newRow("one spread once") << QStringList {"--pages=5, 4"} << 0 << 1 << none;
    QTest::newRow("nothing to print") << QStringList {"--pages", "7-3"} << 1 << 0 << none;
    QTest::newRow("a bad item and the cover")
        << QStringList {"--pages", "x, 3", "--cover"} << 0 << 2 << QStringList {"x Is Incorrect"};
    QTest::newRow("past the book")
        << QStringList {"--pages", "60"} << 1 << 0 << QStringList {"60 Is Incorrect"};
    QTest::newRow("the chapter") << QStringList {"--chapter", "0"} << 0 << 25 << none;
    QTest::newRow("no such chapter, with cover") << QStringList {"--chapter", "3", "--cover"} << 0
                                                 << 1 << QStringList {"Chapter  Is Incorrect"};
    QTest::newRow("current") << QStringList {"--current"} << 0 << 1 << none;
}

void TestPrintToFile::printsTheSheets()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(int, sheets);
    QFETCH(QStringList, errors);
    const Result r = ebook(QStringList {"--print-to", m_pdf} + args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.errors, errors);
    QCOMPARE(QFile::exists(m_pdf), sheets > 0);
    if (sheets > 0)
        QCOMPARE(pdfPages(m_pdf), sheets);
}

void TestPrintToFile::currentIsTheFirstSpread()
{
    QCOMPARE(ebook({"--print-to", m_pdf, "--current"}).code, 0);
    const QString first = m_dir->filePath(QStringLiteral("first.pdf"));
    QCOMPARE(ebook({"--print-to", first, "--pages", "1"}).code, 0);
    const QImage current = sheet(m_pdf);
    QVERIFY(!current.isNull());
    QCOMPARE(current, sheet(first));
    const QString later = m_dir->filePath(QStringLiteral("later.pdf"));
    QCOMPARE(ebook({"--print-to", later, "--pages", "2"}).code, 0);
    QVERIFY(current != sheet(later));
}

void TestPrintToFile::anUnwritableFileFails()
{
    const QString file = m_dir->filePath(QStringLiteral("no/such/folder/book.pdf"));
    QCOMPARE(ebook({"--print-to", file, "--pages", "3"}).code, 1);
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestPrintToFile)
#include "tst_printtofile.moc"
