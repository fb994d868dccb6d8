// SPDX-License-Identifier: MIT
// Highlights: checked commands, the file's shape, unreadable files, failed writes, the menu item.
#include "book/allbook.h"
#include "book/bookmovie.h"
#include "book/pageclip.h"
#include "bridge/moviecommanddispatcher.h"
#include "bridge/shockwaveflash.h"
#include "common/modal.h"
#include "movie/keycodes.h"
#include "movie/sound.h"
#include "platform/registry.h"
#include "shell/form1.h"
#include "shell/highlights.h"
#include "shell/markerlinefile.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using shell::Form1;
using shell::MarkerLineFile;

namespace {

// Both overrides discard their arguments, so the movie can ask for sounds while a test steps it
// without an audio device being involved.
class SilentSound : public movie::SoundOutput
{
public:
    void play(const QString &, int) override { }
    void setVolume(int) override { }
};

// Nothing follows the declaration, not even a line break, so a test builds the text of a whole
// file by appending the elements straight to it.
const QString headerXml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The optional is dereferenced without a check, so the text must be a command that parseCommand
// accepts. Refused input belongs in the data-driven test, which looks at the optional itself.
MarkerLineFile::Command command(const char *text)
{
    return *MarkerLineFile::parseCommand(QString::fromLatin1(text));
}

} // namespace

// Some tests work on MarkerLineFile alone and others run the whole program through start(). Both
// kinds use m_stores, so what the program writes can be read back through filePath() and
// fileText().
class TestHighlights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsAreCheckedBeforeTheyAreKept_data();
    void commandsAreCheckedBeforeTheyAreKept();
    void theFileHasTheMoviesShapeWithNoWhiteSpace();
    void anUnreadableFileIsMovedAsideNotOverwritten_data();
    void anUnreadableFileIsMovedAsideNotOverwritten();

    void aHighlightSurvivesTurnsAndRestartsUntilErased();
    void theMenuItemAndCtrlMSwitchTheMode();
    void aWriteThatFailsIsToldAndNotKept();
    void reportsBeforeTheHandOverAreNotKept();

private:
    void start();
    void stop();
    // The cast is unchecked: level 0 has to hold the book already, so call this after start().
    book::BookMovie *book() { return static_cast<book::BookMovie *>(player().level(0)); }
    movie::Player &player() { return m_form->ShockwaveFlash1->player(); }
    // The clip is looked up on each call because turning pages builds page clips anew. Fetch it
    // again after turnTo() instead of holding the pointer. The result is null when the book has no
    // child of that name or the child is not a PageClip.
    book::PageClip *spreadPage(int page)
    {
        return dynamic_cast<book::PageClip *>(
            book()->allBook()->child(book::PageClip::nameOf(page)));
    }
    // With the clock stopped, the jump gets no frames to work itself out unless the player is
    // stepped here.
    void turnTo(int frame)
    {
        book()->allBook()->jumpTo(frame);
        player().step(12);
    }
    // The points are in the page's own coordinates and are mapped to the stage for the player. A
    // test can therefore drag from 104,233.5 to 260,233.5 and expect those same numbers in the
    // file, wherever the page lies on the stage. The first move brings the pointer to the start
    // before the button goes down.
    void drag(book::PageClip *page, QPointF from, QPointF to)
    {
        player().pointerMove(page->stageTransform().map(from));
        player().pointerPress(page->stageTransform().map(from));
        player().pointerMove(page->stageTransform().map(to));
        player().pointerRelease(page->stageTransform().map(to));
    }
    // The program under test writes to this same path because start() gives its player m_stores as
    // the store directory.
    QString filePath() const
    {
        return MarkerLineFile::pathFor(m_stores, QStringLiteral("B19980712007"));
    }
    // The marker text keeps a file that cannot be opened apart from one that is empty, and it
    // shows up in the output of a failed comparison.
    QByteArray fileText() const
    {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    // One directory serves the whole run and is removed with the test object; init() carves
    // separate names out of it for each test.
    QTemporaryDir m_dir;
    // Set in init() and left alone by stop(), so a second start() within one test finds the
    // highlights the first one saved.
    QString m_stores;
    // Null while the program is not running. player() and book() dereference it without a check.
    std::unique_ptr<Form1> m_form;
};

void TestHighlights::initTestCase()
{
    // Sends the standard locations to test directories, away from the settings and data of whoever
    // runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    book::registerBookRuntime();
}

void TestHighlights::init()
{
    // Each test function gets a hive file of its own, so settings left by one do not reach the
    // next. Rows of one function share it.
    platform::setRegistryHivePath(m_dir.filePath(
        QStringLiteral("hive-%1.txt").arg(QString::fromUtf8(QTest::currentTestFunction()))));
    qputenv("TEMP", (m_dir.path() + QLatin1Char('/')).toLocal8Bit());
    // The data tag is part of the name, so each row starts without a store directory. The row "a
    // line" gets a name ending in "-a_line", and a test without data ends in a bare dash. The
    // directory is named here but not created.
    m_stores
        = m_dir.filePath(QStringLiteral("stores-%1-%2")
                             .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                  QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_')));
}

void TestHighlights::cleanup()
{
    // Runs even when a failed check has returned early from the test, so a form left open does not
    // live on into the next one.
    stop();
}

// The program as the reader starts it, on the test book, its clock stepped by hand.
void TestHighlights::start()
{
    m_form = std::make_unique<Form1>();
    // The clock, sound and store directory are set before load(), so that no frame runs by itself,
    // no sound plays and no highlights are read from elsewhere once the movie begins.
    m_form->ShockwaveFlash1->setClockRunning(false);
    player().setSoundOutput(std::make_unique<SilentSound>());
    player().setStoreDirectory(m_stores);
    m_form->load();
    QCoreApplication::processEvents(); // the file is named after start-up
    player().advanceTime(100);
    player().keyPress(movie::keycode::Right);
    player().keyRelease(movie::keycode::Right);
    player().step(12);
}

void TestHighlights::stop()
{
    // Tests that never made a form, and the call from cleanup() after a test has already stopped,
    // end here.
    if (!m_form)
        return;
    // Closing must not delete the form as well, since deleteLater() below takes care of that.
    m_form->setAttribute(Qt::WA_DeleteOnClose, false);
    // release() empties m_form first, so the unique_ptr does not delete the form a second time.
    m_form.release()->deleteLater();
    // No event loop runs between stop() and the next start(), so the deferred deletion is carried
    // out here. Otherwise the old form would still exist beside the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestHighlights::commandsAreCheckedBeforeTheyAreKept_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("kept");
    // A command is a page clip's name and exactly four finite numbers, separated by commas. The
    // rows that are not kept each break one part of that: the count, the name or a number.
    QTest::newRow("a line") << "page12,104,233.5,260,233.5" << true;
    QTest::newRow("negative and exponent") << "page0,-1,2e1,3,4" << true;
    QTest::newRow("three numbers") << "page12,104,233.5,260" << false;
    QTest::newRow("six numbers") << "page12,1,2,3,4,5" << false;
    QTest::newRow("no page clip") << "line12,1,2,3,4" << false;
    // The name has to match as a whole; a good name at the end of a longer one is not enough.
    QTest::newRow("a path for a name") << "../page12,1,2,3,4" << false;
    QTest::newRow("markup in a number") << "page12,1,2,3,<a/>" << false;
    QTest::newRow("not a number") << "page12,NaN,2,3,4" << false;
    QTest::newRow("infinite") << "page12,1,Infinity,3,4" << false;
    QTest::newRow("empty") << "" << false;
}

void TestHighlights::commandsAreCheckedBeforeTheyAreKept()
{
    QFETCH(QString, args);
    QFETCH(bool, kept);
    const auto parsed = MarkerLineFile::parseCommand(args);
    QCOMPARE(parsed.has_value(), kept);
    if (kept) {
        // Fields are compared as text, so the parser has to keep a number as it was written. For
        // "page12,104,233.5,260,233.5" the page is "page12" and y2 is "233.5".
        QCOMPARE(parsed->page, args.section(QLatin1Char(','), 0, 0));
        QCOMPARE(parsed->line.y2, args.section(QLatin1Char(','), 4, 4));
    }
}

void TestHighlights::theFileHasTheMoviesShapeWithNoWhiteSpace()
{
    MarkerLineFile file(MarkerLineFile::pathFor(m_stores, QStringLiteral("B19980712007")));
    // Nothing exists at the path yet, and load() still succeeds: a missing file counts as no
    // highlights, not as an error. save() below has to create the directory too.
    QVERIFY(file.load());
    // Page 12 is added to twice with page 3 in between, to show that the second line joins the
    // existing entry.
    file.add(command("page12,104,233.5,260,233.5"));
    file.add(command("page3,5,6,1,6"));
    file.add(command("page12,10,20,30,20"));
    QVERIFY(file.save());
    // Pages come in the order they were first used and lines in the order they were added. The
    // first point of a command becomes Last_X and Last_Y, the second Current_X and Current_Y.
    const QByteArray expected = headerXml.toUtf8()
        + "<Paint_Data><Pages Name=\"page12\"><XYData><Last_X>104</Last_X><Last_Y>233.5</Last_Y>"
          "<Current_X>260</Current_X><Current_Y>233.5</Current_Y></XYData><XYData><Last_X>10</"
          "Last_X><Last_Y>20</Last_Y><Current_X>30</Current_X><Current_Y>20</Current_Y></XYData></"
          "Pages><Pages Name=\"page3\"><XYData><Last_X>5</Last_X><Last_Y>6</Last_Y><Current_X>1</"
          "Current_X><Current_Y>6</Current_Y></XYData></Pages></Paint_Data>";
    QCOMPARE(fileText(), expected);

    MarkerLineFile again(file.path());
    QVERIFY(again.load());
    QCOMPARE(again.lineCount(), 3);
    QCOMPARE(again.toXml(), expected);
    // Lines are told apart by their numbers, however written.
    QVERIFY(!again.remove(command("page3,5,6,1,7")));
    // The numbers are those of the line on page 3, but the page differs, so nothing may be
    // removed.
    QVERIFY(!again.remove(command("page12,5,6,1,6")));
    // 5.0 equals 5 and 06 equals 6, so this finds the line that was stored as 5,6,1,6.
    QVERIFY(again.remove(command("page3,5.0,6,1,06")));
    QVERIFY(again.remove(command("page12,104,233.5,260,233.5")));
    // Page 3 lost its one line and its entry went with it. Page 12 keeps its second line, the one
    // that starts at x 10.
    QCOMPARE(again.pages().size(), 1);
    QCOMPARE(again.pages().at(0).lines.size(), 1);
    QCOMPARE(again.pages().at(0).lines.at(0).x1, QStringLiteral("10"));
}

void TestHighlights::anUnreadableFileIsMovedAsideNotOverwritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("cut short") << QByteArray("<Paint_Data><Pages Name=\"page1\"><XYData>");
    QTest::newRow("not XML") << QByteArray("\xff\xfe garbage");
    // Well-formed XML is refused as well when its root is not Paint_Data.
    QTest::newRow("another root") << QByteArray("<Bookmarks/>");
}

void TestHighlights::anUnreadableFileIsMovedAsideNotOverwritten()
{
    QFETCH(QByteArray, content);
    QVERIFY(QDir().mkpath(m_stores));
    {
        // The inner scope closes the file, so the content is on disk before load() reads it.
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    MarkerLineFile file(filePath());
    QVERIFY(!file.load());
    QCOMPARE(file.lineCount(), 0);
    // The end of the name is matched by a wildcard, so the test does not depend on how the suffix
    // is formed. Exactly one such file must exist, holding the original bytes.
    const QStringList aside
        = QDir(m_stores).entryList({QStringLiteral("m_B19980712007.xml.unreadable-*")});
    QCOMPARE(aside.size(), 1);
    QFile kept(QDir(m_stores).filePath(aside.at(0)));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);
    // After a failed load the object is empty but still usable, and saving creates a new file at
    // the usual path.
    file.add(command("page1,1,2,3,2"));
    QVERIFY(file.save());
    QVERIFY(fileText().startsWith(headerXml.toUtf8() + "<Paint_Data>"));
}

void TestHighlights::aHighlightSurvivesTurnsAndRestartsUntilErased()
{
    start();
    turnTo(book::AllBook::frameOfPage(12));
    m_form->highlights()->action()->trigger();
    QCOMPARE(player().getVariable(QStringLiteral("paintPage")), QStringLiteral("true"));
    drag(spreadPage(12), {104, 233.5}, {260, 233.5});
    // The test asks for no save: the line must be in the file as soon as the button is released.
    QVERIFY(fileText().contains("<Pages Name=\"page12\"><XYData><Last_X>104</Last_X><Last_Y>233.5</"
                                "Last_Y><Current_X>260</Current_X><Current_Y>233.5</Current_Y>"));

    // Away and back: the page is built anew and draws the kept line.
    turnTo(book::AllBook::frameOfPage(20));
    turnTo(book::AllBook::frameOfPage(12));
    QCOMPARE(spreadPage(12)->lineCount(), 1);
    // And so does the single view.
    book()->callLabel(QStringLiteral("singleLeft"));
    player().drain();
    // The single view holds a page clip of its own under another parent, so spreadPage() would not
    // find it.
    auto *single = dynamic_cast<book::PageClip *>(
        book()->find(QStringLiteral("single/current_page/page12")));
    QVERIFY(single);
    QCOMPARE(single->lineCount(), 1);
    book()->callLabel(QStringLiteral("doublePage"));
    player().drain();

    // The new form shares nothing in memory with the old one; the line can come back only from the
    // file in m_stores.
    stop();
    start();
    turnTo(book::AllBook::frameOfPage(12));
    book::PageClip *page = spreadPage(12);
    QCOMPARE(page->lineCount(), 1);
    QVERIFY(page->child(QStringLiteral("line1")));

    // Erased with Ctrl held: gone from the page and the file, and after a restart.
    m_form->highlights()->action()->trigger();
    player().keyPress(movie::keycode::Control);
    // The point lies on the line: y is 233.5 and x is 180, between the ends at 104 and 260.
    const QPointF on = page->stageTransform().map(QPointF(180, 233.5));
    player().pointerPress(on);
    player().pointerRelease(on);
    player().keyRelease(movie::keycode::Control);
    QVERIFY(!page->child(QStringLiteral("line1")));
    // Erasing the last line drops the page's entry too, but the file stays, with an empty root.
    QCOMPARE(fileText(), headerXml.toUtf8() + "<Paint_Data/>");
    stop();
    start();
    turnTo(book::AllBook::frameOfPage(12));
    QCOMPARE(spreadPage(12)->lineCount(), 0);
}

void TestHighlights::theMenuItemAndCtrlMSwitchTheMode()
{
    start();
    // The last item of the application menu, after the book's own.
    const QList<QAction *> items = m_form->Tarquel->actions();
    // An empty menu gives null and a failed check below, since last() must not be called on an
    // empty list.
    QAction *item = items.isEmpty() ? nullptr : items.last();
    QVERIFY(item);
    QCOMPARE(item->objectName(), QStringLiteral("markerLine"));
    QCOMPARE(item->text(), QStringLiteral("螢光筆"));
    QVERIFY(item->isCheckable() && !item->isChecked());
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    m_form->show();
    // A shortcut is delivered to the active window, so the key presses have to wait until the form
    // is one.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

    QTest::keyClick(m_form->ShockwaveFlash1, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(player().getVariable(QStringLiteral("paintPage")), QStringLiteral("true"));
    QVERIFY(item->isChecked());
    QVERIFY(player().isPointerHidden());
    QCOMPARE(m_form->ShockwaveFlash1->cursor().shape(), Qt::BlankCursor);
    QTest::keyClick(m_form->ShockwaveFlash1, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(player().getVariable(QStringLiteral("paintPage")), QStringLiteral("false"));
    QVERIFY(!item->isChecked());
    QVERIFY(m_form->ShockwaveFlash1->cursor().shape() != Qt::BlankCursor);

    // The check follows the movie when the menu opens.
    book()->callLabel(QStringLiteral("paintLine"));
    // The label changed the mode without going through the action, so the check mark is out of
    // date until the menu is about to open.
    QVERIFY(!item->isChecked());
    // Emits the signal by name, which stands for opening the menu without putting a popup on the
    // screen.
    QMetaObject::invokeMethod(m_form->Tarquel, "aboutToShow");
    QVERIFY(item->isChecked());
}

void TestHighlights::aWriteThatFailsIsToldAndNotKept()
{
    // Something that is not a file stands where the file goes.
    QVERIFY(QDir().mkpath(filePath()));
    start();
    turnTo(book::AllBook::frameOfPage(12));
    m_form->highlights()->action()->trigger();
    testing::SeenBox box;
    // The answer is arranged before the drag, because the message box is modal and opens while the
    // drag is being handled.
    testing::answerBox(&box, QMessageBox::Ok);
    drag(spreadPage(12), {50, 100}, {150, 100});
    QVERIFY(box.seen);
    QVERIFY(box.text.contains(QStringLiteral("無法儲存")));
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The failed line is taken out of the list in memory as well, so a later save would not write
    // it.
    QCOMPARE(m_form->highlights()->file().lineCount(), 0);
    // The line drawn stays on the page until it is built again.
    QCOMPARE(spreadPage(12)->lineCount(), 1);
}

void TestHighlights::reportsBeforeTheHandOverAreNotKept()
{
    // The form is built without start(), so load() has not run and the command arrives before the
    // hand-over.
    m_form = std::make_unique<Form1>();
    m_form->dispatcher()->dispatch(QStringLiteral("savePoint"),
                                   QStringLiteral("page12,104,233.5,260,233.5"));
    QVERIFY(!QFile::exists(filePath()));
    QVERIFY(!m_form->highlights()->isHandedOver());
}

QTEST_MAIN(TestHighlights)
#include "tst_highlights.moc"
