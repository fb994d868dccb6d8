// SPDX-License-Identifier: MIT
// The main window: start-up, the movie file in TEMP, sizes, keys, closing and the about box.
#include "bookconfig.h"
#include "bridge/shockwaveflash.h"
#include "common/modal.h"
#include "common/probemovie.h"
#include "help/helpform.h"
#include "movie/player.h"
#include "platform/controlerror.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "shell/form1.h"
#include "shell/form2.h"
#include "shell/logoview.h"
#include "shell/moviewindowhook.h"
#include "shell/settings.h"
#include "shell/translations.h"
#include "toolbar/asxtoolbar.h"

#include <QBackingStore>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using shell::Form1;

namespace {

// What the probe movie saw, in order, and what the shell looked like then.
QStringList probeLog;
// Not owned. init() sets it once the form is built and cleanup() clears it before the form goes,
// so the probe's hooks check it for null before use.
Form1 *probeForm = nullptr;
// Whether the probe's first frame asks for the guide, as the book does at a first start.
bool guideAtFirstFrame = false;

// Taken at the moment a log entry is written, so an entry tells whether the hook was on and the
// toolbar hidden at that step, not after start-up. Booleans come out as 1 or 0.
QString shellState()
{
    // While init() is still building the form there is nothing to look at, so the entry gets an
    // empty state.
    if (!probeForm)
        return {};
    return QStringLiteral("hooked=%1 toolbarHidden=%2")
        .arg(probeForm->hook()->isHooked())
        .arg(probeForm->asxToolbar1->isHidden());
}

} // namespace

// Runs the main window against a probe movie. The probe writes what the shell does to it into
// probeLog, and the tests compare that log, the window's geometry and the stored registry value. A
// test starts with a new form that has not been loaded: stored values, TEMP or a stale file must
// be in place before load(), which does the start-up work. Modal boxes block their caller, so a
// test arranges the answer before the call that opens one.
class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the private slots by name: this one runs once before the tests, init() and
    // cleanup() run around each test row, and a slot ending in _data supplies the rows for its
    // namesake.
    void initTestCase();
    void init();
    void cleanup();
    void temporaryPathFollowsTemp_data();
    void temporaryPathFollowsTemp();
    void withoutTempTheMovieGoesToTheReadersOwnFolder_data();
    void withoutTempTheMovieGoesToTheReadersOwnFolder();
    void startUpRunsItsStepsInOrder();
    void storedSoundPicksTheLabel_data();
    void storedSoundPicksTheLabel();
    void staleLongerFileIsReplacedByTheResource_data();
    void staleLongerFileIsReplacedByTheResource();
    void aLinkAtThePathIsReplacedNotFollowed();
    void anUnwritableTempFolderFailsStartUp_data();
    void anUnwritableTempFolderFailsStartUp();
    void theStartUpGuideOpensOverAPaintedStage();
    void theMarginUnderTheStartUpGuideHasTheStageColour();
    void normalWindowKeepsItsOneSize();
    void maximisedWindowSizesThePlayerToNinetyNinePercent();
    void minimisingChangesNothing();
    void theMarginShowsTheStageColour();
    void f1OpensHelpOnTheClosedBook();
    void f11GoesFullScreenAndBack();
    void closeAnsweredNoKeepsTheWindowAndWritesNothing();
    void closeAnsweredYesStoresTheMoviesSound_data();
    void closeAnsweredYesStoresTheMoviesSound();
    void menuCloseAnsweredNoStillClosesTheAboutBox();
    void aboutShowsOneBoxThatOkOnlyHides();
    void aboutBoxCarriesTheCredits();
    void aboutCreditsFitTheirLabel_data();
    void aboutCreditsFitTheirLabel();
    void aboutBringsAMinimisedBoxBack();
    void standardButtonsSpeakChinese_data();
    void standardButtonsSpeakChinese();

private:
    // A value that is missing or empty reads back as "none", which the closing tests use as the
    // sign that nothing was stored.
    QString readSound() const
    {
        return shell::readRegString(platform::RegRoot::LocalMachine, shell::bookKeyPath(),
                                    QStringLiteral("soundOn"));
    }
    // Writes the same value that readSound() reads. It has to come before load(), which hands the
    // stored sound to the movie.
    void storeSound(const QString &value)
    {
        shell::writeRegString(platform::RegRoot::LocalMachine, shell::bookKeyPath(),
                              QStringLiteral("soundOn"), value);
    }

    // One folder for the whole run: the movie file written by one test is still there for the
    // next, so a test that needs another state at that path makes it itself.
    QTemporaryDir m_dir;
    // Replaced by init() for each row, and given up by cleanup() to Qt's deferred deletion.
    std::unique_ptr<Form1> m_form;
};

void TestForm1::initTestCase()
{
    // Turns the QStandardPaths locations to test folders, so the run stays out of the reader's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // The probe stands in for the book: it logs every variable the shell sets
    // and every label it calls, and answers the sound labels.
    probe::registerProbe([](movie::Player &) {
        // Built anew for each movie the player makes, while the log they write to is shared and
        // emptied by init().
        probe::Hooks hooks;
        hooks.label = [](const QString &label) {
            probeLog << QStringLiteral("label ") + label;
        };
        hooks.set = [](const QString &name, const movie::Value &value) {
            // The state is read inside the hook, so the entry shows how the window stood when the
            // variable was set.
            probeLog << QStringLiteral("set %1=%2 %3").arg(name, value.toText(), shellState());
        };
        auto root = std::make_unique<probe::ProbeRoot>(std::move(hooks));
        // Runs while load() is still at work. With guideAtFirstFrame set, the modal guide
        // therefore opens inside load(), which does not return until the guide is closed.
        root->setFrameAction(1, [] {
            probeLog << QStringLiteral("frame 1 ") + shellState();
            if (guideAtFirstFrame && probeForm)
                probeForm->showGuide();
        });
        // The two labels load() chooses between according to the stored sound.
        root->placeLabel(QStringLiteral("mute"), 21);
        root->placeLabel(QStringLiteral("soundOn"), 22);
        return root;
    });
}

// The hive and TEMP are set before the form is made, so neither its constructor nor load() can see
// the reader's own values.
void TestForm1::init()
{
    probeLog.clear();
    // The name comes from the test function, not the row: rows of one function share a hive file,
    // while different functions do not see each other's values.
    platform::setRegistryHivePath(m_dir.filePath(
        QStringLiteral("hive-%1.txt").arg(QString::fromUtf8(QTest::currentTestFunction()))));
    // The closing slash matters, because the movie's name is put straight after TEMP; without it
    // the file would land beside the folder instead of in it.
    qputenv("TEMP", (m_dir.path() + QLatin1Char('/')).toLocal8Bit());
    m_form = std::make_unique<Form1>();
    // Keeps the movie from running on by itself, so the log holds what load() caused and not later
    // frames.
    m_form->ShockwaveFlash1->setClockRunning(false);
    probeForm = m_form.get();
}

void TestForm1::cleanup()
{
    // Cleared first, so a hook that fires while the form is being torn down finds null and not a
    // dying window.
    probeForm = nullptr;
    // Tests that close the window answer the query themselves; the rest go quietly.
    m_form->setAttribute(Qt::WA_DeleteOnClose, false);
    // The unique_ptr lets go before the deletion is posted, so the form has one owner and is
    // deleted once.
    m_form.release()->deleteLater();
    // Carries out the posted deletion now. Otherwise the old form could still be alive when init()
    // builds the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestForm1::temporaryPathFollowsTemp_data()
{
    QTest::addColumn<QByteArray>("temp");
    QTest::addColumn<QString>("path");
    // No separator is added: "/tmp" and the book's name join to "/tmpB19980712007", a file in the
    // root folder.
    QTest::newRow("no separator") << QByteArray("/tmp") << QStringLiteral("/tmpB19980712007");
    QTest::newRow("trailing separator")
        << QByteArray("/tmp/") << QStringLiteral("/tmp/B19980712007");
}

void TestForm1::temporaryPathFollowsTemp()
{
    QFETCH(QByteArray, temp);
    QFETCH(QString, path);
    // Replaces what init() set. The form plays no part here, as the path is worked out from the
    // environment at the call.
    qputenv("TEMP", temp);
    QCOMPARE(Form1::temporaryMoviePath(), path);
}

void TestForm1::withoutTempTheMovieGoesToTheReadersOwnFolder_data()
{
    QTest::addColumn<bool>("empty"); // TEMP set but empty counts as unset
    QTest::newRow("unset") << false;
    QTest::newRow("empty") << true;
}

void TestForm1::withoutTempTheMovieGoesToTheReadersOwnFolder()
{
    QFETCH(bool, empty);
    if (empty)
        qputenv("TEMP", QByteArray());
    else
        qunsetenv("TEMP");
    // Reading the name and the folder from this object does not touch the disk, which matters for
    // the size check at the end.
    const QFileInfo path(Form1::temporaryMoviePath());
    QCOMPARE(path.fileName(), QStringLiteral("B19980712007"));
    // A folder nobody else can write in: no other reader's file stands in
    // the way, and nobody else can put one there.
    const QFileInfo folder(path.absolutePath());
    QVERIFY(folder.isDir());
    QCOMPARE(folder.ownerId(), uint(getuid()));
    // Both bits must be clear: a folder with mode 0700 or 0755 passes, one with 0775 fails on the
    // group bit.
    QVERIFY(!(folder.permissions() & (QFile::WriteGroup | QFile::WriteOther)));
    m_form->load();
    // The first question to this object that reads the disk. QFileInfo keeps what it has read, so
    // asking for the size before load() would leave an old answer here.
    QCOMPARE(path.size(), Form1::bookMovieResource().size());
}

// Nothing is stored in this test's hive, so the sound handed over is "none" and the label is mute.
void TestForm1::startUpRunsItsStepsInOrder()
{
    m_form->load();
    const QString presenter
        = QCoreApplication::applicationDirPath() + QStringLiteral("/Review/man.hsm");
    // The whole list is compared, so an extra step fails as well as a missing or misplaced one.
    // The hook is on and the toolbar hidden before the movie's first frame runs, and the variables
    // are set before the label is called.
    QCOMPARE(probeLog,
             (QStringList {
                 QStringLiteral("frame 1 hooked=1 toolbarHidden=1"),
                 QStringLiteral("set soundOn=none hooked=1 toolbarHidden=1"),
                 QStringLiteral("set animationFile=%1 hooked=1 toolbarHidden=1").arg(presenter),
                 QStringLiteral("label mute"),
             }));
    QCOMPARE(m_form->hook()->movieWindow(), m_form->ShockwaveFlash1);
    // The player is given the path in TEMP, not the resource the file was written from.
    QCOMPARE(m_form->ShockwaveFlash1->Movie(), m_dir.filePath(QStringLiteral("B19980712007")));
    QVERIFY(!m_form->isDownloadOpen);
    QVERIFY(!m_form->isPlaying);
    QVERIFY(m_form->isAnimation);
}

void TestForm1::storedSoundPicksTheLabel_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("handed");
    QTest::addColumn<QString>("label");
    QTest::newRow("1") << "1"
                       << "1"
                       << "soundOn";
    QTest::newRow("0") << "0"
                       << "0"
                       << "mute";
    QTest::newRow("none") << "none"
                          << "none"
                          << "mute";
    // An empty value counts as missing, so the movie is handed "none" and not an empty text.
    QTest::newRow("empty") << ""
                           << "none"
                           << "mute";
    // Just "1" turns the sound on. Other texts reach the movie unchanged but lead to mute.
    QTest::newRow("true") << "true"
                          << "true"
                          << "mute";
}

void TestForm1::storedSoundPicksTheLabel()
{
    QFETCH(QString, stored);
    QFETCH(QString, handed);
    QFETCH(QString, label);
    storeSound(stored);
    m_form->load();
    // Checked before the log is indexed: a short log ends the test here instead of reading past
    // its end.
    QVERIFY(probeLog.size() == 4);
    // Entry 0 is the first frame, entry 1 the sound. The space after %1 closes the value, so an
    // expected "1" does not match a logged "10".
    QVERIFY(probeLog.at(1).startsWith(QStringLiteral("set soundOn=%1 ").arg(handed)));
    QCOMPARE(probeLog.last(), QStringLiteral("label ") + label);
    QCOMPARE(m_form->ShockwaveFlash1->GetVariable(QStringLiteral("soundOn")), handed);
}

// The movie file is written by load() itself, or ahead of it on a worker thread.
static void addMovieWritingRows()
{
    // With "ahead" the test calls prepareMovieFile() before load(). Both ways must end in the same
    // file or the same error.
    QTest::addColumn<bool>("ahead");
    QTest::newRow("in load") << false;
    QTest::newRow("ahead") << true;
}

void TestForm1::staleLongerFileIsReplacedByTheResource_data()
{
    addMovieWritingRows();
}

void TestForm1::staleLongerFileIsReplacedByTheResource()
{
    QFETCH(bool, ahead);
    const QString path = m_dir.filePath(QStringLiteral("B19980712007"));
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // 1 << 20 is 1,048,576 bytes. Were the movie written over the start of this file without
    // cutting it, a tail of x would remain.
    stale.write(QByteArray(1 << 20, 'x'));
    stale.close();
    if (ahead)
        m_form->prepareMovieFile();
    m_form->load();
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Comparing the full contents catches both a leftover tail and a file that was not rewritten.
    QCOMPARE(written.readAll(), Form1::bookMovieResource());
}

void TestForm1::aLinkAtThePathIsReplacedNotFollowed()
{
    const QString victim = m_dir.filePath(QStringLiteral("victim"));
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("precious");
    v.close();
    const QString path = m_dir.filePath(QStringLiteral("B19980712007"));
    // An earlier test may have left the movie file here, and a link cannot be made under a name
    // already taken.
    QFile::remove(path);
    QVERIFY(QFile::link(victim, path));
    m_form->load();
    // Writing through the link would leave it in place and put the movie into the victim file.
    // Here the path must have become a plain file of the movie's size, with the victim's text
    // untouched.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(QFileInfo(path).size(), Form1::bookMovieResource().size());
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("precious"));
}

void TestForm1::anUnwritableTempFolderFailsStartUp_data()
{
    addMovieWritingRows();
}

void TestForm1::anUnwritableTempFolderFailsStartUp()
{
    QFETCH(bool, ahead);
    // The missing folders lie under this run's own temporary folder, so nothing else can have
    // created them.
    qputenv("TEMP", (m_dir.path() + QStringLiteral("/no/such/folder/")).toLocal8Bit());
    bool failed = false;
    // Both calls stand inside the try, but the error is expected from load() in either row. An
    // exception of another type is not caught here and does not count as the expected failure.
    try {
        if (ahead)
            m_form->prepareMovieFile(); // fails on its thread, reported by load()
        m_form->load();
    } catch (const platform::ControlError &) {
        failed = true;
    }
    QVERIFY(failed);
    // The failure must come before the player gets a movie, so no half-started book is left
    // behind.
    QVERIFY(!m_form->ShockwaveFlash1->player().hasMovie());
}

void TestForm1::theStartUpGuideOpensOverAPaintedStage()
{
    // As at start: the window is shown but not yet on screen when the book asks for the guide.
    m_form->load();
    // There is no wait for the window to be exposed, so the first paint is still to come when
    // showGuide() is called.
    m_form->show();
    bool painted = false;
    connect(m_form->ShockwaveFlash1, &bridge::ShockwaveFlash::firstPaint, this,
            [&painted] { painted = true; });
    // Whether the stage was on screen when the guide was made (added to the window).
    std::optional<bool> paintedBeforeGuide;
    // Sees the guide at the earliest point, when it is added to the form as a child. It returns
    // false, so the form still handles its events as usual.
    struct GuideWatch : QObject
    {
        std::function<void()> seen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The guide is the one window made meanwhile; still being built, it is a QWidget yet.
            if (event->type() == QEvent::ChildAdded
                && static_cast<QChildEvent *>(event)->child()->isWidgetType())
                seen();
            return false;
        }
    } watch;
    // Keeps the answer from the first child widget; later ones must not overwrite it, as the stage
    // may have been painted by then.
    watch.seen = [&] {
        if (!paintedBeforeGuide)
            paintedBeforeGuide = painted;
    };
    m_form->installEventFilter(&watch);
    // Arranged beforehand, because showGuide() does not come back until the guide is closed.
    testing::whenModal([](QWidget *guide) { guide->close(); });
    m_form->showGuide();
    m_form->removeEventFilter(&watch);
    // An empty value means no guide was added at all. It is checked first, since an empty optional
    // must not be dereferenced.
    QVERIFY(paintedBeforeGuide.has_value());
    QVERIFY(*paintedBeforeGuide);
}

void TestForm1::theMarginUnderTheStartUpGuideHasTheStageColour()
{
    // As at a first start: the window is up at its full size, and the book's first frame asks
    // for the guide while the player is still loading it. What is on screen under the guide
    // is what the window's buffer holds.
    m_form->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_VERIFY(m_form->isMaximized());
    QImage onScreen;
    testing::whenModal([&](QWidget *guide) {
        // Read from the backing store and not with grab(), which would paint the form afresh and
        // hide a margin left unpainted. The copy is needed because the window goes on drawing into
        // that buffer.
        onScreen = static_cast<QImage *>(m_form->backingStore()->paintDevice())->copy();
        guide->close();
    });
    // Set for this load() alone and cleared after it, so the first frame in later tests does not
    // open a guide that nobody closes.
    guideAtFirstFrame = true;
    m_form->load();
    guideAtFirstFrame = false;
    // Still null if the guide never opened, as the picture is taken in its callback.
    QVERIFY(!onScreen.isNull());
    const QRect player = m_form->ShockwaveFlash1->geometry();
    // Makes sure there is a margin: the pixel sampled next, in the last column, must lie outside
    // the player.
    QVERIFY(player.right() < onScreen.width() - 2);
    // The probe's stage is #202020.
    QCOMPARE(onScreen.pixelColor(onScreen.width() - 1, onScreen.height() / 2).name(),
             QStringLiteral("#202020"));
}

void TestForm1::normalWindowKeepsItsOneSize()
{
    m_form->load();
    m_form->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->frameGeometry().size(), QSize(768, 576));
    // Width() and Height() count fifteen units to a pixel: 11405 is about 760 pixels inside the
    // 768 wide frame, and the toolbar's 485 about 32.
    QCOMPARE(m_form->ShockwaveFlash1->Width(), 11405);
    QCOMPARE(m_form->ShockwaveFlash1->Height(), 8500);
    QCOMPARE(m_form->asxToolbar1->Height(), 485);
    // Dragging the border snaps it back.
    m_form->resize(900, 700);
    // No events are processed between the resize and this check, so the window must go back to its
    // size within the resize call itself.
    QCOMPARE(m_form->frameGeometry().size(), QSize(768, 576));
    QCOMPARE(m_form->ShockwaveFlash1->pos(), QPoint(0, -7));
}

void TestForm1::maximisedWindowSizesThePlayerToNinetyNinePercent()
{
    m_form->load();
    m_form->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_VERIFY(m_form->isMaximized());
    const QSize outer = m_form->frameGeometry().size();
    // Taken from the outer frame, borders included, and turned into the player's units of fifteen
    // to a pixel.
    const int w = outer.width() * 15, h = outer.height() * 15;
    // One percent comes off and the rest is cut to a whole number. A frame 1024 pixels wide gives
    // 15360, less 153.6 is 15206.4, so 15206. The step through float repeats single precision
    // rounding and must stay for the numbers to match.
    QCOMPARE(m_form->ShockwaveFlash1->Width(), int(float(w - w * 0.01)));
    QCOMPARE(m_form->ShockwaveFlash1->Height(), int(float(h - h * 0.01)));
    // The toolbar is taller here than the 485 of the normal window.
    QCOMPARE(m_form->asxToolbar1->Height(), 650);
}

void TestForm1::minimisingChangesNothing()
{
    m_form->load();
    m_form->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const QSize player = m_form->ShockwaveFlash1->size();
    const QSize bar = m_form->asxToolbar1->size();
    // Events are processed afterwards, so a layout change that minimising might trigger has its
    // chance to happen before the sizes are compared.
    m_form->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    QCOMPARE(m_form->ShockwaveFlash1->size(), player);
    QCOMPARE(m_form->asxToolbar1->size(), bar);
}

void TestForm1::theMarginShowsTheStageColour()
{
    m_form->load();
    m_form->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_VERIFY(m_form->isMaximized());
    const QImage shot = m_form->grab().toImage();
    const QRect player = m_form->ShockwaveFlash1->geometry();
    // Both margins must be more than two pixels' worth of room, or the sampled edge pixels would
    // show the player and prove nothing.
    QVERIFY(player.right() < shot.width() - 2 && player.bottom() < shot.height() - 2);
    // The probe's stage is #202020; right and bottom strips and their corner.
    for (const QPoint at :
         {QPoint(shot.width() - 1, shot.height() / 2), QPoint(shot.width() / 2, shot.height() - 1),
          QPoint(shot.width() - 1, shot.height() - 1)})
        QCOMPARE(shot.pixelColor(at).name(), QStringLiteral("#202020"));
}

void TestForm1::f1OpensHelpOnTheClosedBook()
{
    m_form->load();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QVERIFY(m_form->asxToolbar1->isHidden()); // no Help button to press
    // The help window does not exist until it is first asked for.
    QVERIFY(!m_form->helpWindow());
    // Sent to the player and not to the form, as the player is where the keys arrive while the
    // book is being read.
    QTest::keyClick(m_form->ShockwaveFlash1, Qt::Key_F1);
    QVERIFY(m_form->helpWindow());
    QTRY_VERIFY(m_form->helpWindow()->isVisible());
    // The main window is its parent, so Qt deletes the help window along with it.
    QCOMPARE(m_form->helpWindow()->parentWidget(), m_form.get());
}

void TestForm1::f11GoesFullScreenAndBack()
{
    m_form->load();
    m_form->showMaximized();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(m_form->ShockwaveFlash1, Qt::Key_F11);
    // Tested as a flag, since the maximised flag may stay set beside it.
    QTRY_VERIFY(m_form->windowState() & Qt::WindowFullScreen);
    // Full screen sizes the player as maximised does.
    QTRY_COMPARE(m_form->ShockwaveFlash1->Width(),
                 int(float(m_form->frameGeometry().width() * 15 * 0.99)));
    QTest::keyClick(m_form->ShockwaveFlash1, Qt::Key_F11);
    // Compared as a whole: full screen must be gone and the window maximised again, not merely
    // back to normal.
    QTRY_COMPARE(m_form->windowState(), Qt::WindowMaximized);
}

void TestForm1::closeAnsweredNoKeepsTheWindowAndWritesNothing()
{
    m_form->load();
    m_form->show();
    testing::SeenBox seen;
    // Has to be arranged before close(), which waits for the question to be answered.
    testing::answerBox(&seen, QMessageBox::No);
    QVERIFY(!m_form->close());
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("確定要離開電子書嗎 ?"));
    QCOMPARE(seen.title, QStringLiteral("離開電子書"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(seen.defaultButton, QMessageBox::No);
    QVERIFY(m_form->isVisible());
    // Nothing was ever stored in this test's hive, so "none" shows that the refused closing wrote
    // no value.
    QCOMPARE(readSound(), QStringLiteral("none"));
}

void TestForm1::closeAnsweredYesStoresTheMoviesSound_data()
{
    QTest::addColumn<QString>("movieSound");
    QTest::addColumn<QString>("stored");
    QTest::newRow("on") << "1"
                        << "1";
    QTest::newRow("off") << "0"
                         << "0";
    // An empty text is written as it is, and reads back as missing.
    QTest::newRow("empty") << ""
                           << "none";
}

void TestForm1::closeAnsweredYesStoresTheMoviesSound()
{
    QFETCH(QString, movieSound);
    QFETCH(QString, stored);
    // A marker that none of the rows expects. In the "empty" row, reading "none" afterwards shows
    // that closing did overwrite the value.
    storeSound(QStringLiteral("x"));
    m_form->load();
    m_form->show();
    // Must follow load(), which sets soundOn in the movie from the stored value and would undo it.
    m_form->ShockwaveFlash1->SetVariable(QStringLiteral("soundOn"), movieSound);
    testing::SeenBox seen;
    testing::answerBox(&seen, QMessageBox::Yes);
    QVERIFY(m_form->close());
    QCOMPARE(readSound(), stored);
}

void TestForm1::menuCloseAnsweredNoStillClosesTheAboutBox()
{
    m_form->load();
    m_form->show();
    m_form->About->trigger();
    // Closing may delete the box. A QPointer then turns null, so the last check accepts a box that
    // is gone as well as one that is hidden.
    QPointer<shell::Form2> about = m_form->aboutBox();
    QVERIFY(about && about->isVisible());
    testing::SeenBox seen;
    testing::answerBox(&seen, QMessageBox::No);
    m_form->close_->trigger();
    QVERIFY(seen.seen);
    QVERIFY(m_form->isVisible());
    QVERIFY(!about || !about->isVisible());
}

void TestForm1::aboutShowsOneBoxThatOkOnlyHides()
{
    m_form->showAbout();
    shell::Form2 *first = m_form->aboutBox();
    m_form->showAbout();
    QCOMPARE(m_form->aboutBox(), first);
    const auto windows = QApplication::topLevelWidgets();
    // Counts visible boxes in the whole application, so a second one would be noticed even if the
    // form no longer pointed to it.
    QCOMPARE(
        std::count_if(windows.begin(), windows.end(),
                      [](QWidget *w) { return qobject_cast<shell::Form2 *>(w) && w->isVisible(); }),
        1);
    QVERIFY(!first->parentWidget()); // shown without an owner
    // Marks this very window: loading the box again would bring back the credits and lose the
    // text.
    first->Label1->setText(QStringLiteral("changed while hidden"));
    QTest::mouseClick(first->Command1, Qt::LeftButton);
    QVERIFY(!first->isVisible());
    m_form->showAbout();
    // The same window, not loaded again.
    QCOMPARE(m_form->aboutBox(), first);
    QCOMPARE(first->Label1->text(), QStringLiteral("changed while hidden"));
    // The close box unloads it: the next About loads it afresh.
    QPointer<shell::Form2> closed = first;
    first->close();
    // The closed box is deleted through a posted event. Handling it here lets the QPointer turn
    // null before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closed);
    m_form->showAbout();
    QVERIFY(m_form->aboutBox());
    // The label holds plain line feeds where the credits text has CR LF pairs, hence the
    // replacement.
    QCOMPARE(m_form->aboutBox()->Label1->text(),
             shell::Form2::creditsText().replace(u"\r\n"_s, u"\n"_s));
    // The box has no parent, so deleting the form in cleanup() would not take it along.
    m_form->aboutBox()->close();
}

void TestForm1::aboutBoxCarriesTheCredits()
{
    shell::Form2 box;
    QCOMPARE(box.windowTitle(), QStringLiteral("關於翻頁電子書"));
    QCOMPARE(box.size(), QSize(220, 186));
    const QStringList lines = shell::Form2::creditsText().split(QStringLiteral("\r\n"));
    // Checked before the single lines are fetched by index below.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QStringLiteral("本電子書由Tarquel公司"));
    QVERIFY(lines.at(1).startsWith(QLatin1Char('(')));
    QVERIFY(lines.at(1).endsWith(QStringLiteral("）製作，")));
    QVERIFY(!lines.at(1).contains(QLatin1Char(' ')));
    QCOMPARE(lines.at(2), QStringLiteral(" 如欲製作電子書，請洽"));
    QCOMPARE(lines.at(3),
             QStringLiteral("Tel: %1 或 ").arg(QString::fromUtf8(bookconfig::makerTel)));
    QCOMPARE(lines.at(4),
             QStringLiteral(" email: %1。").arg(QString::fromUtf8(bookconfig::makerMail)));
    QCOMPARE(box.Command1->text(), QStringLiteral("確定"));
    QCOMPARE(box.Image1->geometry(), QRect(32, 16, 137, 33));
}

void TestForm1::aboutCreditsFitTheirLabel_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
}

void TestForm1::aboutCreditsFitTheirLabel()
{
    QFETCH(qreal, ratio);
    shell::Form2 box;
    QLabel *label = box.Label1;
    // Remembered before the label is enlarged, since it is the area the text has to stay within.
    const QRect place = label->geometry();
    QVERIFY(place.bottom() < box.Command1->geometry().top());
    QVERIFY(box.rect().contains(place));
    // Drawn with room to spare: any ink outside the label's own rectangle
    // is text that the label cuts off.
    const QSize spare = place.size() + QSize(120, 120);
    label->resize(spare);
    // Sized in device pixels, with the ratio set on the image so that drawing still uses logical
    // coordinates. At 2x a point at 10,10 lands on pixel 20,20.
    QImage image(spare * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    // With DrawChildren alone the widget's background is left out, so the white fill stays and
    // dark pixels are text.
    label->render(&image, {}, {}, QWidget::DrawChildren);
    // Scaled to device pixels as well, because the ink is measured in the image's own pixels.
    const QRect inside(QPoint(0, 0), place.size() * ratio);
    // Starts as a null rectangle, and uniting with it gives just the other one. If nothing is
    // drawn it stays null, and contains() is false for a null rectangle, so a blank label fails
    // too.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ink |= QRect(x, y, 1, 1);
    QVERIFY2(inside.contains(ink),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside %5x%6")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(inside.width())
                            .arg(inside.height())));
    // Five lines of text, each a band of inked rows.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 160;
        // Adds one where an inked row follows a blank one: rows blank, ink, ink, blank, ink count
        // as two bands.
        bands += inked && !inBand;
        inBand = inked;
    }
    // A line that wrapped would give more bands, and lines that touch would give fewer.
    QCOMPARE(bands, 5);
}

void TestForm1::aboutBringsAMinimisedBoxBack()
{
    m_form->showAbout();
    shell::Form2 *box = m_form->aboutBox();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    box->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(box->isMinimized());
    m_form->showAbout();
    QCOMPARE(m_form->aboutBox(), box);
    // A minimised window still counts as visible to Qt, so asking isVisible() alone would not show
    // that the box came back.
    QTRY_VERIFY(!box->isMinimized());
    QVERIFY(box->isVisible());
    box->close();
}

void TestForm1::standardButtonsSpeakChinese_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("Yes and No") << int(platform::MsgButtons::YesNo)
                                << QStringList {u"是"_s, u"否"_s};
    QTest::newRow("OK") << int(platform::MsgButtons::Ok) << QStringList {u"確定"_s};
}

void TestForm1::standardButtonsSpeakChinese()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, captions);
    // Comes before the box is made, as the button captions are looked up when the buttons are
    // created.
    QVERIFY(shell::loadQtTranslations());
    QStringList seen;
    testing::whenModal([&seen](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        // Leaves the bare caption: "是(&Y)" loses its ampersand to become "是(Y)", and the part
        // before the bracket is "是".
        for (QAbstractButton *b : box->buttons())
            seen << b->text().remove(QLatin1Char('&')).section(QLatin1Char('('), 0, 0);
        // Pressing any button ends the box and lets msgBox() return. Which one does not matter, as
        // the captions are already collected.
        box->buttons().constFirst()->click();
    });
    platform::msgBox(m_form.get(), QStringLiteral("text"), platform::MsgButtons(buttons));
    // The order of the buttons depends on the platform's style, so both lists are sorted before
    // they are compared.
    seen.sort();
    captions.sort();
    QCOMPARE(seen, captions);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
