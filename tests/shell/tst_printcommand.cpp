// SPDX-License-Identifier: MIT
// The print menu item: its shortcut, a choice printed, the print dialog and the preview.
#include "book/bookmovie.h"
#include "bridge/shockwaveflash.h"
#include "common/modal.h"
#include "movie/sound.h"
#include "shell/printcommand.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

using shell::PrintCommand;
using shell::PrintDialog;

namespace {

// Given to the player before the movie is set, so that no test plays the book's sounds.
class SilentSound : public movie::SoundOutput
{
public:
    void play(const QString &, int) override { }
    void setVolume(int) override { }
};

// Has pdfinfo describe the file and takes the number from its "Pages:" line, so "Pages: 5" gives
// 5. Without such a line, as when the file is missing or the tool does not start, the result is
// -1, which matches no expected count.
int pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished();
    // The line is not the first of the output, so ^ has to match at the start of each line.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const auto m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Waits for a modal window of one kind (another may be up already).
template<class Window>
void whenModalOf(std::function<void(Window *)> answer)
{
    // Call this before the code that opens the window, since a modal window holds up its caller
    // until it is closed. The timer keeps running in the window's own event loop and deletes
    // itself when done.
    auto *timer = new QTimer;
    // The count is shared because the lambda outlives this function.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
        // A modal window of another kind gives null here, so the wait goes on until the right one
        // is on top.
        auto *w = qobject_cast<Window *>(QApplication::activeModalWidget());
        // With a tick every 5 ms, 400 tries come to about two seconds. If no such window is active
        // by then, the answer is not called.
        if ((w && w->isVisible()) || ++*tries > 400) {
            // Stopped before the answer runs: the answer may open another modal window, and its
            // event loop would otherwise let this timer fire again.
            timer->stop();
            timer->deleteLater();
            if (w)
                answer(w);
        }
    });
    timer->start(5);
}

} // namespace

class TestPrintCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theMenuItemAndItsShortcut();
    void aChoicePrintsItsSheets_data();
    void aChoicePrintsItsSheets();
    void theDialogLeadsToThePrintDialog();
    void previewShowsTheSheets();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window and deleted with it, so it must not be deleted by itself.
    bridge::ShockwaveFlash *m_movie = nullptr;
    PrintCommand *m_print = nullptr;
    QString m_pdf;
    // Counts the calls to askPrinter, which shows whether printing got as far as choosing a
    // printer.
    int m_asked = 0;
};

void TestPrintCommand::initTestCase()
{
    // A skip here skips every test of the class, since the page counts cannot be read without the
    // tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils (pdfinfo) is needed to read the printed files");
    book::registerBookRuntime();
}

void TestPrintCommand::init()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_window = std::make_unique<QWidget>();
    m_movie = new bridge::ShockwaveFlash(m_window.get());
    // The clock, sound and store directory are set before setMovie(), so they hold from the
    // movie's first frame.
    m_movie->setClockRunning(false);
    m_movie->player().setSoundOutput(std::make_unique<SilentSound>());
    m_movie->player().setStoreDirectory(m_dir->filePath(QStringLiteral("stores")));
    m_movie->setMovie(QStringLiteral(BOOK_MOVIE));
    m_print = new PrintCommand(*m_movie, m_window.get());
    m_pdf = m_dir->filePath(QStringLiteral("book.pdf"));
    m_asked = 0;
    // The system print dialog, answered: a PDF file, or a cancel.
    m_print->askPrinter = [this](QPrinter &printer, QWidget *) {
        ++m_asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
        // 72 dots to the inch is one dot to a PDF point; the tests count sheets, so detail does
        // not matter.
        printer.setResolution(72);
        return !property("cancel").toBool();
    };
    // Reset for each test, as the property stays on the test object after a row that cancels.
    setProperty("cancel", false);
}

void TestPrintCommand::cleanup()
{
    // The window goes first, taking the movie with it, before the next init() replaces the
    // directory that holds its stores.
    m_window.reset();
}

void TestPrintCommand::theMenuItemAndItsShortcut()
{
    QAction *action = m_print->action();
    QCOMPARE(action->text(), QStringLiteral("列印…"));
    QCOMPARE(action->shortcut(), QKeySequence(QKeySequence::Print));
    // The action has to belong to the window for its shortcut to work there.
    QVERIFY(m_window->actions().contains(action));
}

void TestPrintCommand::aChoicePrintsItsSheets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QString>("box");
    QTest::newRow("open spread") << int(PrintDialog::Kind::Current) << "" << false << false << 1
                                 << "";
    // The five pages take four sheets, because 4 and 5 face each other and share one. The cover
    // makes five.
    QTest::newRow("pages and cover")
        << int(PrintDialog::Kind::Pages) << "3-6, 10" << true << false << 5 << "";
    QTest::newRow("chapter") << int(PrintDialog::Kind::Chapter) << "" << false << false << 25 << "";
    // A cancel must leave no file at all, even with the cover chosen.
    QTest::newRow("cancelled") << int(PrintDialog::Kind::Chapter) << "" << true << true << 0 << "";
    // The two bad items are named in one box, each on its own line, and page 4 is still printed.
    QTest::newRow("bad items are listed")
        << int(PrintDialog::Kind::Pages) << "x, 4, 99" << false << false << 1
        << "下列項目無法列印：\nx Is Incorrect\n99 Is Incorrect";
}

void TestPrintCommand::aChoicePrintsItsSheets()
{
    QFETCH(int, kind);
    QFETCH(QString, pages);
    QFETCH(bool, cover);
    QFETCH(bool, cancel);
    QFETCH(int, sheets);
    QFETCH(QString, box);
    setProperty("cancel", cancel);
    testing::SeenBox seen;
    // Arranged before printing, and just for rows that expect a box, because the box is modal and
    // would hold up printChoice().
    if (!box.isEmpty())
        testing::answerBox(&seen, QMessageBox::Ok);
    PrintDialog::Choice choice;
    choice.kind = PrintDialog::Kind(kind);
    choice.pages = pages;
    choice.cover = cover;
    m_print->printChoice(choice);
    // The printer is asked for once in every row, including the cancelled one and the one with bad
    // items.
    QCOMPARE(m_asked, 1);
    QCOMPARE(QFile::exists(m_pdf), sheets > 0);
    if (sheets > 0)
        QCOMPARE(pdfPages(m_pdf), sheets);
    QCOMPARE(seen.seen, !box.isEmpty());
    QCOMPARE(seen.text, box);
    // The book has no printer of its own once done.
    QVERIFY(!m_movie->player().newPrintJob());
}

void TestPrintCommand::theDialogLeadsToThePrintDialog()
{
    // Set up before print(), which does not return until the dialog has been answered.
    whenModalOf<PrintDialog>([](PrintDialog *dialog) {
        auto *list = dialog->findChild<QLineEdit *>(QStringLiteral("Text1"));
        QTest::keyClicks(list, QStringLiteral("3-6, 10"));
        // Typing a list of pages must select the matching option without a click on it.
        QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("Option2"))->isChecked());
        dialog->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
        dialog->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    m_print->print();
    QCOMPARE(m_asked, 1);
    QCOMPARE(pdfPages(m_pdf), 5);

    // The dialog remembers the last choice; cancelling it prints nothing.
    QFile::remove(m_pdf);
    QString shown;
    whenModalOf<PrintDialog>([&shown](PrintDialog *dialog) {
        shown = dialog->findChild<QLineEdit *>(QStringLiteral("Text1"))->text();
        dialog->findChild<QPushButton *>(QStringLiteral("Command3"))->click();
    });
    m_print->print();
    QCOMPARE(shown, QStringLiteral("3-6, 10"));
    // Still 1 from the first round: the cancelled dialog did not lead on to the printer.
    QCOMPARE(m_asked, 1);
    QVERIFY(!QFile::exists(m_pdf));
}

void TestPrintCommand::previewShowsTheSheets()
{
    // Stays at -1 if the preview never opens, so that case cannot pass for an empty preview.
    int previewed = -1;
    whenModalOf<PrintDialog>([&previewed](PrintDialog *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("Text1")),
                         QStringLiteral("3-6, 10"));
        // This second wait is set up before the click on Command2, because the preview opens on
        // top of the dialog and holds up that click.
        whenModalOf<QPrintPreviewDialog>([&previewed, dialog](QPrintPreviewDialog *preview) {
            previewed = preview->findChild<QPrintPreviewWidget *>()->pageCount();
            // The preview is closed before the dialog beneath it, so both give back control and
            // print() can return.
            preview->reject();
            dialog->reject();
        });
        dialog->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    });
    m_print->print();
    // The same list as above without the cover, so four sheets and not five.
    QCOMPARE(previewed, 4);
    // Previewing asks for no printer and writes nothing.
    QCOMPARE(m_asked, 0);
    QVERIFY(!QFile::exists(m_pdf));
}

QTEST_MAIN(TestPrintCommand)
#include "tst_printcommand.moc"
