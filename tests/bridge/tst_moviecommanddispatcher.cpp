// SPDX-License-Identifier: MIT
// The movie's commands through the main window: settings, window, toolbar, labels and failures.
#include "bridge/moviecommanddispatcher.h"
#include "bridge/shockwaveflash.h"
#include "common/modal.h"
#include "common/probemovie.h"
#include "help/leftform.h"
#include "movie/player.h"
#include "platform/registry.h"
#include "shell/form1.h"
#include "shell/settings.h"
#include "toolbar/asxtoolbar.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Everything the probe movie and the window saw, in order.
QStringList eventLog;
// The labels the probe movie has; a test takes some away.
QStringList probeLabels;

// The main window with its two ways out observed instead of taken.
class ObservedForm1 : public shell::Form1
{
public:
    // Counted rather than acted on, so the test goes on after a command that ends the program and
    // can still look at the window.
    int quits = 0;
    // The texts in the order they came. The event log holds only the bare word "fatal", so a test
    // that cares about the wording looks here.
    QStringList failures;

    // The base class is not called, so control returns to the command that asked to quit.
    void quit() override
    {
        ++quits;
        eventLog << QStringLiteral("quit");
    }
    // This returns to its caller as well, so the code after a failure still runs in a test, and
    // the log would show it if it did anything more.
    void fatal(const QString &what) override
    {
        failures << what;
        eventLog << QStringLiteral("fatal");
    }
};

// Watches for modal windows for as long as it lives; each one is logged by
// its object name and handed to `answer`, or closed.
class ModalWatch
{
public:
    // A modal window opened by a command holds the test inside send() until it closes. The answer
    // therefore has to come from a timer, which fires in the modal's own event loop, and the watch
    // has to exist before the command is sent.
    explicit ModalWatch(std::function<void(QWidget *)> answer = {})
    {
        // No context object is given, but the sender is a member. The connection ends with the
        // watch, so the captured this cannot be used after it.
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            QWidget *modal = QApplication::activeModalWidget();
            // The timer ticks many times while one window is up, and only the first tick that sees
            // it may act. A window that is not visible yet is left for a later tick.
            if (!modal || !modal->isVisible() || modal == m_last)
                return;
            // Set before the window is answered, because an answer may send further commands and
            // must not lead to the same window being logged again.
            m_last = modal;
            eventLog << QStringLiteral("modal ") + modal->objectName();
            if (answer)
                answer(modal);
            else
                modal->close();
        });
        m_timer.start(5);
    }

private:
    // Ticks only while an event loop is running, either the modal's own or one the test spins.
    QTimer m_timer;
    // A QPointer turns null when its window is destroyed, so a later window that happens to get
    // the same address still counts as new.
    QPointer<QWidget> m_last;
};

// Rows look like "showHelp=1;helpMe=1". Splitting an empty string gives one empty element, not
// none, and the caller would then store a value under an empty name. Hence the check.
QStringList settingsRows(const QString &rows)
{
    return rows.isEmpty() ? QStringList() : rows.split(QLatin1Char(';'));
}

} // namespace

// Each row gets its own form, its own registry hive and a freshly loaded probe movie. Commands go
// in through the player, and the outcome is read from the event log, the registry, the window and
// the toolbar. The log and the probe's labels are globals, so init() has to set them afresh.
class TestMovieCommandDispatcher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void getRegHandsOverTheSettingsAroundTheGuide_data();
    void getRegHandsOverTheSettingsAroundTheGuide();
    void setRegStoresShowHelpAndTurnsTheSoundOn_data();
    void setRegStoresShowHelpAndTurnsTheSoundOn();
    void showDisplaysTheArgument();
    void closeAndCloseAppEndTheProgramWithoutTheCloseQuery_data();
    void closeAndCloseAppEndTheProgramWithoutTheCloseQuery();
    void maximizeFillsThePlayerWithTheWholeWindow_data();
    void maximizeFillsThePlayerWithTheWholeWindow();
    void restoreGivesTheWindowItsOneSize();
    void minimizeLeavesTheSizes();
    void toolbarCommandsSetTheButtons_data();
    void toolbarCommandsSetTheButtons();
    void labelAndUtilityCommands_data();
    void labelAndUtilityCommands();
    void unmatchedCommandsChangeNothing_data();
    void unmatchedCommandsChangeNothing();
    void aFailingStepIsReportedAndTheRestSkipped();
    void getRegWithoutAMovieFailsBeforeTheGuide();
    void theGuideCannotBeShownTwice();

private:
    // Takes the way the book's own commands take: the player raises the command and the form's
    // dispatcher receives it. It returns only once the command has been handled, including any
    // modal window it opened.
    void send(const QString &command, const QString &args = {})
    {
        m_form->ShockwaveFlash1->player().fscommand(command, args);
    }
    // The tests count on "none" coming back for a value that is missing or was stored empty.
    QString stored(const QString &name) const
    {
        return shell::readRegString(platform::RegRoot::LocalMachine, shell::bookKeyPath(), name);
    }
    void store(const QString &name, const QString &value)
    {
        shell::writeRegString(platform::RegRoot::LocalMachine, shell::bookKeyPath(), name, value);
    }
    // Visibility of the buttons the commands touch, with the on-screen
    // enabled state of the two zoom buttons: "3+e 4+d 5- …".
    QString barState() const
    {
        toolbar::AsxToolbar *bar = m_form->asxToolbar1;
        QStringList parts;
        for (short i : {3, 4, 5, 6, 9, 10, 12, 13}) {
            QString part = QString::number(i) + (bar->ButtonVisible(i) ? u'+' : u'-');
            if (i == 3 || i == 4) {
                // The enabled state is read from the button widget itself, found by its object
                // name, because the tests are after what the reader sees on screen.
                auto *button = bar->findChild<QWidget *>(QStringLiteral("button%1").arg(i));
                part += button->isEnabled() ? u'e' : u'd';
            }
            parts << part;
        }
        return parts.join(u' ');
    }
    // The control gives its size in twips, 15 to a pixel here, so this compares directly with
    // outerTwips().
    QSize playerTwips() const
    {
        return {m_form->ShockwaveFlash1->Width(), m_form->ShockwaveFlash1->Height()};
    }
    // The frame geometry includes the title bar and borders. A window 768 by 576 pixels outside
    // gives 11520 by 8640.
    QSize outerTwips() const { return m_form->frameGeometry().size() * 15; }

    // Holds the hive files of all rows and is deleted with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<ObservedForm1> m_form;
};

void TestMovieCommandDispatcher::initTestCase()
{
    // Keeps the standard paths away from the real settings of whoever runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // The probe stands in for the book: it logs each variable the shell sets and each label
    // it calls.
    probe::registerProbe([](movie::Player &) {
        probe::Hooks hooks;
        hooks.label = [](const QString &label) {
            eventLog << QStringLiteral("label ") + label;
        };
        hooks.set = [](const QString &name, const movie::Value &value) {
            // Both texts go into a single arg() call, so a "%1" or "%2" inside a name or value is
            // not filled in a second time.
            eventLog << QStringLiteral("set %1=%2").arg(name, value.toText());
        };
        // The labels are handed over when a probe root is made, so a test that changes probeLabels
        // has to load the movie again.
        return std::make_unique<probe::ProbeRoot>(std::move(hooks), probeLabels);
    });
}

void TestMovieCommandDispatcher::init()
{
    // QtTest runs this before every data row, not just once for each function. The row's tag goes
    // into the file name, as in "…-guide_on.hive", so one row never finds what another stored.
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    // The tag is null in a test without data rows.
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_');
    // Has to come before the form is built, so that whatever the form reads or writes there stays
    // within this row's hive.
    platform::setRegistryHivePath(m_dir.filePath(name + QStringLiteral(".hive")));
    // Restores the full set, because aFailingStepIsReportedAndTheRestSkipped() cuts it down. It
    // has to be in place before the movie is loaded.
    probeLabels = {QStringLiteral("startPlay"), QStringLiteral("stopMan")};
    m_form = std::make_unique<ObservedForm1>();
    m_form->ShockwaveFlash1->setClockRunning(false);
    m_form->ShockwaveFlash1->setMovie(QStringLiteral(PROBE_MOVIE));
    // Drops whatever building and loading logged. The tests compare the whole log, so it has to
    // start empty.
    eventLog.clear();
}

void TestMovieCommandDispatcher::cleanup()
{
    m_form.reset();
    // Objects released with deleteLater() go only when an event loop gets to them. Delivering
    // those events here keeps remains of this row's form from living on into the next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMovieCommandDispatcher::getRegHandsOverTheSettingsAroundTheGuide_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("expected");
    const QString folder = QCoreApplication::applicationDirPath();
    const QStringList news {QStringLiteral("set news=%1/news.tql").arg(folder),
                            QStringLiteral("set news2=%1/news2.tql").arg(folder)};

    // Missing values reach the book as the text "none". The variable firstRun is filled from the
    // stored value helpMe, as the next row shows with 1.
    QTest::newRow("nothing stored")
        << QString()
        << QStringList {u"set showHelp=none"_s, u"set firstRun=none"_s, u"set kindOfMouse=none"_s}
            + news;
    // The rest waits until the reader has closed the guide.
    QTest::newRow("guide on") << "showHelp=1;helpMe=1;kindOfMouse=1"
                              << QStringList {u"set showHelp=1"_s, u"modal leftForm"_s,
                                              u"set firstRun=1"_s, u"set kindOfMouse=1"_s}
            + news;
    // Any text is passed on as it was stored, here -2, and only the guide stays shut.
    QTest::newRow("guide turned off")
        << "showHelp=-2;helpMe=0;kindOfMouse=2"
        << QStringList {u"set showHelp=-2"_s, u"set firstRun=0"_s, u"set kindOfMouse=2"_s} + news;
    // The comparison is on text. Read as a number, " 1" would be 1 and would open the guide.
    QTest::newRow("only exactly 1 opens it")
        << "showHelp= 1"
        << QStringList {u"set showHelp= 1"_s, u"set firstRun=none"_s, u"set kindOfMouse=none"_s}
            + news;
}

void TestMovieCommandDispatcher::getRegHandsOverTheSettingsAroundTheGuide()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, expected);
    // The second section takes everything after the first equals sign, unaltered, so the row
    // "showHelp= 1" stores the value with its leading space.
    for (const QString &row : settingsRows(settings))
        store(row.section(u'=', 0, 0), row.section(u'=', 1));
    m_form->show();

    // Stays false unless a guide with the right type, parent and modality turned up, so the
    // comparison below checks both the rows that expect one and those that do not.
    bool ownedAndModal = false;
    ModalWatch watch([&](QWidget *w) {
        // Has to be looked at before the close, since the guide is gone by the time send()
        // returns.
        ownedAndModal = qobject_cast<help::leftForm *>(w) && w->parentWidget() == m_form.get()
            && w->isModal();
        w->close();
    });
    send(QStringLiteral("hsmok.getReg"), QStringLiteral("args"));

    QCOMPARE(eventLog, expected);
    QCOMPARE(ownedAndModal, expected.contains(QStringLiteral("modal leftForm")));
    QVERIFY(!m_form->guideWindow()); // closed and gone
}

void TestMovieCommandDispatcher::setRegStoresShowHelpAndTurnsTheSoundOn_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("showHelp");
    QTest::newRow("text") << "-2"
                          << "-2";
    // Stored empty, which reads back as missing.
    QTest::newRow("empty") << ""
                           << "none";
}

void TestMovieCommandDispatcher::setRegStoresShowHelpAndTurnsTheSoundOn()
{
    QFETCH(QString, argument);
    QFETCH(QString, showHelp);
    // Both values start out different from what the command must leave, so a command that did
    // nothing would fail the test.
    store(QStringLiteral("showHelp"), QStringLiteral("1"));
    store(QStringLiteral("soundOn"), QStringLiteral("0"));
    send(QStringLiteral("hsmok.setReg"), argument);
    QCOMPARE(stored(QStringLiteral("showHelp")), showHelp);
    QCOMPARE(stored(QStringLiteral("soundOn")), QStringLiteral("1"));
    // Nothing goes to the running book.
    QCOMPARE(eventLog, QStringList());
}

void TestMovieCommandDispatcher::showDisplaysTheArgument()
{
    testing::SeenBox seen;
    // Arranged before the command is sent, because the box holds send() until it is answered.
    testing::answerBox(&seen, QMessageBox::Ok);
    send(QStringLiteral("show"), QStringLiteral("第 3 頁"));
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("第 3 頁"));
    QCOMPARE(seen.title, QStringLiteral("星河札記"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestMovieCommandDispatcher::closeAndCloseAppEndTheProgramWithoutTheCloseQuery_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("close, Yes") << "close" << int(QMessageBox::Yes)
                                << QStringList {u"modal msgBox"_s, u"quit"_s};
    QTest::newRow("close, No") << u"close"_s << int(QMessageBox::No)
                               << QStringList {u"modal msgBox"_s};
    // NoButton marks the row that expects no box. If one came up, the watch would close it and its
    // "modal" entry would spoil the log.
    QTest::newRow("closeApp") << u"closeApp"_s << int(QMessageBox::NoButton)
                              << QStringList {u"quit"_s};
}

void TestMovieCommandDispatcher::closeAndCloseAppEndTheProgramWithoutTheCloseQuery()
{
    QFETCH(QString, sub);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    m_form->show();
    // Gives the close query something to save: had it run, the registry would no longer read
    // "none" at the end.
    m_form->ShockwaveFlash1->SetVariable(QStringLiteral("soundOn"), QStringLiteral("1"));
    eventLog.clear();

    testing::SeenBox seen;
    ModalWatch watch([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || answer == QMessageBox::NoButton) {
            w->close();
            return;
        }
        // Everything is copied before the click, which ends the box.
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.defaultButton = box->standardButton(box->defaultButton());
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    send(QStringLiteral("hsmok.Win"), sub);

    QCOMPARE(eventLog, expected);
    if (sub == QLatin1String("close")) {
        QCOMPARE(seen.text, QStringLiteral("確定要離開電子書嗎 ?"));
        QCOMPARE(seen.title, QStringLiteral("離開電子書 ?"));
        QCOMPARE(seen.icon, QMessageBox::Information);
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        // With No as the default, a stray Enter key leaves the book open.
        QCOMPARE(seen.defaultButton, QMessageBox::No);
    }
    // The window's close query never ran: the sound setting was not saved.
    QVERIFY(m_form->isVisible());
    QCOMPARE(stored(QStringLiteral("soundOn")), QStringLiteral("none"));
}

void TestMovieCommandDispatcher::maximizeFillsThePlayerWithTheWholeWindow_data()
{
    // When the window is already maximised its state does not change, so the command itself has to
    // resize the player. From the normal state a resize also follows, and it must not bring back
    // the smaller width.
    QTest::addColumn<bool>("maximisedBefore");
    QTest::newRow("already maximised") << true;
    QTest::newRow("from the normal state") << false;
}

void TestMovieCommandDispatcher::maximizeFillsThePlayerWithTheWholeWindow()
{
    QFETCH(bool, maximisedBefore);
    if (maximisedBefore) {
        m_form->showMaximized();
        QTRY_VERIFY(m_form->isMaximized());
        // An ordinary resize gives the player 99 % of the outer width, cut to a whole number: 1920
        // pixels are 28800 twips, less 288, which makes 28512. Waiting for that proves the resize
        // is over before the command is sent.
        QTRY_COMPARE(m_form->ShockwaveFlash1->Width(),
                     int(float(outerTwips().width() - outerTwips().width() * 0.01)));
    } else {
        m_form->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    send(QStringLiteral("hsmok.Win"), QStringLiteral("maximize"));
    QTRY_VERIFY(m_form->isMaximized());
    // Not the 99 % of the resize rule: the whole outer size.
    QTRY_COMPARE(playerTwips(), outerTwips());
    QCOMPARE(m_form->asxToolbar1->Height(), 650);
    // Events still to come from the window system keep it so.
    QCoreApplication::processEvents();
    // Compared at once instead of retried, because a retry would hide a size that was right and
    // then got overwritten.
    QCOMPARE(playerTwips(), outerTwips());
}

void TestMovieCommandDispatcher::restoreGivesTheWindowItsOneSize()
{
    m_form->showMaximized();
    QTRY_VERIFY(m_form->isMaximized());
    send(QStringLiteral("hsmok.Win"), QStringLiteral("restore"));
    QTRY_VERIFY(!m_form->isMaximized());
    QTRY_COMPARE(m_form->frameGeometry().size(), QSize(768, 576));
    // 768 × 15 and 576 × 15: the player covers the whole outer size here too. The window system
    // may apply sizes late, hence the retries.
    QTRY_COMPARE(playerTwips(), QSize(11520, 8640));
    QCOMPARE(m_form->asxToolbar1->Height(), 485);
}

void TestMovieCommandDispatcher::minimizeLeavesTheSizes()
{
    m_form->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const QSize player = m_form->ShockwaveFlash1->size();
    const QSize bar = m_form->asxToolbar1->size();
    send(QStringLiteral("hsmok.Win"), QStringLiteral("minimize"));
    // Tested as one bit, since the state may carry other flags beside it.
    QVERIFY(m_form->windowState() & Qt::WindowMinimized);
    QCoreApplication::processEvents();
    QCOMPARE(m_form->ShockwaveFlash1->size(), player);
    QCOMPARE(m_form->asxToolbar1->size(), bar);
}

void TestMovieCommandDispatcher::toolbarCommandsSetTheButtons_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("state");
    // What a new toolbar shows: "+" is visible, "-" is hidden, and "e" or "d" tells whether a zoom
    // button is enabled. Some pairs of commands below must lead back to exactly this.
    const QString design = QStringLiteral("3+e 4+e 5+ 6+ 9+ 10- 12+ 13+");
    QTest::newRow("soundOn") << QStringList {u"soundOn"_s} << u"3+e 4+e 5+ 6+ 9- 10+ 12+ 13+"_s;
    QTest::newRow("soundOn, mute") << QStringList {u"soundOn"_s, u"mute"_s} << design;
    QTest::newRow("withoutLine") << QStringList {u"withoutLine"_s}
                                 << u"3+e 4+e 5+ 6+ 9+ 10- 12- 13+"_s;
    // Not a way back to the starting state: button 12 returns, but 13 disappears.
    QTest::newRow("withoutLine, withLine")
        << QStringList {u"withoutLine"_s, u"withLine"_s} << u"3+e 4+e 5+ 6+ 9+ 10- 12+ 13-"_s;
    // Hiding does not disable, hence "3-e": the two properties are kept apart.
    QTest::newRow("noZoom") << QStringList {u"noZoom"_s} << u"3-e 4-e 5+ 6- 9+ 10- 12+ 13+"_s;
    // The three zoom buttons come back, and button 5 goes instead.
    QTest::newRow("noZoom, withZoom")
        << QStringList {u"noZoom"_s, u"withZoom"_s} << u"3+e 4+e 5- 6+ 9+ 10- 12+ 13+"_s;
    // As the movie sends them on entering single-page mode.
    QTest::newRow("single-page mode")
        << QStringList {u"noZoom"_s, u"withZoom"_s, u"noZoomOut"_s, u"zoomIn"_s}
        << "3+e 4+d 5- 6+ 9+ 10- 12+ 13+";
    // This one greys button 3 out and leaves it in place, unlike noZoom, which hides it.
    QTest::newRow("noZoomIn") << QStringList {u"noZoomIn"_s} << u"3+d 4+e 5+ 6+ 9+ 10- 12+ 13+"_s;
    QTest::newRow("noZoomIn, zoomIn") << QStringList {u"noZoomIn"_s, u"zoomIn"_s} << design;
    QTest::newRow("noZoomOut, zoomOut") << QStringList {u"noZoomOut"_s, u"zoomOut"_s} << design;
    // None of these may touch a button or count as a failure. Upper and lower case matter, so
    // "Mute" and "nozoom" are unknown.
    QTest::newRow("marker lines and unknown")
        << QStringList {u"paintLine"_s, u"noPaintLine"_s, u"Mute"_s, u"nozoom"_s, u""_s} << design;
}

void TestMovieCommandDispatcher::toolbarCommandsSetTheButtons()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, state);
    // The commands act on the same toolbar one after another, so each row checks their combined
    // effect.
    for (const QString &sub : commands)
        send(QStringLiteral("hsmok.Toolbar"), sub);
    QCOMPARE(barState(), state);
    QCOMPARE(m_form->failures, QStringList());
}

void TestMovieCommandDispatcher::labelAndUtilityCommands_data()
{
    QTest::addColumn<bool>("barBefore");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("barAfter");
    QTest::newRow("startPlay") << false << "startPlay" << u""_s
                               << QStringList {u"label startPlay"_s} << false;
    QTest::newRow("unloadSound") << true << "unloadSound" << u""_s
                                 << QStringList {u"label stopMan"_s} << true;
    // Calls the same label as unloadSound, but also brings the toolbar up.
    QTest::newRow("unloadMan") << false << "unloadMan" << u""_s << QStringList {u"label stopMan"_s}
                               << true;
    QTest::newRow("showUtility") << false << "hsmok.Win"
                                 << "showUtility" << QStringList() << true;
    QTest::newRow("hideUtility") << true << "hsmok.Win"
                                 << "hideUtility" << QStringList() << false;
}

void TestMovieCommandDispatcher::labelAndUtilityCommands()
{
    QFETCH(bool, barBefore);
    QFETCH(QString, command);
    QFETCH(QString, args);
    QFETCH(QStringList, labels);
    QFETCH(bool, barAfter);
    // isVisible() is true only when the parents are shown too, so without this the toolbar would
    // look hidden in every row.
    m_form->show();
    m_form->asxToolbar1->setVisible(barBefore);
    send(command, args);
    QCOMPARE(eventLog, labels);
    QCOMPARE(m_form->asxToolbar1->isVisible(), barAfter);
}

void TestMovieCommandDispatcher::unmatchedCommandsChangeNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("args");
    // The first rows are near misses. Commands and their arguments are matched to the letter, so a
    // different case or a trailing space makes them unknown.
    QTest::newRow("Show") << "Show"
                          << "text";
    QTest::newRow("show with a space") << "show "
                                       << "text";
    QTest::newRow("hsmok.win close") << "hsmok.win"
                                     << "close";
    QTest::newRow("Win Close") << "hsmok.Win"
                               << "Close";
    QTest::newRow("Win move") << "hsmok.Win"
                              << "move";
    QTest::newRow("Win empty") << "hsmok.Win"
                               << "";
    QTest::newRow("getreg") << "hsmok.getreg"
                            << "args";
    QTest::newRow("stopAnimation") << "stopAnimation"
                                   << "";
    QTest::newRow("hsmok.check") << "hsmok.check"
                                 << "";
    // Begins like unloadSound; a match on the beginning alone would call the stopMan label and
    // show up in the log.
    QTest::newRow("unloadSound2") << "unloadSound2"
                                  << "1";
    QTest::newRow("savePoint") << "savePoint"
                               << "page3,1,2,3,4";
    // In the same way, this must not be taken for show, which would open a box.
    QTest::newRow("showError") << "showError"
                               << "bad range";
    QTest::newRow("hsmok.unload") << "hsmok.unload"
                                  << "";
}

void TestMovieCommandDispatcher::unmatchedCommandsChangeNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, args);
    // With this value a "getreg" wrongly taken for getReg would open the guide, and the log would
    // tell.
    store(QStringLiteral("showHelp"), QStringLiteral("1"));
    m_form->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Hidden beforehand, so that a command that wrongly brings the toolbar up is noticed.
    m_form->asxToolbar1->hide();
    // Taken after the hiding, so that hiding cannot itself make the later comparison fail.
    const QString bar = barState();
    const QSize player = playerTwips();
    {
        // A window opened by mistake would hold the test forever. The watch closes it and leaves a
        // log entry, which fails the comparison below.
        ModalWatch watch;
        send(command, args);
        QCoreApplication::processEvents();
    }
    QCOMPARE(eventLog, QStringList());
    QCOMPARE(m_form->quits, 0);
    QCOMPARE(m_form->failures, QStringList());
    QVERIFY(m_form->asxToolbar1->isHidden());
    QCOMPARE(barState(), bar);
    QCOMPARE(m_form->windowState(), Qt::WindowNoState);
    QCOMPARE(playerTwips(), player);
    QCOMPARE(stored(QStringLiteral("showHelp")), QStringLiteral("1"));
    QCOMPARE(stored(QStringLiteral("soundOn")), QStringLiteral("none"));
}

void TestMovieCommandDispatcher::aFailingStepIsReportedAndTheRestSkipped()
{
    probeLabels = {QStringLiteral("startPlay")};
    // Loaded a second time so that the probe is made with the shortened list, which lacks the
    // stopMan label that unloadMan calls.
    m_form->ShockwaveFlash1->setMovie(QStringLiteral(PROBE_MOVIE));
    m_form->show();
    m_form->asxToolbar1->hide();
    eventLog.clear();
    send(QStringLiteral("unloadMan"));
    QCOMPARE(eventLog, QStringList {u"fatal"_s});
    QVERIFY(m_form->failures.first().contains(QStringLiteral("stopMan")));
    // The toolbar would have come after the label.
    QVERIFY(m_form->asxToolbar1->isHidden());
}

void TestMovieCommandDispatcher::getRegWithoutAMovieFailsBeforeTheGuide()
{
    // This would open the guide if the command got that far, and the log would then hold a "modal"
    // entry as well.
    store(QStringLiteral("showHelp"), QStringLiteral("1"));
    m_form->ShockwaveFlash1->player().unloadMovie(0);
    m_form->show();
    ModalWatch watch;
    // The player raises the command itself; here it comes straight to the handler.
    m_form->dispatcher()->FSCommand(QStringLiteral("hsmok.getReg"), QStringLiteral("args"));
    QCOMPARE(eventLog, QStringList {u"fatal"_s});
}

void TestMovieCommandDispatcher::theGuideCannotBeShownTwice()
{
    m_form->show();
    // The second request comes from inside the first one's modal loop, before the close, so the
    // first guide is still open. It returns because the observed fatal() does.
    ModalWatch watch([this](QWidget *w) {
        // The book asks again while the guide is up.
        send(QStringLiteral("hsmok.Win"), QStringLiteral("showHelp"));
        w->close();
    });
    // Returns only after the watch has closed the guide, so both events are in the log by the next
    // line.
    send(QStringLiteral("hsmok.Win"), QStringLiteral("showHelp"));
    // The extra parentheses keep the macro from splitting the list at its comma. A single "modal"
    // entry shows that no second guide came up.
    QCOMPARE(eventLog, (QStringList {u"modal leftForm"_s, u"fatal"_s}));
    QCOMPARE(m_form->failures.size(), 1);
}

// The form is made of widgets, so this needs the main function that creates a QApplication.
QTEST_MAIN(TestMovieCommandDispatcher)
#include "tst_moviecommanddispatcher.moc"
