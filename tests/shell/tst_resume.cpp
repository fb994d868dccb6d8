// SPDX-License-Identifier: MIT
// Reopening where the reader left off across restarts, and the help window's switch for it.
#include "book/allbook.h"
#include "book/bookmovie.h"
#include "bridge/shockwaveflash.h"
#include "common/modal.h"
#include "help/helpform.h"
#include "movie/keycodes.h"
#include "movie/localstore.h"
#include "movie/player.h"
#include "movie/sound.h"
#include "platform/registry.h"
#include "shell/form1.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using shell::Form1;

namespace {

// Takes the player's sound calls and drops them, so the pages turned in these tests play nothing
// through it.
class SilentSound : public movie::SoundOutput
{
public:
    void play(const QString &, int) override { }
    void setVolume(int) override { }
};

} // namespace

// The real book in the main window, closed and started again as a reader does.
class TestResume : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void aRestartOpensOntoTheSamePlace_data();
    void aRestartOpensOntoTheSamePlace();
    void aBadOrMissingFileGivesTheCover_data();
    void aBadOrMissingFileGivesTheCover();
    void closingWithoutOpeningKeepsThePlace();
    void theHelpWindowsSettingTurnsItOff();

private:
    // Stands for one run of the program: a new form, nothing carried over in memory, so a place
    // found after a second start() must have come from disk. The clock is stopped and the silent
    // output put in before load(), so no frame runs by itself and no sound goes out on the way.
    // From there on frames advance through step(), which keeps the compared frame numbers free of
    // machine speed.
    void start()
    {
        m_form = std::make_unique<Form1>();
        m_form->ShockwaveFlash1->setClockRunning(false);
        m_form->ShockwaveFlash1->player().setSoundOutput(std::make_unique<SilentSound>());
        m_form->load();
        m_form->show();
        step(4);
    }
    // Ends a run. The answer is lined up before close(), because the question comes up while
    // close() is still running, and seen.seen proves that it was really asked. Resetting m_form
    // destroys the window, so the next start() builds another.
    void closeAnsweringYes()
    {
        testing::SeenBox seen;
        testing::answerBox(&seen, QMessageBox::Yes);
        QVERIFY(m_form->close());
        QVERIFY(seen.seen);
        m_form.reset();
    }
    void step(int frames) { m_form->ShockwaveFlash1->player().step(frames); }
    // Gives the movie 30 frames after the press, so what the key set going can play out before the
    // next key or check.
    void key(int code)
    {
        m_form->ShockwaveFlash1->player().keyPress(code);
        step(30);
    }
    void call(const QString &label)
    {
        m_form->ShockwaveFlash1->TCallLabel(QStringLiteral("/"), label);
        step(4);
    }
    // The cast is not checked at run time: call this only while m_form is set and level 0 holds
    // the book's own movie.
    book::BookMovie *root()
    {
        return static_cast<book::BookMovie *>(m_form->ShockwaveFlash1->player().level(0));
    }
    // Frame 1 is the closed cover and each spread has one frame after it. In the rows below a
    // spread beginning at page p lies on frame (p + 3) / 2: page 5 on 4, page 9 on 6.
    int bookFrame() { return root()->allBook()->currentFrame(); }
    QString pageBox()
    {
        return m_form->ShockwaveFlash1->GetVariable(QStringLiteral("/utility/jump_number.display"));
    }
    QString placeFile()
    {
        return movie::LocalStore::defaultDirectory() + u"/r_B19980712007.json"_s;
    }
    // A file that cannot be opened gives an empty array, the same as a file without content.
    QByteArray placeBytes()
    {
        QFile f(placeFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lists AllEntries and not just files, so that a folder set aside is counted too.
    QStringList setAside()
    {
        return QDir(movie::LocalStore::defaultDirectory())
            .entryList({QStringLiteral("r_B19980712007.json.unreadable-*")}, QDir::AllEntries);
    }

    // Shared by the whole program run, which is why init() has to give each test a hive file name
    // of its own.
    QTemporaryDir m_dir;
    // Null between closeAnsweringYes() and the next start(); the helpers that reach into the form
    // must not be called then.
    std::unique_ptr<Form1> m_form;
};

void TestResume::initTestCase()
{
    // Moves Qt's standard writable locations to test ones. It has to come before init(), which
    // deletes the store's directory whole.
    QStandardPaths::setTestModeEnabled(true);
    book::registerBookRuntime();
}

void TestResume::cleanupTestCase()
{
    // The place kept here would turn the next test program's book.
    QDir(movie::LocalStore::defaultDirectory()).removeRecursively();
}

// Runs before every row, not just every function, so each begins with no kept place and an empty
// hive. The row "spread" gets hive-aRestartOpensOntoTheSamePlace-spread.txt; a test without rows
// has nothing after the last dash.
void TestResume::init()
{
    QDir(movie::LocalStore::defaultDirectory()).removeRecursively();
    platform::setRegistryHivePath(
        m_dir.filePath(QStringLiteral("hive-%1-%2.txt")
                           .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                QString::fromLatin1(QTest::currentDataTag()))));
    qputenv("TEMP", (m_dir.path() + QLatin1Char('/')).toLocal8Bit());
}

// Only a test that ended with its form still open has work here. Turning WA_DeleteOnClose off
// leaves deleteLater() as the one thing that deletes the form, and sending the deferred deletes at
// once keeps it from living on into the next test.
void TestResume::cleanup()
{
    if (m_form) {
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
        m_form.release()->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TestResume::aRestartOpensOntoTheSamePlace_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("rootFrame");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("zoom");

    // The first press opens the cover at page 1, then four turns pass 3, 5 and 7 to reach 9, on
    // frame 6.
    QTest::newRow("spread") << 4 << QStringList() << QByteArray(R"({"mode":"double","page":9})")
                            << "1" << 6 << "9" << 0;
    // Three turns reach the spread of page 7. The two zoom labels make zoom 2, which is stored in
    // single mode only.
    QTest::newRow("zoomed single page")
        << 3 << QStringList {u"singleRight"_s, u"singleZoomIn"_s, u"singleZoomIn"_s}
        << QByteArray(R"({"mode":"single","page":7,"zoom":2})") << "2" << 5 << "7" << 2;
    QTest::newRow("single page back in double-page mode")
        << 2 << QStringList {u"singleLeft"_s, u"doublePage"_s}
        << QByteArray(R"({"mode":"double","page":5})") << "1" << 4 << "5" << 0;
}

void TestResume::aRestartOpensOntoTheSamePlace()
{
    QFETCH(int, turns);
    QFETCH(QStringList, labels);
    QFETCH(QByteArray, stored);
    QFETCH(QString, rootFrame);
    QFETCH(int, frame);
    QFETCH(QString, box);
    QFETCH(int, zoom);

    start();
    // This press opens the cover and is not counted in turns.
    key(movie::keycode::Right);
    for (int i = 0; i < turns; ++i)
        key(movie::keycode::Right);
    for (const QString &label : labels)
        call(label);
    closeAnsweringYes();
    QCOMPARE(placeBytes().trimmed(), stored);

    start();
    // Still the closed front cover, as every start.
    QCOMPARE(bookFrame(), 1);
    QCOMPARE(m_form->ShockwaveFlash1->TGetProperty(QStringLiteral("/"), 4), QStringLiteral("1"));
    // The kept place shows only now: the press that would open the first spread goes to the stored
    // one instead.
    key(movie::keycode::Right);
    QCOMPARE(m_form->ShockwaveFlash1->TGetProperty(QStringLiteral("/"), 4), rootFrame);
    QCOMPARE(pageBox(), box);
    QCOMPARE(root()->zoomStep(), zoom);
    // A single page lies on the spread that double-page mode comes back to.
    if (rootFrame == QLatin1String("2"))
        call(QStringLiteral("doublePage"));
    QCOMPARE(bookFrame(), frame);
}

void TestResume::aBadOrMissingFileGivesTheCover_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file; "/": a folder in its place
    QTest::addColumn<bool>("aside");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n") << true;
    // Empty but not null, so a file of zero bytes is written; the null array in "missing" writes
    // none.
    QTest::newRow("empty") << QByteArray("") << true;
    QTest::newRow("cut short") << QByteArray(R"({"mode":"double","pa)") << true;
    QTest::newRow("an array") << QByteArray("[9]") << true;
    QTest::newRow("unknown mode") << QByteArray(R"({"mode":"triple","page":9})") << true;
    QTest::newRow("page as text") << QByteArray(R"({"mode":"double","page":"9"})") << true;
    QTest::newRow("fractional page") << QByteArray(R"({"mode":"double","page":9.5})") << true;
    QTest::newRow("single without zoom") << QByteArray(R"({"mode":"single","page":9})") << true;
    // Well formed, but no page of this book: the movie passes it over.
    QTest::newRow("page past the end") << QByteArray(R"({"mode":"double","page":99})") << false;
    QTest::newRow("zoom past the last step")
        << QByteArray(R"({"mode":"single","page":9,"zoom":7})") << false;
    QTest::newRow("a folder") << QByteArray("/") << true;
}

void TestResume::aBadOrMissingFileGivesTheCover()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, aside);
    QDir().mkpath(movie::LocalStore::defaultDirectory());
    // Tested first, since "/" is not null either and would otherwise be written as a file's
    // content.
    if (content == "/") {
        QVERIFY(QDir().mkpath(placeFile()));
    } else if (!content.isNull()) {
        QFile f(placeFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Has to be set before start(), where the warning comes. It also demands the warning: a row
    // whose message never appears fails.
    if (aside)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"unreadable.*kept as"_s));

    start();
    QCOMPARE(bookFrame(), 1);
    key(movie::keycode::Right);
    QCOMPARE(m_form->ShockwaveFlash1->TGetProperty(QStringLiteral("/"), 4), QStringLiteral("1"));
    QCOMPARE(bookFrame(), book::AllBook::firstSpread);
    QCOMPARE(pageBox(), QStringLiteral("1"));
    QCOMPARE(setAside().size(), aside ? 1 : 0);

    // The next close writes a good file again.
    key(movie::keycode::Right);
    // Two presses stand at page 3. In the folder row this also shows that the folder has been
    // moved out of the file's way.
    closeAnsweringYes();
    QCOMPARE(placeBytes().trimmed(), QByteArray(R"({"mode":"double","page":3})"));
}

void TestResume::closingWithoutOpeningKeepsThePlace()
{
    start();
    key(movie::keycode::Right);
    key(movie::keycode::Right);
    closeAnsweringYes();
    const QByteArray kept = placeBytes();
    // Without this, two empty results would compare equal further down and prove nothing.
    QVERIFY(!kept.isEmpty());

    start(); // left on its cover this time
    closeAnsweringYes();
    QCOMPARE(placeBytes(), kept);
    start();
    key(movie::keycode::Right);
    QCOMPARE(bookFrame(), 3);
}

// Three runs: one keeps a place, one turns the setting off and moves on, one shows that the place
// still on disk is no longer used. The hive path stays the same throughout the test, so the
// setting lasts across the starts.
void TestResume::theHelpWindowsSettingTurnsItOff()
{
    start();
    key(movie::keycode::Right);
    for (int i = 0; i < 5; ++i)
        key(movie::keycode::Right);
    closeAnsweringYes();
    const QByteArray kept = placeBytes();

    start();
    m_form->showHelpWindow();
    auto *box = m_form->helpWindow()->findChild<QCheckBox *>(QStringLiteral("resumeReading"));
    QVERIFY(box);
    QVERIFY(box->isChecked()); // on unless the reader turned it off
    box->click();
    // Read before the window closes, so the click itself must have written the value.
    QCOMPARE(shell::readRegString(platform::RegRoot::LocalMachine, shell::bookKeyPath(),
                                  QStringLiteral("resumeReading")),
             QStringLiteral("0"));
    key(movie::keycode::Right); // this start had the place already
    key(movie::keycode::Right);
    closeAnsweringYes();
    QCOMPARE(placeBytes(), kept); // nothing kept while off

    start();
    key(movie::keycode::Right);
    QCOMPARE(bookFrame(), book::AllBook::firstSpread);
    m_form->showHelpWindow();
    box = m_form->helpWindow()->findChild<QCheckBox *>(QStringLiteral("resumeReading"));
    QVERIFY(!box->isChecked());
}

QTEST_MAIN(TestResume)
#include "tst_resume.moc"
