// SPDX-License-Identifier: MIT
// The toolbar: its buttons at start, clicks, hidden and disabled buttons, twips and icons.
#include "platform/controlerror.h"
#include "toolbar/asxtoolbar.h"
#include "toolbar/toolbarbutton.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>
#include <QToolTip>

#include <functional>

using namespace Qt::Literals::StringLiterals;

using toolbar::AsxToolbar;
using toolbar::ToolbarButton;

namespace {

// Drives an AsxToolbar from outside and checks both what it reports and what it paints. Each test
// builds a bar of its own, so no button state carries over from one data row to the next. The
// painting tests render the bar to an image, cut one button's icon out of it and judge the pixels
// by count or by channel difference. Two pairs of states are kept apart throughout: a button's own
// visible flag against Qt's isVisible(), and its recorded Enabled() against Qt's isEnabled(),
// which follows only after UpdateButton and UpdateBar.
const QRgb barGrey = qRgb(0xC0, 0xC0, 0xC0);

// Paints the bar off screen. The image has size times ratio pixels but carries the ratio, so the
// bar still draws in its own coordinates: 553 x 38 at ratio 2.0 gives 1106 x 76 pixels.
QImage renderBar(AsxToolbar &bar, qreal ratio = 1.0)
{
    QImage image(bar.size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    // Magenta occurs in no expected result, so a spot the bar fails to paint differs from barGrey
    // and also counts as coloured.
    image.fill(Qt::magenta);
    bar.render(&image);
    return image;
}

// The button's icon square, in the image's device pixels.
QImage iconArea(const QImage &image, AsxToolbar &bar, short index)
{
    // The button's geometry is used directly as a position in the bar's image, which holds only
    // while the buttons are direct children of the bar.
    ToolbarButton &button = bar.Button(index);
    const int extent = button.iconExtent();
    const QPoint origin = button.geometry().topLeft()
        + QPoint((button.width() - extent) / 2, (button.height() - extent) / 2);
    const qreal ratio = image.devicePixelRatio();
    // QImage::copy works in device pixels, so position and size are both scaled. An extent of 25
    // at ratio 2.0 yields a 50 x 50 area.
    const QImage area = image.copy(QRect(origin * ratio, QSize(extent, extent) * ratio));
    return area;
}

// Counts exact mismatches, so even a faint antialiased edge counts. The comparison includes alpha,
// which qRgb sets to 255 in the background colour.
int pixelsUnlike(const QImage &area, QRgb background)
{
    int count = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            count += area.pixel(x, y) != background;
    return count;
}

int colouredPixels(const QImage &area)
{
    int count = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QColor c = area.pixelColor(x, y);
            // Greys have saturation 0. The limit of 60 out of 255 lets weak tints pass as grey:
            // (255, 200, 200) has about 55 and is not counted, (255, 180, 180) has about 75 and
            // is.
            count += c.hsvSaturation() > 60;
        }
    return count;
}

// Returns the worst single channel over all pixels, ignoring alpha: (10, 20, 30) against (12, 90,
// 25) gives 70. The loops run over the size of a, so b must be at least as large.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot named like a test with _data added fills that test's table and is not run as a test itself.
class TestAsxToolbar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startTable_data();
    void startTable();
    void indexNamesAreTheKeys();
    void barSettings();

    void click_data();
    void click();

    void closesUpHiddenButtons_data();
    void closesUpHiddenButtons();
    void visibilityWhileBarHidden();

    void enabledNeedsUpdateToShow();

    void badIndexThrows_data();
    void badIndexThrows();

    void heightInTwips_data();
    void heightInTwips();

    void toolTipShowsText();

    void iconsPaint_data();
    void iconsPaint();
    void disabledIconIsGreyed_data();
    void disabledIconIsGreyed();
    void iconsCrispAtDoubleRatio();
};

void TestAsxToolbar::initTestCase()
{
    // Sends QStandardPaths to test locations before the first bar exists, so the user's own files
    // stay out of reach.
    QStandardPaths::setTestModeEnabled(true);
}

// The state every button must have in a new bar; click() runs over the same rows. Buttons 2, 11
// and 16 start disabled, and 10 is the only hidden one.
void TestAsxToolbar::startTable_data()
{
    QTest::addColumn<short>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");

    // The index needs the short cast because the column is declared as short, and Qt Test checks
    // the type of each streamed value against its column.
    QTest::newRow("1 Index") << short(1) << "Index"
                             << "目錄" << true << true;
    QTest::newRow("2 player") << short(2) << "player"
                              << "撥放導讀" << false << true;
    QTest::newRow("3 zoomIn") << short(3) << "zoomIn"
                              << "放大" << true << true;
    QTest::newRow("4 zoomOut") << short(4) << "zoomOut"
                               << "縮小" << true << true;
    QTest::newRow("5 singlePage") << short(5) << "singlePage"
                                  << "單頁模式" << true << true;
    QTest::newRow("6 doublePage") << short(6) << "doublePage"
                                  << "雙頁模式" << true << true;
    QTest::newRow("7 Note") << short(7) << "Note"
                            << "註解" << true << true;
    QTest::newRow("8 bookmark") << short(8) << "bookmark"
                                << "書籤" << true << true;
    QTest::newRow("9 mute") << short(9) << "mute"
                            << "靜音" << true << true;
    // Hidden and enabled at once, which shows that the two flags are independent. It has the same
    // tooltip as button 9, so only the key tells the pair apart.
    QTest::newRow("10 soundOn") << short(10) << "soundOn"
                                << "靜音" << true << false;
    // Disabled but visible, so this slot keeps its place in the row although it has neither key
    // nor tooltip.
    QTest::newRow("11 blank") << short(11) << ""
                              << "" << false << true;
    QTest::newRow("12 regionLine") << short(12) << "regionLine"
                                   << "標示線" << true << true;
    QTest::newRow("13 regionLine2") << short(13) << "regionLine2"
                                    << "標示線" << true << true;
    QTest::newRow("14 Discuss") << short(14) << "Discuss"
                                << "討論" << true << true;
    QTest::newRow("15 Help") << short(15) << "Help"
                             << "說明" << true << true;
    QTest::newRow("16 Buy") << short(16) << "Buy"
                            << "購買" << false << true;
}

void TestAsxToolbar::startTable()
{
    QFETCH(short, index);
    QFETCH(QString, key);
    QFETCH(QString, toolTip);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);

    AsxToolbar bar;
    // A child widget's isVisible() stays false until its parent is shown, so the visibility check
    // below needs this.
    bar.show();
    ToolbarButton &button = bar.Button(index);
    QCOMPARE(button.Index(), index);
    QCOMPARE(button.Key(), key);
    QCOMPARE(button.ToolTipText(), toolTip);
    QCOMPARE(button.toolTip(), toolTip);
    QCOMPARE(button.Enabled(), enabled);
    QCOMPARE(button.isEnabled(), enabled); // shown as it is recorded from the start
    QCOMPARE(bar.ButtonVisible(index), visible);
    QCOMPARE(button.isVisible(), visible);

    // Lookup by object name must lead to the same object as Button(index), since callers may hold
    // nothing but the bar and a name such as "button13".
    auto *found = bar.findChild<ToolbarButton *>(QStringLiteral("button%1").arg(index));
    QCOMPARE(found, &button);
    // Button 15 is the one exception in icon size. The centring in iconArea relies on this value.
    QCOMPARE(button.iconExtent(), index == 15 ? 24 : 25);
}

void TestAsxToolbar::indexNamesAreTheKeys()
{
    // The commands name buttons by these; each must stand for the button of that key.
    const std::pair<AsxToolbar::ButtonIndex, const char *> names[] = {
        {AsxToolbar::Index, "Index"},
        {AsxToolbar::player, "player"},
        {AsxToolbar::zoomIn, "zoomIn"},
        {AsxToolbar::zoomOut, "zoomOut"},
        {AsxToolbar::singlePage, "singlePage"},
        {AsxToolbar::doublePage, "doublePage"},
        {AsxToolbar::Note, "Note"},
        {AsxToolbar::bookmark, "bookmark"},
        {AsxToolbar::mute, "mute"},
        {AsxToolbar::soundOn, "soundOn"},
        {AsxToolbar::blank, ""},
        {AsxToolbar::regionLine, "regionLine"},
        {AsxToolbar::regionLine2, "regionLine2"},
        {AsxToolbar::Discuss, "Discuss"},
        {AsxToolbar::Help, "Help"},
        {AsxToolbar::Buy, "Buy"},
    };
    // All sixteen keys differ, so an enumerator with the wrong number reaches another button and
    // its key does not match. This also catches mute and soundOn being swapped.
    AsxToolbar bar;
    for (const auto &[index, key] : names)
        QCOMPARE(bar.Button(index).Key(), QLatin1StringView(key));
}

void TestAsxToolbar::barSettings()
{
    AsxToolbar bar;
    QCOMPARE(bar.objectName(), QStringLiteral("asxToolbar1"));
    // There are 15 twips to a pixel here: 8295 / 15 = 553 and 570 / 15 = 38.
    QCOMPARE(bar.size(), QSize(553, 38)); // 8295 x 570 twips
    QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);
    // findChildren also returns hidden widgets, so button 10 is among the 16.
    QCOMPARE(bar.findChildren<ToolbarButton *>().size(), 16);

    // The back colour shows between and around the buttons.
    const QImage image = renderBar(bar);
    // Two opposite corners are enough to show that the grey reaches the full size of the bar;
    // unpainted corners would still be magenta.
    QCOMPARE(image.pixel(0, 0), barGrey);
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), barGrey);
}

void TestAsxToolbar::click_data()
{
    // Brings the toolTip column along too; click() simply does not fetch it.
    startTable_data();
}

void TestAsxToolbar::click()
{
    QFETCH(short, index);
    QFETCH(QString, key);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);

    AsxToolbar bar;
    bar.show();
    // The spy records only signals emitted after it is made, so it has to exist before the click.
    QSignalSpy spy(&bar, &AsxToolbar::ButtonClick);
    QTest::mouseClick(&bar.Button(index), Qt::LeftButton);

    // Disabled buttons and the hidden sound button raise nothing.
    const bool raises = enabled && visible;
    QCOMPARE(spy.size(), raises ? 1 : 0);
    // The recorded arguments may be read only when a signal arrived, because at(0) on an empty spy
    // is out of range.
    if (raises) {
        // The signal carries the button itself and then its key, so a handler can go by either
        // one.
        QCOMPARE(spy.at(0).at(0).value<ToolbarButton *>(), &bar.Button(index));
        QCOMPARE(spy.at(0).at(1).toString(), key);
    }
}

// All of hide is applied before show, so an index in both lists ends up shown.
void TestAsxToolbar::closesUpHiddenButtons_data()
{
    QTest::addColumn<QList<short>>("hide");
    QTest::addColumn<QList<short>>("show");

    QTest::newRow("start") << QList<short> {} << QList<short> {};
    // Button 5 is already shown at this point, so the row also checks that showing a shown button
    // leaves the layout alone.
    QTest::newRow("noZoom") << QList<short> {3, 4, 6} << QList<short> {5};
    QTest::newRow("withZoom then noZoom") << QList<short> {5, 3, 4, 6} << QList<short> {3, 4, 6, 5};
    QTest::newRow("soundOn pair") << QList<short> {9} << QList<short> {10};
    QTest::newRow("withoutLine") << QList<short> {12} << QList<short> {13};
    QTest::newRow("first and last gone") << QList<short> {1, 16} << QList<short> {};
    // Leaves out 10, which is hidden from the start, so that no button at all remains.
    QTest::newRow("all gone") << QList<short> {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16}
                              << QList<short> {};
}

void TestAsxToolbar::closesUpHiddenButtons()
{
    QFETCH(QList<short>, hide);
    QFETCH(QList<short>, show);

    AsxToolbar bar;
    bar.show();
    const int firstLeft = bar.Button(1).x();
    // QRect::right() is the last pixel inside the button, not the one after it. A result of 1
    // therefore means the buttons touch, and 2 means one free pixel between them. It is measured
    // before anything is hidden, as the yardstick for every later pair.
    const int gap = bar.Button(2).x() - bar.Button(1).geometry().right();
    QVERIFY(gap >= 1);

    for (short index : hide)
        bar.setButtonVisible(index, false);
    for (short index : show)
        bar.setButtonVisible(index, true);

    // The shown buttons sit side by side in index order from the first
    // button's place, with the same gap everywhere and no hole where a
    // hidden one was.
    QList<ToolbarButton *> shown;
    for (short index = 1; index <= 16; ++index) {
        // Button 10 must be asked for; each other button is shown unless it was hidden and not
        // shown again. With hide {9} and show {10}, 9 gives false and 10 gives true.
        const bool expected
            = (index != 10 || show.contains(10)) && (!hide.contains(index) || show.contains(index));
        QCOMPARE(bar.ButtonVisible(index), expected);
        QCOMPARE(bar.Button(index).isVisible(), expected);
        if (expected)
            shown << &bar.Button(index);
    }
    // With no button left there are no positions to compare, and first() must not be called on an
    // empty list. The flags checked in the loop are then the whole test.
    if (shown.isEmpty())
        return;
    QCOMPARE(shown.first()->x(), firstLeft);
    for (int i = 1; i < shown.size(); ++i) {
        // Measured exactly as gap was. A hole left by a hidden button would add that button's
        // width to the difference.
        QCOMPARE(shown.at(i)->x() - shown.at(i - 1)->geometry().right(), gap);
        QCOMPARE(shown.at(i)->y(), shown.first()->y());
    }
    // right() is the last pixel of the button, so it must be strictly below the width for the
    // button to lie within the bar.
    QVERIFY(shown.last()->geometry().right() < bar.width());
}

void TestAsxToolbar::visibilityWhileBarHidden()
{
    // The main window hides the whole bar at start and swaps button pairs
    // while it is hidden; the buttons' own flags must survive that.
    AsxToolbar bar;
    bar.show();
    // From here on isVisible() is false for every button, whatever its own flag says.
    bar.setVisible(false);
    QVERIFY(!bar.isVisible());

    bar.setButtonVisible(9, false);
    bar.setButtonVisible(10, true);
    // Only a flag kept per button can answer correctly here; an answer taken from isVisible()
    // would be false for 10 as well.
    QVERIFY(!bar.ButtonVisible(9));
    QVERIFY(bar.ButtonVisible(10));

    bar.setVisible(true);
    QVERIFY(bar.isVisible());
    QVERIFY(!bar.Button(9).isVisible());
    QVERIFY(bar.Button(10).isVisible());
    // 10 has moved into the place 9 left.
    QCOMPARE(bar.Button(10).x() + bar.Button(10).width() + 1, bar.Button(11).x());
    // right() is the last pixel of button 8, so adding 2 leaves one free pixel. The check against
    // button 11 states the same spacing through width() + 1.
    QCOMPARE(bar.Button(10).x(), bar.Button(8).geometry().right() + 2);
}

void TestAsxToolbar::enabledNeedsUpdateToShow()
{
    AsxToolbar bar;
    bar.show();
    ToolbarButton &zoomOut = bar.Button(4);
    QSignalSpy spy(&bar, &AsxToolbar::ButtonClick);

    // This changes what Enabled() returns and nothing else yet; isEnabled() still gives the old
    // value.
    zoomOut.setEnabled(false);
    QVERIFY(!zoomOut.Enabled());
    // Recorded but not yet shown; it already stays silent.
    QVERIFY(zoomOut.isEnabled());
    // Qt still regards the widget as enabled and delivers the click, so the silence has to come
    // from the recorded state.
    QTest::mouseClick(&zoomOut, Qt::LeftButton);
    QCOMPARE(spy.size(), 0);

    // The result is looked at only after both calls, so the test does not say which of the two
    // applies the recorded state.
    bar.UpdateButton(4);
    bar.UpdateBar();
    QVERIFY(!zoomOut.isEnabled());
    QTest::mouseClick(&zoomOut, Qt::LeftButton);
    QCOMPARE(spy.size(), 0);

    // Its neighbours are untouched.
    QVERIFY(bar.Button(3).isEnabled());
    QVERIFY(bar.Button(5).isEnabled());

    zoomOut.setEnabled(true);
    bar.UpdateButton(4);
    bar.UpdateBar();
    QVERIFY(zoomOut.isEnabled());
    QTest::mouseClick(&zoomOut, Qt::LeftButton);
    // The spy is never cleared, so a count of 1 means that this click was reported and neither of
    // the two before it was.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("zoomOut"));
}

void TestAsxToolbar::badIndexThrows_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<short>("index");

    // Every operation meets every bad index: 4 x 5 = 20 rows.
    const QStringList operations
        = {u"setButtonVisible"_s, u"ButtonVisible"_s, u"Button"_s, u"UpdateButton"_s};
    for (const QString &operation : operations) {
        // 0 and 17 lie just outside the range of 1 to 16. The extremes of short catch arithmetic
        // that wraps: -32768 less 1 becomes 32767 in 16 bits.
        for (short index : {short(0), short(17), short(-1), short(32767), short(-32768)}) {
            QTest::addRow("%s %d", qPrintable(operation), index) << operation << index;
        }
    }
}

void TestAsxToolbar::badIndexThrows()
{
    QFETCH(QString, operation);
    QFETCH(short, index);

    AsxToolbar bar;
    // The outer lambda runs at once and picks the operation to test. Its return type is spelled
    // out because each branch returns a closure of a different type. They hold bar by reference,
    // which is sound as bar outlives call.
    const std::function<void(short)> call = [&]() -> std::function<void(short)> {
        if (operation == u"setButtonVisible"_s)
            return [&bar](short i) {
                bar.setButtonVisible(i, false);
            };
        if (operation == u"ButtonVisible"_s)
            return [&bar](short i) {
                (void)bar.ButtonVisible(i);
            };
        if (operation == u"Button"_s)
            return [&bar](short i) {
                (void)bar.Button(i);
            };
        // Whatever name is left counts as UpdateButton, so a name added to the operations table
        // needs a branch of its own above.
        return [&bar](short i) {
            bar.UpdateButton(i);
        };
    }();

    // Another exception type, or none at all, fails the test.
    QVERIFY_THROWS_EXCEPTION(platform::ControlError, call(index));
    // The edges of the range are fine, and a failed call changed nothing.
    call(1);
    call(16);
    // For setButtonVisible the two valid calls have just hidden buttons 1 and 16, so the start
    // pattern no longer applies.
    if (operation != u"setButtonVisible"_s) {
        // The bar is not shown in this test, so ButtonVisible answers from each button's own flag
        // here too.
        for (short i = 1; i <= 16; ++i)
            QCOMPARE(bar.ButtonVisible(i), i != 10);
    }
}

void TestAsxToolbar::heightInTwips_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    // Differs from the given twips only where the height is clamped. Computing it back from pixels
    // would lose some: 650 twips give 43 pixels, and 43 x 15 is only 645.
    QTest::addColumn<int>("readBack");

    // The bar keeps the twips it was given while its pixels are theirs.
    QTest::newRow("maximised") << 650 << 43 << 650;
    QTest::newRow("normal") << 485 << 32 << 485;
    QTest::newRow("design") << 570 << 38 << 570;
    // 488 / 15 = 32.53 goes up to 33, where cutting off the fraction would give 32. In the row
    // before, 485 / 15 = 32.33 goes down to 32.
    QTest::newRow("rounds up") << 488 << 33 << 488;
    QTest::newRow("zero") << 0 << 0 << 0;
    // A negative height is clamped to 0, and the clamped value is what reads back, not the -30.
    QTest::newRow("negative") << -30 << 0 << 0;
}

void TestAsxToolbar::heightInTwips()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QFETCH(int, readBack);

    AsxToolbar bar;
    bar.show();
    // Mind the capital: Height() is in twips, height() is Qt's own in pixels.
    QCOMPARE(bar.Height(), 570);
    // A width other than the starting 553, so that setHeight is caught if it puts the width back.
    bar.resize(700, bar.height()); // the owner's width
    bar.setHeight(twips);
    QCOMPARE(bar.height(), pixels);
    QCOMPARE(bar.width(), 700);
    QCOMPARE(bar.Height(), readBack);

    // The buttons stay centred in whatever height the bar has.
    if (pixels >= ToolbarButton::cellExtent) {
        const QRect button = bar.Button(1).geometry();
        // bottom() is the last pixel inside, so pixels - bottom() - 1 is the free space below. An
        // odd remainder cannot be split evenly: 2 pixels above and 3 below still pass.
        QVERIFY(std::abs(button.top() - (pixels - button.bottom() - 1)) <= 1);
    }
}

void TestAsxToolbar::toolTipShowsText()
{
    AsxToolbar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    // The blank slot has no tooltip to show.
    ToolbarButton &blank = bar.Button(11);
    // The help event is sent directly instead of hovering and waiting for the tooltip delay. The
    // blank slot goes first, because a tooltip left open by button 1 would spoil its check.
    QHelpEvent none(QEvent::ToolTip, blank.rect().center(),
                    blank.mapToGlobal(blank.rect().center()));
    QApplication::sendEvent(&blank, &none);
    QVERIFY(!QToolTip::isVisible());

    ToolbarButton &index = bar.Button(1);
    QHelpEvent help(QEvent::ToolTip, index.rect().center(),
                    index.mapToGlobal(index.rect().center()));
    QApplication::sendEvent(&index, &help);
    QVERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(QStringLiteral("目錄")), qPrintable(QToolTip::text()));
    // The tooltip belongs to the whole application, so it is closed here rather than left open for
    // the tests that follow.
    QToolTip::hideText();
}

void TestAsxToolbar::iconsPaint_data()
{
    QTest::addColumn<short>("index");
    QTest::addColumn<bool>("coloured");

    for (short index = 1; index <= 16; ++index) {
        if (index == 10)
            continue; // hidden at start; drawn in the soundOn row below
        // The same three buttons that start disabled in startTable_data; their icons must come out
        // grey.
        const bool enabled = index != 2 && index != 11 && index != 16;
        QTest::addRow("button %d", index) << index << enabled;
    }
    QTest::newRow("button 10 shown") << short(10) << true;
}

void TestAsxToolbar::iconsPaint()
{
    QFETCH(short, index);
    QFETCH(bool, coloured);

    AsxToolbar bar;
    // Done for every row, so all sixteen buttons are on the bar. The buttons after 10 move along,
    // and iconArea reads their place only afterwards.
    bar.setButtonVisible(10, true);
    bar.show();
    const QImage area = iconArea(renderBar(bar), bar, index);

    // More than 40 of the 625 pixels in a 25 x 25 square must differ from the bar. The blank slot
    // is held to this as well, so it too has to paint something.
    QVERIFY2(pixelsUnlike(area, barGrey) > 40, "the icon left its square blank");
    // Enabled icons carry their colours, disabled ones are grey throughout.
    if (coloured)
        QVERIFY(colouredPixels(area) > 20);
    else
        QCOMPARE(colouredPixels(area), 0);
}

void TestAsxToolbar::disabledIconIsGreyed_data()
{
    QTest::addColumn<short>("index");
    // Each row needs a button that starts enabled, since the test takes its first picture as the
    // enabled look. Help adds the smaller 24 pixel icon.
    QTest::newRow("zoomIn") << short(3);
    QTest::newRow("zoomOut") << short(4);
    QTest::newRow("Help") << short(15);
}

void TestAsxToolbar::disabledIconIsGreyed()
{
    QFETCH(short, index);

    AsxToolbar bar;
    bar.show();
    const QImage enabled = iconArea(renderBar(bar), bar, index);

    bar.Button(index).setEnabled(false);
    // renderBar paints the bar afresh, so an equal picture means the recorded state is really not
    // used for drawing yet, rather than that a repaint is pending.
    const QImage recordedOnly = iconArea(renderBar(bar), bar, index);
    QCOMPARE(recordedOnly, enabled);

    bar.UpdateButton(index);
    bar.UpdateBar();
    const QImage disabled = iconArea(renderBar(bar), bar, index);
    // The three checks belong together: the icon has changed clearly, has no colour left, and has
    // not simply disappeared.
    QVERIFY(largestChannelDifference(enabled, disabled) > 60);
    QCOMPARE(colouredPixels(disabled), 0);
    QVERIFY(pixelsUnlike(disabled, barGrey) > 40);

    bar.Button(index).setEnabled(true);
    bar.UpdateButton(index);
    bar.UpdateBar();
    // Exact equality, so nothing of the greyed state may remain after enabling again.
    QCOMPARE(iconArea(renderBar(bar), bar, index), enabled);
}

void TestAsxToolbar::iconsCrispAtDoubleRatio()
{
    // At twice the pixels the icon must be drawn from the vector art at full
    // resolution, not a small bitmap stretched up.
    AsxToolbar bar;
    bar.show();
    // Button 3 has an extent of 25, which makes 50 x 50 pixels at ratio 2.0.
    const QImage area = iconArea(renderBar(bar, 2.0), bar, 3);
    QCOMPARE(area.size(), QSize(50, 50));

    QImage reference(50, 50, QImage::Format_ARGB32);
    // The same grey as the bar, so that the blended edge pixels of both pictures can be compared.
    reference.fill(barGrey);
    {
        // The inner block ends the painter before the reference image is read.
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(QStringLiteral(":/toolbar/icons/zoomin.svg")).render(&painter);
    }
    // Leaves a little room for rounding in the blending, far less than any stretching would cause.
    QVERIFY(largestChannelDifference(area, reference) <= 3);

    // The counter-check: the icon drawn at ratio 1.0 and scaled up must miss the reference
    // clearly, or the close match above would prove nothing.
    const QImage stretched = iconArea(renderBar(bar), bar, 3).scaled(50, 50);
    QVERIFY(largestChannelDifference(stretched, reference) > 40);
}

// Supplies main() with an application object. The class is declared in a .cpp file, so its moc
// output has to be included after it, or the meta-object code would be undefined at link time.
QTEST_MAIN(TestAsxToolbar)
#include "tst_asxtoolbar.moc"
