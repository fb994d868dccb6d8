// SPDX-License-Identifier: MIT
// The right-click hook: finding the player's window and catching only its right button.
#include "bridge/shockwaveflash.h"
#include "shell/moviewindowhook.h"

#include <QMenu>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using shell::MovieWindowHook;

namespace {

// A window as another component would make it: a class name of its own and
// a count of what reaches its own handlers.
class ForeignWindow : public QWidget
{
public:
    // The name goes into the windowClass property, which MovieWindowHook::windowClassName() reads
    // back, so a plain widget can pass for a window of any class. The size leaves room for the
    // clicks the tests make.
    ForeignWindow(const QString &className, QWidget *parent)
        : QWidget(parent)
    {
        setProperty("windowClass", className);
        resize(200, 200);
    }
    // Entries are in order of arrival, so a test can compare both what came through and its
    // sequence.
    QStringList seen;

protected:
    // Events are noted before QWidget handles them. What the hook consumes does not get this far,
    // so an empty list means that it let none of the noted kinds through.
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            // The button is written as its enum value, so a left press reads "press 1". Expected
            // texts are built in the same way.
            seen << QStringLiteral("press %1").arg(static_cast<QMouseEvent *>(e)->button());
            break;
        case QEvent::MouseButtonRelease:
            seen << QStringLiteral("release %1").arg(static_cast<QMouseEvent *>(e)->button());
            break;
        case QEvent::ContextMenu:
            seen << QStringLiteral("context menu");
            break;
        case QEvent::KeyPress:
            seen << QStringLiteral("key");
            break;
        case QEvent::Wheel:
            seen << QStringLiteral("wheel");
            break;
        default:
            break;
        }
        return QWidget::event(e);
    }
};

} // namespace

class TestMovieWindowHook : public QObject
{
    Q_OBJECT
private slots:
    void recognisesPlayerWindowClasses_data();
    void recognisesPlayerWindowClasses();
    void hooksTheFirstMatchInEnumerationOrder();
    void findsNothingWhereNothingMatches();
    void rightButtonOpensTheMenuAndIsConsumed();
    void otherInputReachesThePlayer();
    void ourOwnPlayerNeverShowsItsContextMenu();
};

void TestMovieWindowHook::recognisesPlayerWindowClasses_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("matches");
    // The player's class name has to match as a whole, so one more letter at the end is refused.
    // "ATL:" is a prefix instead: it is case-sensitive, and anything or nothing may follow it.
    QTest::newRow("flash player") << "MacromediaFlashPlayerActiveX" << true;
    QTest::newRow("flash player and more") << "MacromediaFlashPlayerActiveXx" << false;
    QTest::newRow("atl host") << "ATL:0F1E2D3C" << true;
    QTest::newRow("atl lower case") << "atl:0f1e2d3c" << false;
    QTest::newRow("atl alone") << "ATL:" << true;
    QTest::newRow("our player") << "bridge::ShockwaveFlash" << true;
    QTest::newRow("plain widget") << "QWidget" << false;
}

void TestMovieWindowHook::recognisesPlayerWindowClasses()
{
    QFETCH(QString, className);
    QFETCH(bool, matches);
    QCOMPARE(MovieWindowHook::isMovieWindowClass(className), matches);
    QWidget parent;
    ForeignWindow window(className, &parent);
    QCOMPARE(MovieWindowHook::windowClassName(&window), className);
}

void TestMovieWindowHook::hooksTheFirstMatchInEnumerationOrder()
{
    QWidget top;
    // The ATL window sits one level below the first child, while two other windows that would
    // match are later children of top. The nested one must win, because the walk goes down into a
    // child before it moves on to the next.
    auto *plain = new ForeignWindow(QStringLiteral("Static"), &top);
    auto *nested = new ForeignWindow(QStringLiteral("ATL:00000001"), plain);
    new ForeignWindow(QStringLiteral("MacromediaFlashPlayerActiveX"), &top);
    new bridge::ShockwaveFlash(&top);

    QMenu menu;
    MovieWindowHook hook(&menu);
    QStringList visited;
    // The callback's result tells the walk whether to go on, so findMovieWindow's answer is passed
    // back unchanged while each name is recorded.
    MovieWindowHook::enumChildWindows(&top, [&](QWidget *w, int extra) {
        visited << MovieWindowHook::windowClassName(w);
        return hook.findMovieWindow(w, extra);
    });
    // Children come before their own descendants, and the walk stops at the first match.
    QCOMPARE(visited, (QStringList {u"Static"_s, u"ATL:00000001"_s}));
    QCOMPARE(hook.movieWindow(), nested);
}

void TestMovieWindowHook::findsNothingWhereNothingMatches()
{
    QWidget top;
    new ForeignWindow(QStringLiteral("Button"), &top);
    QMenu menu;
    MovieWindowHook hook(&menu);
    MovieWindowHook::enumChildWindows(
        &top, [&](QWidget *w, int extra) { return hook.findMovieWindow(w, extra); });
    QVERIFY(!hook.movieWindow());
    // Hooking with no window found must do nothing and leave the hook unset.
    hook.hookMovieWindow();
    QVERIFY(!hook.isHooked());
}

void TestMovieWindowHook::rightButtonOpensTheMenuAndIsConsumed()
{
    QWidget top;
    auto *player = new ForeignWindow(QStringLiteral("MacromediaFlashPlayerActiveX"), &top);
    top.resize(300, 300);
    top.show();
    // The window has to be on the screen before the simulated clicks are sent and the menu
    // position is compared.
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QMenu menu(QStringLiteral("Tarquel"));
    menu.addAction(QStringLiteral("關於翻頁電子書"));
    menu.addAction(QStringLiteral("關閉"));
    MovieWindowHook hook(&menu);
    MovieWindowHook::enumChildWindows(
        &top, [&](QWidget *w, int extra) { return hook.findMovieWindow(w, extra); });
    // The walk above has to come first, since this hooks the window it found.
    hook.hookMovieWindow();

    bool menuShown = false;
    QPoint shownAt;
    // The timer is set before the press because the menu is open while the press is still being
    // handled. It fires during that time, notes the state of the menu and closes it so that the
    // press can return.
    QTimer::singleShot(0, [&] {
        menuShown = menu.isVisible();
        shownAt = menu.pos();
        menu.close();
    });
    QTest::mousePress(player, Qt::RightButton, {}, QPoint(40, 50));
    QVERIFY(menuShown);
    // The menu's corner must be at the click itself, converted from the player's coordinates to
    // the screen's.
    QCOMPARE(shownAt, player->mapToGlobal(QPoint(40, 50)));
    QTest::mouseRelease(player, Qt::RightButton, {}, QPoint(40, 50));
    // A right click can also bring a context menu event, so one is sent by hand to show that it is
    // stopped as well.
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(40, 50),
                              player->mapToGlobal(QPoint(40, 50)));
    QCoreApplication::sendEvent(player, &context);
    // The press, the release and the context menu event were all swallowed.
    QCOMPARE(player->seen, QStringList());
}

void TestMovieWindowHook::otherInputReachesThePlayer()
{
    QWidget top;
    auto *player = new ForeignWindow(QStringLiteral("ATL:5A5A5A5A"), &top);
    QMenu menu;
    MovieWindowHook hook(&menu);
    MovieWindowHook::enumChildWindows(
        &top, [&](QWidget *w, int extra) { return hook.findMovieWindow(w, extra); });
    hook.hookMovieWindow();
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QTest::mousePress(player, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(player, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(player, Qt::Key_Right);
    // A wheel event built by hand, with an angle of 120, which is one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(10, 10), player->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(player, &wheel);
    // The whole list is compared, so an event that is lost, doubled or out of order fails the
    // test.
    QCOMPARE(
        player->seen,
        (QStringList {QStringLiteral("press %1").arg(Qt::LeftButton),
                      QStringLiteral("release %1").arg(Qt::LeftButton), u"key"_s, u"wheel"_s}));
    QVERIFY(!menu.isVisible());
}

void TestMovieWindowHook::ourOwnPlayerNeverShowsItsContextMenu()
{
    QWidget top;
    auto *player = new bridge::ShockwaveFlash(&top);
    player->resize(200, 200);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    // Without the hook the player offers its own menu.
    {
        QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5),
                                  player->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(player, &context);
        // The player's menu is a child object known by its name, which lets the test find it
        // without access to the player's internals.
        auto *own = player->findChild<QMenu *>(QStringLiteral("playerContextMenu"));
        QVERIFY(own && own->isVisible());
        // Closed here, so that the last check can tell whether the second context menu event
        // opened it again.
        own->close();
    }
    QMenu menu;
    MovieWindowHook hook(&menu);
    MovieWindowHook::enumChildWindows(
        &top, [&](QWidget *w, int extra) { return hook.findMovieWindow(w, extra); });
    // No windowClass property was set on this one; the player is recognised by its own class name.
    QCOMPARE(hook.movieWindow(), player);
    hook.hookMovieWindow();
    // Queued before the press for the same reason as above: the hook's menu has to be closed from
    // within.
    QTimer::singleShot(0, &menu, &QMenu::close);
    QTest::mousePress(player, Qt::RightButton, {}, QPoint(5, 5));
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5),
                              player->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(player, &context);
    // The menu object outlives its closing and is still found, so the check is on whether it is
    // visible.
    QVERIFY(!player->findChild<QMenu *>(QStringLiteral("playerContextMenu"))->isVisible());
}

QTEST_MAIN(TestMovieWindowHook)
#include "tst_moviewindowhook.moc"
