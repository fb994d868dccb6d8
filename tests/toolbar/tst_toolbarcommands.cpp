// SPDX-License-Identifier: MIT
// The toolbar's commands through the main window and a probe movie: labels, menus and help.
#include "bridge/shockwaveflash.h"
#include "common/probemovie.h"
#include "help/helpform.h"
#include "movie/player.h"
#include "platform/registry.h"
#include "shell/form1.h"
#include "toolbar/asxtoolbar.h"
#include "toolbar/toolbarcommands.h"

#include <QMenu>
#include <QtTest>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sends toolbar commands to a main window that plays a probe movie, and compares the ordered log
// of what they caused. Most commands enter as a ButtonClick signal with a key; the labels called,
// menus opened and fatal errors reported are appended to one shared log. The probe is steered by
// the variables beside that log, and init() puts its settings back before every data row and makes
// a new window. The probe receives its label list while it is being built, so a test that changes
// the list must load the movie again, whereas frame and answers are looked up at each call.
QStringList eventLog;
// The labels the probe has, and the root frame number it reports (its own when unset).
QStringList probeLabels;
// Read afresh at every query, so a test can set it after the movie has been loaded.
std::optional<QString> probeFrame;
// Commands the probe sends from inside a label, before the label call returns.
QMap<QString, std::pair<QString, QString>> probeAnswers;
// Not owned. It is set each time a probe is built and is valid only as long as that player lives.
movie::Player *probePlayer = nullptr;

// Stays complete; init() copies it to probeLabels, and tests remove labels from that copy only.
const QStringList allLabels {u"indexPage"_s,    u"discuss"_s,    u"soundOn"_s,
                             u"mute"_s,         u"regionLine"_s, u"singleZoomOut"_s,
                             u"singleZoomIn"_s, u"doublePage"_s, u"LoadingSound"_s,
                             u"singleLeft"_s,   u"singleRight"_s};

// The main window with its menus logged instead of opened, and its fatal
// handler observed instead of ending the program.
class ObservedForm1 : public shell::Form1
{
public:
    // The item to choose when a menu opens, as the reader would.
    QString choose;
    // The full messages. The log gets just the word "fatal", so the expected lists do not depend
    // on the wording of an error.
    QStringList failures;

    void openPopup(QMenu *menu) override
    {
        // Logged before the item is triggered, so the menu stands ahead of its consequences: "menu
        // singlePages", then "label singleLeft".
        eventLog << QStringLiteral("menu ") + menu->objectName();
        // The item runs before openPopup returns, so its effects are complete by the time click()
        // comes back.
        if (auto *item = menu->findChild<QAction *>(choose))
            item->trigger();
    }
    // Returns to the caller, so a test can still inspect the buttons after a failure.
    void fatal(const QString &what) override
    {
        failures << what;
        eventLog << QStringLiteral("fatal");
    }
};

// "name(caption)" for each item, submenus with their items in brackets.
QString describe(const QMenu *menu)
{
    QStringList items;
    for (QAction *action : menu->actions()) {
        // Passing both values in one arg() call replaces them in a single pass, so a percent sign
        // in a name or caption is not taken for a place marker. An action with neither name nor
        // text, such as a separator, gives "()".
        QString item = QStringLiteral("%1(%2)").arg(action->objectName(), action->text());
        // Calls itself for a submenu, giving for example
        // "addNotes1(新增註解)[leftNote(左頁),rightNote(右頁)]".
        if (action->menu())
            item += QLatin1Char('[') + describe(action->menu()) + QLatin1Char(']');
        items << item;
    }
    return items.join(QLatin1Char(','));
}

} // namespace

// init() and cleanup() run around every data row, not just every test, so each row gets a new
// window and a cleared log.
class TestToolbarCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysCallTheirLabels_data();
    void keysCallTheirLabels();
    void aFailingCallIsPassedOver_data();
    void aFailingCallIsPassedOver();
    void noteAndBookmarkMenusFollowTheRootFrame_data();
    void noteAndBookmarkMenusFollowTheRootFrame();
    void doublePageEndsInTheDoublePageSet_data();
    void doublePageEndsInTheDoublePageSet();
    void singlePageItemsSwapTheModeButtons_data();
    void singlePageItemsSwapTheModeButtons();
    void menusCarryTheirItems_data();
    void menusCarryTheirItems();
    void clicksOnTheBarReachTheHandler();
    void helpShowsOneModelessWindow();

private:
    // Emits the bar's signal directly with no button, so the handler has to work from the key
    // alone. It also gets past the disabled state, which lets keys such as "player" and "Buy" be
    // tried.
    void click(const QString &key) { emit m_form->asxToolbar1->ButtonClick(nullptr, key); }
    void loadProbe()
    {
        // Loading builds a new probe with the labels probeLabels holds at that moment.
        m_form->ShockwaveFlash1->setMovie(QStringLiteral(PROBE_MOVIE));
        // Cleared after the load, so labels called while the movie starts do not count towards a
        // test.
        eventLog.clear();
    }

    // Holds the registry file for the whole run and is removed together with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<ObservedForm1> m_form;
};

void TestToolbarCommands::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Set before the first window is made, so settings are read from and written to the temporary
    // directory.
    platform::setRegistryHivePath(m_dir.filePath(QStringLiteral("hive.txt")));
    // Registered once, but the function runs for every probe that is built, so it always picks up
    // the current player and labels.
    probe::registerProbe([](movie::Player &player) {
        probePlayer = &player;
        probe::Hooks hooks;
        hooks.label = [](const QString &label) {
            eventLog << QStringLiteral("label ") + label;
            // The answer goes out while the label call is still running, so the window handles it
            // in the middle of its own click handler.
            if (probeAnswers.contains(label))
                probePlayer->fscommand(probeAnswers[label].first, probeAnswers[label].second);
        };
        hooks.get = [](const QString &name) -> std::optional<movie::Value> {
            // Only the frame number is replaced, and only when a test has set one. Returning
            // nullopt leaves every other name to the probe.
            if (name == QLatin1String("_currentframe") && probeFrame)
                return movie::Value(*probeFrame);
            return std::nullopt;
        };
        return std::make_unique<probe::ProbeRoot>(std::move(hooks), probeLabels);
    });
}

void TestToolbarCommands::init()
{
    // The settings come before loadProbe() because the labels are handed over when the probe is
    // built.
    probeLabels = allLabels;
    probeFrame.reset();
    probeAnswers.clear();
    m_form = std::make_unique<ObservedForm1>();
    // Switched off before the probe is loaded, so the movie does not start with a running clock.
    m_form->ShockwaveFlash1->setClockRunning(false);
    loadProbe();
}

void TestToolbarCommands::cleanup()
{
    m_form.reset();
    // Objects given to deleteLater() would otherwise wait for an event loop and live on into the
    // next row. The null receiver covers all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestToolbarCommands::keysCallTheirLabels_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("downloadOpen");
    // The complete log in order; an empty list means that the key must do nothing at all.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Index") << u"Index"_s << false << QStringList {u"label indexPage"_s};
    QTest::newRow("Discuss") << u"Discuss"_s << false << QStringList {u"label discuss"_s};
    // The pairs: the muted state's button turns the sound on.
    QTest::newRow("mute") << u"mute"_s << false << QStringList {u"label soundOn"_s};
    QTest::newRow("soundOn") << u"soundOn"_s << false << QStringList {u"label mute"_s};
    QTest::newRow("regionLine") << u"regionLine"_s << false << QStringList {u"label regionLine"_s};
    QTest::newRow("regionLine2") << u"regionLine2"_s << false
                                 << QStringList {u"label regionLine"_s};
    // The toolbar key and the movie's label have different names here, so the handler has to
    // translate rather than pass the key on.
    QTest::newRow("zoomOut") << u"zoomOut"_s << false << QStringList {u"label singleZoomOut"_s};
    QTest::newRow("zoomIn") << u"zoomIn"_s << false << QStringList {u"label singleZoomIn"_s};
    QTest::newRow("doublePage") << u"doublePage"_s << false << QStringList {u"label doublePage"_s};
    // The only key in this table that opens a menu; no label is called until an item is chosen.
    QTest::newRow("singlePage") << u"singlePage"_s << false << QStringList {u"menu singlePages"_s};
    QTest::newRow("player") << u"player"_s << false << QStringList {u"label LoadingSound"_s};
    // The same key as the row before. The open download alone is what suppresses the label.
    QTest::newRow("player while downloading") << "player" << true << QStringList();
    // Keys are case-sensitive: "Index" calls its label, "index" does nothing.
    QTest::newRow("index") << "index" << false << QStringList();
    QTest::newRow("Buy") << "Buy" << false << QStringList();
    QTest::newRow("empty key") << "" << false << QStringList();
}

void TestToolbarCommands::keysCallTheirLabels()
{
    QFETCH(QString, key);
    QFETCH(bool, downloadOpen);
    QFETCH(QStringList, expected);
    // Has to be set before the click, because the handler looks at it while the signal is being
    // delivered.
    m_form->isDownloadOpen = downloadOpen;
    click(key);
    QCOMPARE(eventLog, expected);
    // A key that is ignored must be ignored quietly, so the empty log is not enough by itself.
    QCOMPARE(m_form->failures, QStringList());
}

void TestToolbarCommands::aFailingCallIsPassedOver_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("singlePageShown");
    QTest::newRow("doublePage") << "doublePage" << u""_s << QStringList {u"label doublePage"_s}
                                << false;
    // The label fails; the button is hidden all the same.
    QTest::newRow("doublePage without its label") << "doublePage"
                                                  << "doublePage" << QStringList() << false;
    // Index has nothing to do with button 5, so the button stays shown whether or not the label
    // exists.
    QTest::newRow("Index without its label") << "Index"
                                             << "indexPage" << QStringList() << true;
}

void TestToolbarCommands::aFailingCallIsPassedOver()
{
    QFETCH(QString, key);
    QFETCH(QString, missing);
    QFETCH(QStringList, expected);
    QFETCH(bool, singlePageShown);
    // The label is removed first and the movie loaded second; the probe already running was built
    // with the full list.
    probeLabels.removeAll(missing);
    loadProbe();
    click(key);
    QCOMPARE(eventLog, expected);
    // Button 5 is singlePage. It shows whether the handler did its own part although the label
    // call failed.
    QCOMPARE(m_form->asxToolbar1->ButtonVisible(5), singlePageShown);
    QCOMPARE(m_form->failures, QStringList());
}

void TestToolbarCommands::noteAndBookmarkMenusFollowTheRootFrame_data()
{
    // Frame 1 selects the menus ending in 1. Any other value, readable or not, falls back to those
    // ending in 2.
    QTest::addColumn<QString>("frame"); // null: the player has no movie
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("double page, Note") << "1"
                                       << "Note"
                                       << "Notes1";
    QTest::newRow("double page, bookmark") << "1"
                                           << "bookmark"
                                           << "Bookmark1";
    QTest::newRow("single page, Note") << "2"
                                       << "Note"
                                       << "Notes2";
    QTest::newRow("single page, bookmark") << "2"
                                           << "bookmark"
                                           << "Bookmark2";
    QTest::newRow("unreadable, Note") << QString() << "Note"
                                      << "Notes2";
    QTest::newRow("unreadable, bookmark") << QString() << "bookmark"
                                          << "Bookmark2";
    QTest::newRow("not a number") << "one"
                                  << "Note"
                                  << "Notes2";
    QTest::newRow("blanks around 1") << " 1 "
                                     << "bookmark"
                                     << "Bookmark1";
    // Compared as a number, not as text, so "1.0" counts as frame 1 just as " 1 " does.
    QTest::newRow("1.0") << "1.0"
                         << "Note"
                         << "Notes1";
    // 65537 is 65536 + 1 and would become 1 if cut to 16 bits, which would wrongly open Notes1.
    QTest::newRow("out of range") << "65537"
                                  << "Note"
                                  << "Notes2";
}

void TestToolbarCommands::noteAndBookmarkMenusFollowTheRootFrame()
{
    QFETCH(QString, frame);
    QFETCH(QString, key);
    QFETCH(QString, menu);
    // A null string stands for no movie at all, which differs from a movie that reports an odd
    // frame. The frame hook is then not replaced but has no movie to serve.
    if (frame.isNull())
        m_form->ShockwaveFlash1->player().unloadMovie(0);
    else
        probeFrame = frame;
    click(key);
    // The whole log is compared, so opening both menus of a pair would fail as well.
    QCOMPARE(eventLog, QStringList {QStringLiteral("menu ") + menu});
}

void TestToolbarCommands::doublePageEndsInTheDoublePageSet_data()
{
    QTest::addColumn<QString>("answer"); // when the movie sends "noZoom"
    QTest::addColumn<QString>("missing");
    // Read from left to right, "0010" means that 3, 4 and 6 are hidden and 5 is shown; "1101" is
    // the exact opposite.
    QTest::addColumn<QString>("shown"); // buttons 3 to 6, 1 for shown
    // Fixes an order inside the handler: button 5 must be hidden before the label is called.
    // Hiding it afterwards would undo the movie's answer and end in "0000".
    QTest::newRow("the movie answers inside the label") << "at once"
                                                        << ""
                                                        << "0010";
    QTest::newRow("the movie answers afterwards") << "later"
                                                  << ""
                                                  << "0010";
    // Without the label nothing settles the buttons: only 5 is hidden.
    QTest::newRow("doublePage without its label") << "never"
                                                  << "doublePage"
                                                  << "1101";
}

void TestToolbarCommands::doublePageEndsInTheDoublePageSet()
{
    QFETCH(QString, answer);
    QFETCH(QString, missing);
    QFETCH(QString, shown);
    const QString noZoom = QStringLiteral("noZoom"), command = QStringLiteral("hsmok.Toolbar");
    // Only prepares the answer; the label hook sends it when the click calls doublePage.
    if (answer == QLatin1String("at once"))
        probeAnswers.insert(QStringLiteral("doublePage"), {command, noZoom});
    probeLabels.removeAll(missing);
    loadProbe();
    // In single-page mode, with the single-page set on the bar.
    emit m_form->ShockwaveFlash1->FSCommand(command, QStringLiteral("withZoom"));
    click(QStringLiteral("doublePage"));
    // Arrives after the click handler has finished, and must lead to the same buttons as the
    // answer given inside the label.
    if (answer == QLatin1String("later"))
        emit m_form->ShockwaveFlash1->FSCommand(command, noZoom);
    QString seen;
    // Buttons 3 to 6 are zoomIn, zoomOut, singlePage and doublePage. One string makes a failure
    // show all four at once.
    for (short i = 3; i <= 6; ++i)
        seen += m_form->asxToolbar1->ButtonVisible(i) ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(seen, shown);
    QCOMPARE(m_form->failures, QStringList());
}

void TestToolbarCommands::singlePageItemsSwapTheModeButtons_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("expected");
    // True when button 5 has given way to button 6.
    QTest::addColumn<bool>("swapped");
    // The menu entry comes first because the item is chosen while the menu is being opened.
    QTest::newRow("leftSingle") << "leftSingle" << u""_s
                                << QStringList {u"menu singlePages"_s, u"label singleLeft"_s}
                                << true;
    QTest::newRow("rightSingle") << "rightSingle" << u""_s
                                 << QStringList {u"menu singlePages"_s, u"label singleRight"_s}
                                 << true;
    // No guard here: the failure is reported and the buttons stay.
    QTest::newRow("leftSingle without its label")
        << "leftSingle" << u"singleLeft"_s << QStringList {u"menu singlePages"_s, u"fatal"_s}
        << false;
}

void TestToolbarCommands::singlePageItemsSwapTheModeButtons()
{
    QFETCH(QString, item);
    QFETCH(QString, missing);
    QFETCH(QStringList, expected);
    QFETCH(bool, swapped);
    probeLabels.removeAll(missing);
    loadProbe();
    toolbar::AsxToolbar *bar = m_form->asxToolbar1;
    // Begins with 5 shown and 6 hidden, so a swap is visible on both buttons.
    bar->setButtonVisible(6, false); // the double-page set
    // Has to be set before the click, since openPopup picks the item during it.
    m_form->choose = item;
    click(QStringLiteral("singlePage"));
    QCOMPARE(eventLog, expected);
    // The two buttons must be opposite in every row. When the label fails both keep their starting
    // state, so the swap has to come after the label call.
    QCOMPARE(bar->ButtonVisible(5), !swapped);
    QCOMPARE(bar->ButtonVisible(6), swapped);
}

void TestToolbarCommands::menusCarryTheirItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Written in the format of describe(), so names, captions, order and nesting are all compared
    // at once.
    QTest::addColumn<QString>("items");
    // The "()" between close and print is an entry with no name and no caption.
    QTest::newRow("Tarquel")
        << "Tarquel"
        << "Tarquel"
        << "About(關於翻頁電子書),close(關閉),(),print(列印…),markerLine(螢光筆)";
    // The object name and the title differ by one letter; code finds the menu by the first.
    QTest::newRow("singlePages") << "singlePages"
                                 << "singlePage"
                                 << "leftSingle(左頁),rightSingle(右頁)";
    QTest::newRow("Notes1")
        << "Notes1"
        << "Note"
        << "addNotes1(新增註解)[leftNote(左頁),rightNote(右頁)],noteAdmin1(註解管理)";
    QTest::newRow("Notes2") << "Notes2"
                            << "Note"
                            << "addNotes2(新增註解),noteAdmin2(註解管理)";
    // The two literals are joined by the compiler into one expected string.
    QTest::newRow("Bookmark1") << "Bookmark1"
                               << "Bookmark"
                               << "addBookmark1(新增書籤)[leftBookmark(左頁),rightBookmark(右頁)],"
                                  "bookmarkAdmin1(書籤管理)";
    QTest::newRow("Bookmark2") << "Bookmark2"
                               << "Bookmark"
                               << "addBookmark2(新增書籤),bookmarkAdmin2(書籤管理)";
}

void TestToolbarCommands::menusCarryTheirItems()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, items);
    // Looks only at the window's direct children, so a menu nested in another one would not be
    // found.
    auto *menu = m_form->findChild<QMenu *>(name, Qt::FindDirectChildrenOnly);
    // Ends the test here when the menu is not found, before the pointer is used.
    QVERIFY(menu);
    QCOMPARE(menu->title(), caption);
    QCOMPARE(describe(menu), items);
    QVERIFY(!menu->isVisible());
}

void TestToolbarCommands::clicksOnTheBarReachTheHandler()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The bar is shown explicitly, so that its buttons can take real mouse clicks.
    m_form->asxToolbar1->show();
    // Button 13 is regionLine2. Unlike click(), this goes through the button itself, so it covers
    // the whole way from mouse to label.
    auto *button = m_form->asxToolbar1->findChild<QAbstractButton *>(QStringLiteral("button13"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Button 2 ("player") stays disabled in this book: its click asks for nothing.
    QTest::mouseClick(m_form->asxToolbar1->findChild<QAbstractButton *>(QStringLiteral("button2")),
                      Qt::LeftButton);
    // One entry for two clicks; regionLine2 shares the label of regionLine.
    QCOMPARE(eventLog, QStringList {u"label regionLine"_s});
}

void TestToolbarCommands::helpShowsOneModelessWindow()
{
    m_form->show();
    click(QStringLiteral("Help"));
    // A QPointer turns null when its object is deleted, which the check after closing depends on;
    // a plain pointer would dangle.
    QPointer<help::helpForm> first = m_form->helpWindow();
    QVERIFY(first && first->isVisible());
    // As a child of the main window, the help window is destroyed together with it.
    QCOMPARE(first->parentWidget(), m_form.get());
    QVERIFY(!first->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    // Again while it is open: the same window, brought forward.
    click(QStringLiteral("Help"));
    // The pointer alone could match while a second window had also been opened, so the top-level
    // windows are counted as well.
    QCOMPARE(m_form->helpWindow(), first.data());
    const auto windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<help::helpForm *>(w); }),
             1);
    // Closed, it is gone; the next click loads a new one.
    first->close();
    // The window is deleted through a deferred event, and no event loop runs here to deliver it,
    // so it is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    click(QStringLiteral("Help"));
    // The closed window is already gone, so a visible one can only have been made by this click.
    QVERIFY(m_form->helpWindow() && m_form->helpWindow()->isVisible());
}

// Supplies main() with an application object, which the widgets need. The moc output follows
// because the class is declared in this .cpp file.
QTEST_MAIN(TestToolbarCommands)
#include "tst_toolbarcommands.moc"
