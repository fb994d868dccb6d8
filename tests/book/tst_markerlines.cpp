// SPDX-License-Identifier: MIT
// Marker lines: strokes, the pen and eraser, the saved file read by position and reloads.
#include "booktest.h"

#include "book/markerline.h"
#include "book/markerlines.h"
#include "book/pageclip.h"
#include "book/singleview.h"
#include "movie/keycodes.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using book::AllBook;
using book::MarkerLine;
using book::PageClip;
using testing::BookHarness;

namespace {

constexpr int Ctrl = movie::keycode::Control;

// Line elements in the file's own shape, with no white space.
QByteArray lineXml(const QString &x1, const QString &y1, const QString &x2, const QString &y2)
{
    // The four values fill start x, start y, end x and end y in that order. The file is read by
    // position, so a line break or indent between these elements would shift every value after it.
    // The arg call with several values replaces all markers at once, so a value is not searched
    // for markers itself.
    return QStringLiteral("<XYData><Last_X>%1</Last_X><Last_Y>%2</Last_Y><Current_X>%3</"
                          "Current_X><Current_Y>%4</Current_Y></XYData>")
        .arg(x1, y1, x2, y2)
        .toUtf8();
}

} // namespace

// Drives a whole book through its player, as a reader and the program around it would: pointer and
// key events, calls by name, variables and advancing time. What comes back is checked on two
// sides, the commands the book sends out and the clips lying on its pages. Each test starts on the
// spread of pages 12 and 13 with an empty command list. Points are given in page coordinates and
// mapped to the stage just before they are sent.
class TestMarkerLines : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void strokesAreReportedWithTheNumbersThePlayerWrites_data();
    void strokesAreReportedWithTheNumbersThePlayerWrites();
    void strokesNeedTheModeAndNoCtrl();
    void ctrlSwapsThePenForTheEraser();
    void noPaintLineWithCtrlHeldRestoresThePointer();
    void ctrlPressOnALineErasesIt();
    void onlyTheViewOnShowTakesStrokes();
    void theSingleViewTakesStrokesInItsOwnCoordinates();
    void theModeDisablesTurnAndSinglePageButtons();
    void theBarIsDrawnTranslucentOnThePage();

    void theWaitEndsOnceXMLFileIsSet();
    void savedLinesAreDrawnWhenAPageIsBuilt();
    void theFileIsReadByPosition();
    void reloadingRebuildsTheSavedLines();
    void aFileThatCannotBeLoadedChangesNothing();
    void printedPagesAndTheContentsLinks();

private:
    // Looks in the single view first, because the spread's pages still exist behind it. The result
    // is null if the view has no page of that name. It belongs to the view on show at the time of
    // the call, so fetch it again after a turn or a change of view.
    PageClip *page(const QString &name)
    {
        // The page of the view on show.
        if (book::SingleView *view = m_book->root()->single())
            return dynamic_cast<PageClip *>(view->find(QStringLiteral("current_page/") + name));
        return dynamic_cast<PageClip *>(m_book->root()->allBook()->child(name));
    }
    // Lets tests keep page units whatever the scale or place of the view, as the lines themselves
    // do.
    QPointF onStage(PageClip *p, QPointF at) { return p->stageTransform().map(at); }
    // Plays one whole stroke with points in page coordinates. The pointer is brought to the start
    // before the press, and the release comes at the end point.
    void stroke(PageClip *p, QPointF from, const QList<QPointF> &moves, QPointF to)
    {
        m_book->player.pointerMove(onStage(p, from));
        m_book->player.pointerPress(onStage(p, from));
        for (QPointF m : moves)
            m_book->player.pointerMove(onStage(p, m));
        // The last move is sent only if the pointer is not there yet. With no moves and an end
        // equal to the start, press and release follow each other directly, which the row without
        // moving relies on.
        if (to != (moves.isEmpty() ? from : moves.last()))
            m_book->player.pointerMove(onStage(p, to));
        m_book->player.pointerRelease(onStage(p, to));
    }
    // Matches the bare command or the command followed by a space, so a longer name that begins
    // the same way is not counted.
    QStringList sent(const QString &command)
    {
        QStringList out;
        for (const QString &c : m_book->commands)
            if (c.startsWith(command + QLatin1Char(' ')) || c == command)
                out << c;
        return out;
    }
    // Lines are numbered from 1 in the order they came onto the page. The result is null for a
    // number not reached yet and for a line that has been erased.
    MarkerLine *line(PageClip *p, int n)
    {
        return dynamic_cast<MarkerLine *>(p->child(QStringLiteral("line%1").arg(n)));
    }
    // Each call writes to the same path and replaces the contents, so a test can change the file
    // behind an XMLFile already set. The file is closed on return, so a reload right after sees
    // all of it. An empty path means it could not be opened.
    QString writeFile(const QByteArray &xml)
    {
        const QString path = m_dir->filePath(QStringLiteral("m_lines.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(xml);
        return path;
    }
    // Advancing 100 ms covers one look of the wait for XMLFile, so the file has been read when
    // this returns.
    void nameFile(const QString &path)
    {
        m_book->set(QStringLiteral("XMLFile"), path);
        m_book->player.advanceTime(100);
    }
    // Saved lines are drawn only while a page is being built, so a test must leave the spread and
    // come back to see them. Page and line pointers taken before this must be fetched again.
    void turnAwayAndBack()
    {
        const int f = m_book->root()->allBook()->currentFrame();
        m_book->turnTo(f + 1);
        m_book->turnTo(f);
    }
    movie::Clip *rootChild(const char *name)
    {
        return m_book->root()->child(QString::fromLatin1(name));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BookHarness> m_book;
};

// Qt Test calls this before each test and before each data row, so no line, mode or file name
// carries over.
void TestMarkerLines::init()
{
    // Must come before the book is made, so that standard locations already point to the test
    // directories.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_book = std::make_unique<BookHarness>(m_dir->filePath(QStringLiteral("stores")));
    QVERIFY(m_book->loaded);
    m_book->player.keyPress(movie::keycode::Right);
    m_book->player.keyRelease(movie::keycode::Right);
    m_book->settle();
    m_book->turnTo(AllBook::frameOfPage(12));
    // Several tests compare the whole command list, so whatever was sent on the way here has to
    // go.
    m_book->commands.clear();
}

// The points are in page coordinates. The reported text gives the stroke from start to end, while
// left and width give the bar, whose left edge is the smaller x.
void TestMarkerLines::strokesAreReportedWithTheNumbersThePlayerWrites_data()
{
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QList<QPointF>>("moves");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<qreal>("width");

    // The y of the start counts for both ends: the release at y 240 is still reported as 233.5.
    // The width is 260 - 104 = 156.
    QTest::newRow("rightward, the pointer's y ignored")
        << "page12" << QPointF(104, 233.5) << QList<QPointF> {{180, 250}} << QPointF(260, 240)
        << "page12,104,233.5,260,233.5" << 104.0 << 156.0;
    // The report keeps the drawing order, 260 first, but the bar begins at 104.25 and is 260 -
    // 104.25 = 155.75 wide.
    QTest::newRow("left of its start")
        << "page13" << QPointF(260, 100) << QList<QPointF> {} << QPointF(104.25, 100)
        << "page13,260,100,104.25,100" << 104.25 << 155.75;
    // The bar first reaches left to 120, then has to return its left edge to 200 as the pointer
    // passes the start again. Only the end at 250 counts, which gives a width of 50.
    QTest::newRow("left, then back right of its start")
        << "page12" << QPointF(200, 100) << QList<QPointF> {{120, 100}} << QPointF(250, 100)
        << "page12,200,100,250,100" << 200.0 << 50.0;
    // Start and end are the same point, yet the bar does not shrink to nothing: it keeps its
    // natural width.
    QTest::newRow("press and release without moving")
        << "page12" << QPointF(50.5, 60) << QList<QPointF> {} << QPointF(50.5, 60)
        << "page12,50.5,60,50.5,60" << 50.5 << qreal(MarkerLine::naturalWidth);
    // The move to 350 is the last one on the page. Those to 390 and 420 do not stretch the bar,
    // and the release reports 350 as well, so the report and the bar agree.
    QTest::newRow("off the page the bar keeps its extent")
        << "page13" << QPointF(300, 400) << QList<QPointF> {{350, 400}, {390, 400}}
        << QPointF(420, 410) << "page13,300,400,350,400" << 300.0 << 50.0;
}

void TestMarkerLines::strokesAreReportedWithTheNumbersThePlayerWrites()
{
    QFETCH(QString, pageName);
    QFETCH(QPointF, from);
    QFETCH(QList<QPointF>, moves);
    QFETCH(QPointF, to);
    QFETCH(QString, reported);
    QFETCH(qreal, left);
    QFETCH(qreal, width);

    QVERIFY(m_book->call(QStringLiteral("paintLine")));
    PageClip *p = page(pageName);
    QVERIFY(p);
    stroke(p, from, moves, to);
    QCOMPARE(sent(QStringLiteral("savePoint")),
             QStringList {QStringLiteral("savePoint ") + reported});
    MarkerLine *bar = line(p, 1);
    QVERIFY(bar);
    QCOMPARE(bar->depth(), 1);
    QCOMPARE(bar->left(), left);
    QCOMPARE(bar->width(), width);
    QCOMPARE(bar->y(), from.y());
    // Cutting off the page name leaves the four numbers, so the line must hold the same text it
    // was reported with. Erasing sends that text again.
    QCOMPARE(bar->endsText(), reported.section(QLatin1Char(','), 1));
    // The page's own variables are checked too: paint is back to false once the stroke has ended,
    // and count has gone up by one.
    QCOMPARE(m_book->get(QStringLiteral("/all_book/%1.paint").arg(pageName)),
             QStringLiteral("false"));
    QCOMPARE(m_book->get(QStringLiteral("/all_book/%1.count").arg(pageName)), QStringLiteral("1"));
}

// The same stroke is tried before the mode is on, with Ctrl held in the mode, and after the mode
// is off. None may leave a line or a savePoint.
void TestMarkerLines::strokesNeedTheModeAndNoCtrl()
{
    PageClip *p = page(QStringLiteral("page12"));
    stroke(p, {100, 100}, {}, {200, 100});
    QVERIFY(!line(p, 1));

    m_book->call(QStringLiteral("paintLine"));
    m_book->player.keyPress(Ctrl);
    stroke(p, {100, 100}, {}, {200, 100});
    QVERIFY(!line(p, 1));
    m_book->player.keyRelease(Ctrl);

    m_book->call(QStringLiteral("noPaintLine"));
    stroke(p, {100, 100}, {}, {200, 100});
    QVERIFY(!line(p, 1));
    QVERIFY(sent(QStringLiteral("savePoint")).isEmpty());
    // The whole list is compared, so each change of mode is announced exactly once and the refused
    // strokes send nothing.
    QCOMPARE(m_book->commands,
             (QStringList {u"hsmok.Toolbar paintLine"_s, u"hsmok.Toolbar noPaintLine"_s}));
}

void TestMarkerLines::ctrlSwapsThePenForTheEraser()
{
    movie::Clip *pen = rootChild("pen");
    movie::Clip *eraser = rootChild("eraser");
    m_book->player.pointerMove({300, 300});
    m_book->player.keyPress(Ctrl);
    m_book->player.keyRelease(Ctrl);
    QVERIFY(!pen->isVisible() && !eraser->isVisible());
    QVERIFY(!m_book->player.isPointerHidden());

    m_book->call(QStringLiteral("paintLine"));
    QVERIFY(pen->isVisible() && !eraser->isVisible());
    QVERIFY(m_book->player.isPointerHidden());
    // The pointer has not moved since the mode came on, so the pen must be placed at its last
    // known position and not wait for the next move.
    QCOMPARE(pen->x(), 300.0);
    m_book->player.pointerMove({320, 310});
    QCOMPARE(QPointF(pen->x(), pen->y()), QPointF(320, 310));

    m_book->player.keyPress(Ctrl);
    QVERIFY(!pen->isVisible() && eraser->isVisible());
    m_book->player.pointerMove({330, 340});
    QCOMPARE(QPointF(eraser->x(), eraser->y()), QPointF(330, 340));
    // Only the clip being shown follows the pointer. The pen stays at 320, 310 while the eraser
    // moves, and the eraser stays behind in the same way further down.
    QCOMPARE(QPointF(pen->x(), pen->y()), QPointF(320, 310));
    // Another key while Ctrl is held keeps the eraser.
    m_book->player.keyPress(movie::keycode::Shift);
    // Letting go of some other key must not be taken for letting go of Ctrl.
    m_book->player.keyRelease(movie::keycode::Shift);
    QVERIFY(!pen->isVisible() && eraser->isVisible());

    m_book->player.keyRelease(Ctrl);
    QVERIFY(pen->isVisible() && !eraser->isVisible());
    m_book->player.pointerMove({350, 360});
    QCOMPARE(QPointF(pen->x(), pen->y()), QPointF(350, 360));
    QCOMPARE(QPointF(eraser->x(), eraser->y()), QPointF(330, 340));
}

// Leaving the mode in the middle of an erase has to hide the eraser as well as the pen, and show
// the pointer again. The later release of Ctrl must look at the mode first, or it would bring back
// a pen that hides the pointer outside the mode.
void TestMarkerLines::noPaintLineWithCtrlHeldRestoresThePointer()
{
    m_book->call(QStringLiteral("paintLine"));
    m_book->player.keyPress(Ctrl);
    m_book->call(QStringLiteral("noPaintLine"));
    QVERIFY(!rootChild("pen")->isVisible());
    QVERIFY(!rootChild("eraser")->isVisible());
    QVERIFY(!m_book->player.isPointerHidden());
    // Letting go of Ctrl afterwards brings no pen back.
    m_book->player.keyRelease(Ctrl);
    QVERIFY(!rootChild("pen")->isVisible());
    QVERIFY(!m_book->player.isPointerHidden());
    QCOMPARE(m_book->get(QStringLiteral("paintPage")), QStringLiteral("false"));
}

void TestMarkerLines::ctrlPressOnALineErasesIt()
{
    m_book->call(QStringLiteral("paintLine"));
    PageClip *p = page(QStringLiteral("page12"));
    stroke(p, {100, 200}, {}, {180, 200});
    // Drawn from right to left, so its bar covers x 40 to 100 while its text starts with 100.
    stroke(p, {100, 300}, {}, {40, 300});
    m_book->commands.clear();

    m_book->player.keyPress(Ctrl);
    // Beside the bar, and above it: nothing.
    for (QPointF miss : {QPointF(190, 200), QPointF(120, 210)}) {
        // The first bar ends at x 180 and lies at y 200, so each of these points misses it by 10.
        m_book->player.pointerPress(onStage(p, miss));
        m_book->player.pointerRelease(onStage(p, miss));
    }
    QVERIFY(line(p, 1) && line(p, 2));
    QVERIFY(m_book->commands.isEmpty());

    m_book->player.pointerPress(onStage(p, {60, 303}));
    m_book->player.pointerRelease(onStage(p, {60, 303}));
    // The press at 60, 303 is inside the second bar. The command gives the ends in drawing order,
    // 100 before 40, so it matches the savePoint sent for the same line.
    QCOMPARE(m_book->commands, QStringList {u"deletePoint page12,100,300,40,300"_s});
    QVERIFY(line(p, 1));
    QVERIFY(!line(p, 2));
    // A press with Ctrl draws nothing new either.
    QCOMPARE(p->lineCount(), 2);

    // Without the mode, Ctrl erases nothing.
    m_book->player.keyRelease(Ctrl);
    m_book->call(QStringLiteral("noPaintLine"));
    m_book->player.keyPress(Ctrl);
    m_book->player.pointerPress(onStage(p, {150, 200}));
    m_book->player.pointerRelease(onStage(p, {150, 200}));
    QVERIFY(line(p, 1));
}

void TestMarkerLines::onlyTheViewOnShowTakesStrokes()
{
    m_book->call(QStringLiteral("paintLine"));
    // Fetched while the spread is on show, since page looks into the single view once that is
    // open. The stroke lies near the page's left edge so that the single view does not cover it.
    PageClip *spreadPage = page(QStringLiteral("page12"));
    stroke(spreadPage, {20, 400}, {}, {60, 400});
    QVERIFY(line(spreadPage, 1));
    m_book->call(QStringLiteral("singleRight"));
    QCOMPARE(m_book->frame(), QStringLiteral("2"));
    m_book->commands.clear();

    // Left of the single view the hidden spread's page still lies there:
    // it neither takes a stroke nor gives up its line.
    const QPointF hidden = onStage(spreadPage, {40, 400});
    QVERIFY(hidden.x() < m_book->root()->single()->x());
    // The press falls in the middle of the hidden line, first plain and then with Ctrl, so it
    // would show up either as a second line or as a missing first one.
    m_book->player.pointerPress(hidden);
    m_book->player.pointerMove(hidden + QPointF(20, 0));
    m_book->player.pointerRelease(hidden + QPointF(20, 0));
    m_book->player.keyPress(Ctrl);
    m_book->player.pointerPress(hidden);
    m_book->player.pointerRelease(hidden);
    m_book->player.keyRelease(Ctrl);
    QCOMPARE(spreadPage->lineCount(), 1);
    QVERIFY(line(spreadPage, 1));
    QVERIFY(m_book->commands.isEmpty());
}

void TestMarkerLines::theSingleViewTakesStrokesInItsOwnCoordinates()
{
    m_book->call(QStringLiteral("singleRight"));
    m_book->call(QStringLiteral("singleZoomIn"));
    m_book->call(QStringLiteral("paintLine"));
    PageClip *p = page(QStringLiteral("page13"));
    QVERIFY(p);
    // Without a scale clearly different from 1, stage units passed off as page units could go
    // unnoticed.
    QVERIFY(p->stageTransform().m11() > 1.1);
    m_book->commands.clear();
    stroke(p, {104, 233.5}, {}, {260, 233.5});
    QCOMPARE(m_book->commands, QStringList {u"savePoint page13,104,233.5,260,233.5"_s});
    // The width is 260 - 104 = 156 in page units, whatever the zoom.
    QCOMPARE(line(p, 1)->width(), 156.0);
}

void TestMarkerLines::theModeDisablesTurnAndSinglePageButtons()
{
    AllBook *book = m_book->root()->allBook();
    // Several clips can share a name, as the two called dSingle2_1 do, and looking up one child
    // would miss the others. This lists the state of each, as in "off off".
    auto enabled = [book](const char *name) {
        QStringList states;
        for (movie::Clip *c : book->children())
            if (c->name() == QLatin1String(name))
                states << (c->isEnabled() ? u"on"_s : u"off"_s);
        return states.join(QLatin1Char(' '));
    };
    m_book->turnTo(AllBook::firstSpread);
    m_book->call(QStringLiteral("paintLine"));
    QCOMPARE(enabled("dTurnRight2_1"), QStringLiteral("off"));
    QCOMPARE(enabled("dSingle2_1"), QStringLiteral("off off"));
    // The cover stays reachable.
    QCOMPARE(enabled("dTurnLeft2_1"), QStringLiteral("on"));

    // A spread reached while the mode is on comes with its buttons on.
    m_book->turnTo(5);
    QCOMPARE(enabled("dTurnRight2_2"), QStringLiteral("on"));

    // Single view and back: both disable theirs again.
    m_book->call(QStringLiteral("singleRight"));
    book::SingleView *view = m_book->root()->single();
    for (const char *name : {"turnRight_2", "turnLeft_2", "doublePage_2"})
        QVERIFY2(!view->child(QString::fromLatin1(name))->isEnabled(), name);
    // Going back to the spread disables its buttons although the mode was not called again, so the
    // change of view has to apply it.
    m_book->call(QStringLiteral("doublePage"));
    for (const char *name : {"dTurnRight2_2", "dTurnLeft2_2", "dSingle2_2", "dSingle2_3"})
        QVERIFY2(enabled(name) == QLatin1String("off"), name);

    m_book->call(QStringLiteral("noPaintLine"));
    for (const char *name : {"dTurnRight2_2", "dTurnLeft2_2", "dSingle2_2", "dSingle2_3"})
        QVERIFY2(enabled(name) == QLatin1String("on"), name);
}

void TestMarkerLines::theBarIsDrawnTranslucentOnThePage()
{
    PageClip *p = page(QStringLiteral("page12"));
    const QPointF at = onStage(p, {150, 233.5});
    const QPoint pixel = at.toPoint();
    // The colour of the paper is taken before the stroke, as the blend is worked out from it and
    // not from a fixed page colour.
    const QColor before = m_book->player.renderImage({800, 600}).pixelColor(pixel);
    m_book->call(QStringLiteral("paintLine"));
    stroke(p, {100, 233.5}, {}, {200, 233.5});
    // Ends the mode before drawing the picture, so that the pen clip is not in it.
    m_book->call(QStringLiteral("noPaintLine"));
    const QImage image = m_book->player.renderImage({800, 600});
    const QColor after = image.pixelColor(pixel);
    // Orange (255, 153, 0) laid over the page at 90/256.
    const double a = 90 / 256.0;
    // On white paper this gives 255 for red, 255 * 0.648 + 153 * 0.352 = 219 for green and 165 for
    // blue. A difference of 3 is allowed for rounding in the renderer.
    const int expected[] = {int(before.red() * (1 - a) + 255 * a),
                            int(before.green() * (1 - a) + 153 * a), int(before.blue() * (1 - a))};
    const int got[] = {after.red(), after.green(), after.blue()};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(std::abs(got[i] - expected[i]) <= 3, qPrintable(after.name()));
    // 13 pixels high: the paper above and below is untouched.
    QCOMPARE(image.pixelColor(onStage(p, {150, 243}).toPoint()), before);
    QCOMPARE(image.pixelColor(onStage(p, {150, 224}).toPoint()), before);
    QCOMPARE(image.pixelColor(onStage(p, {205, 233.5}).toPoint()), before);
}

void TestMarkerLines::theWaitEndsOnceXMLFileIsSet()
{
    book::MarkerLines &lines = m_book->root()->markerLines();
    QVERIFY(lines.isWaiting());
    // However long it takes, nothing is sent while XMLFile has no value.
    m_book->player.advanceTime(2000);
    QVERIFY(sent(QStringLiteral("hsmok.unload")).isEmpty());
    QVERIFY(lines.isWaiting());
    // Back in double-page mode the wait starts again and replaces the one
    // running: one look, one answer.
    for (int i = 0; i < 2; ++i) {
        m_book->call(QStringLiteral("singleRight"));
        m_book->call(QStringLiteral("doublePage"));
    }

    // Found at the next look, a tenth of a second at most.
    m_book->set(QStringLiteral("XMLFile"), m_dir->filePath(QStringLiteral("none.xml")));
    QVERIFY(sent(QStringLiteral("hsmok.unload")).isEmpty());
    m_book->player.advanceTime(100);
    // Two more waits were asked for above. Had they run side by side, more than one hsmok.unload
    // would be here.
    QCOMPARE(sent(QStringLiteral("hsmok.unload")), QStringList {u"hsmok.unload"_s});
    QVERIFY(!lines.isWaiting());
    m_book->player.advanceTime(1000);
    QCOMPARE(sent(QStringLiteral("hsmok.unload")).size(), 1);

    // Each return to double-page mode waits, and finds it, again.
    m_book->call(QStringLiteral("singleRight"));
    m_book->call(QStringLiteral("doublePage"));
    QVERIFY(lines.isWaiting());
    m_book->player.advanceTime(100);
    QCOMPARE(sent(QStringLiteral("hsmok.unload")).size(), 2);
}

void TestMarkerLines::savedLinesAreDrawnWhenAPageIsBuilt()
{
    // The first line runs rightward. The second runs from 300 to 120 and has different y values,
    // and the entry for page40 must not touch the spread on show.
    const QString path = writeFile(
        "<Paint_Data><Pages Name=\"page12\">" + lineXml(u"104"_s, u"233.5"_s, u"260"_s, u"233.5"_s)
        + lineXml(u"300"_s, u"50"_s, u"120"_s, u"80"_s) + "</Pages><Pages Name=\"page40\">"
        + lineXml(u"1"_s, u"2"_s, u"3"_s, u"4"_s) + "</Pages></Paint_Data>");
    nameFile(path);
    // The spread on show is not redrawn.
    PageClip *p = page(QStringLiteral("page12"));
    QCOMPARE(p->lineCount(), 0);

    turnAwayAndBack();
    p = page(QStringLiteral("page12"));
    QCOMPARE(p->lineCount(), 2);
    MarkerLine *first = line(p, 1);
    QCOMPARE(first->left(), 104.0);
    QCOMPARE(first->width(), 156.0);
    QCOMPARE(first->y(), 233.5);
    QCOMPARE(first->depth(), 1);
    QCOMPARE(first->endsText(), QStringLiteral("104,233.5,260,233.5"));
    // Drawn right to left, and the end y does not bend it.
    MarkerLine *second = line(p, 2);
    // The left edge is the smaller x, 120, and the width is 300 - 120 = 180. The bar lies at the
    // start's y of 50, while the end's 80 lives on only in the text.
    QCOMPARE(second->left(), 120.0);
    QCOMPARE(second->width(), 180.0);
    QCOMPARE(second->y(), 50.0);
    QCOMPARE(second->endsText(), QStringLiteral("300,50,120,80"));
    QCOMPARE(page(QStringLiteral("page13"))->lineCount(), 0);

    // A line drawn next goes on top, and a saved one can be erased.
    m_book->call(QStringLiteral("paintLine"));
    stroke(p, {10, 500}, {}, {30, 500});
    // Numbering goes on after the two saved lines, so the new one is line3 at depth 3 and takes no
    // place already in use.
    QCOMPARE(line(p, 3)->depth(), 3);
    m_book->commands.clear();
    m_book->player.keyPress(Ctrl);
    // The point is between x 104 and 260 and 1.5 from the line's y. The command carries the
    // numbers as they stood in the file.
    m_book->player.pointerPress(onStage(p, {200, 235}));
    QCOMPARE(m_book->commands, QStringList {u"deletePoint page12,104,233.5,260,233.5"_s});

    // The single view builds its page with the lines too.
    m_book->player.keyRelease(Ctrl);
    m_book->call(QStringLiteral("singleLeft"));
    QCOMPARE(page(QStringLiteral("page12"))->lineCount(), 2);
}

void TestMarkerLines::theFileIsReadByPosition()
{
    // Element names are not looked at; positions are. The same line
    // spread over lines of text reads as nothing that can be drawn.
    const QString path
        = writeFile("<?xml version=\"1.0\"?><a><b "
                    "Name=\"page12\"><c><d>104</d><e>233.5</e><f>260</f><g>1</g></c></b></a>");
    // The second level is taken as a page, the third as a line and the fourth as its four numbers,
    // so 104 to 260 gives a width of 156 under any element names.
    nameFile(path);
    turnAwayAndBack();
    PageClip *p = page(QStringLiteral("page12"));
    QCOMPARE(p->lineCount(), 1);
    QCOMPARE(line(p, 1)->width(), 156.0);

    writeFile("<Paint_Data>\n  <Pages Name=\"page12\">\n    <XYData>\n      <Last_X>104</Last_X>\n"
              "      <Last_Y>233.5</Last_Y>\n      <Current_X>260</Current_X>\n"
              "      <Current_Y>233.5</Current_Y>\n    </XYData>\n  </Pages>\n</Paint_Data>\n");
    m_book->call(QStringLiteral("updateXML"));
    turnAwayAndBack();
    QCOMPARE(page(QStringLiteral("page12"))->lineCount(), 0);
    const auto &pages = m_book->root()->markerLines().paintXML();
    // The white space around the page element counts as an entry of its own, without a name.
    // Inside the page the same happens to the one line, which gives three entries. None can be
    // drawn, as the numbers inside the line are shifted by white space too.
    QCOMPARE(pages.size(), std::size_t(3)); // text, page, text
    QVERIFY(!pages[0].name);
    QCOMPARE(*pages[1].name, QStringLiteral("page12"));
    QCOMPARE(pages[1].lines.size(), std::size_t(3));
}

void TestMarkerLines::reloadingRebuildsTheSavedLines()
{
    const QString path
        = writeFile("<Paint_Data><Pages Name=\"page12\">"
                    + lineXml(u"10"_s, u"20"_s, u"30"_s, u"20"_s) + "</Pages></Paint_Data>");
    // Before the wait has ended a reload changes nothing the pages see.
    m_book->set(QStringLiteral("XMLFile"), path);
    m_book->call(QStringLiteral("updateXML"));
    // Setting the variable is not enough: until the wait has looked, updateXML leaves the list
    // empty, and only the next 100 ms fill it.
    QVERIFY(m_book->root()->markerLines().paintXML().empty());
    m_book->player.advanceTime(100);
    turnAwayAndBack();
    QCOMPARE(page(QStringLiteral("page12"))->lineCount(), 1);

    writeFile("<Paint_Data><Pages Name=\"page13\">" + lineXml(u"10"_s, u"20"_s, u"30"_s, u"20"_s)
              + "</Pages></Paint_Data>");
    m_book->call(QStringLiteral("updateXML"));
    turnAwayAndBack();
    // A reload replaces the whole list and does not merge, so page12 loses its line when the new
    // file names only page13.
    QCOMPARE(page(QStringLiteral("page12"))->lineCount(), 0);
    QCOMPARE(page(QStringLiteral("page13"))->lineCount(), 1);
}

void TestMarkerLines::aFileThatCannotBeLoadedChangesNothing()
{
    const QString path = writeFile(
        "<Paint_Data><Pages Name=\"page12\">" + lineXml(u"10"_s, u"20"_s, u"30"_s, u"20"_s)
        + lineXml(u"x"_s, u"20"_s, u"30"_s, u"20"_s) + "</Pages></Paint_Data>");
    nameFile(path);
    // One text breaks off inside its elements and the other is empty, so neither parses. A failed
    // load must keep the list read before and not clear it.
    for (const QByteArray &broken : {QByteArray("<Paint_Data><Pages>"), QByteArray()}) {
        writeFile(broken);
        m_book->call(QStringLiteral("updateXML"));
    }
    QFile::remove(path);
    m_book->call(QStringLiteral("updateXML"));
    // Other addresses are not fetched.
    m_book->set(QStringLiteral("XMLFile"), QStringLiteral("http://127.0.0.1:9/lines.xml"));
    m_book->call(QStringLiteral("updateXML"));
    turnAwayAndBack();
    // The line whose start is no number is kept but cannot be drawn.
    QCOMPARE(m_book->root()->markerLines().paintXML().at(0).lines.size(), std::size_t(2));
    QCOMPARE(page(QStringLiteral("page12"))->lineCount(), 1);
}

void TestMarkerLines::printedPagesAndTheContentsLinks()
{
    const QString path = writeFile(
        "<Paint_Data><Pages Name=\"page1\">" + lineXml(u"10"_s, u"20"_s, u"300"_s, u"20"_s)
        + "</Pages><Pages Name=\"page12\">" + lineXml(u"10"_s, u"20"_s, u"30"_s, u"20"_s)
        + "</Pages></Paint_Data>");
    nameFile(path);
    m_book->root()->setVariable(QStringLiteral("printer"), true);
    // The variable is looked at while the pages are being built, so the spread has to be built
    // again after setting it. It is cleared below before the contents page is built, or that page
    // would get no line either.
    turnAwayAndBack();
    QCOMPARE(page(QStringLiteral("page12"))->lineCount(), 0);
    m_book->root()->setVariable(QStringLiteral("printer"), false);

    // A line on the contents page leaves its links in place.
    m_book->turnTo(AllBook::firstSpread);
    PageClip *contents = page(QStringLiteral("page1"));
    QCOMPARE(contents->lineCount(), 1);
    // The saved line crosses the page from 10 to 300. Both clips must be there, so placing line1
    // must not take the place of link1.
    QVERIFY(contents->child(QStringLiteral("link1")));
    QVERIFY(line(contents, 1));
}

QTEST_MAIN(TestMarkerLines)
#include "tst_markerlines.moc"
