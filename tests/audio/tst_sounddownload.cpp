// SPDX-License-Identifier: MIT
// The sound download against a local server: fetching, bad servers, redirects, proxies, cancelling.
#include "audio/download.h"
#include "audio/downloadhost.h"
#include "audio/progressbar.h"
#include "audio/sounddownload.h"
#include "httpserver.h"
#include "platform/inet.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using testing::HttpAnswer;
using testing::HttpServer;
using After = HttpAnswer::After;

namespace {

// Goes into the file names and request paths that the helpers below build. Nothing here hands it
// to the host, so it must equal the id the download code itself puts into its names.
constexpr char bookId[] = "B19980712007";

// Gives the same bytes for the same size, so a test can compare a file with what the server sent.
// As 31 is odd, 256 bytes in a row hold each value once (7, 38, 69 and so on), and bytes lost or
// shifted by less than 256 show up in a comparison.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) & 0xff);
    return bytes;
}

// The main window as the download sees it.
class Host
    : public QWidget
    , public audio::DownloadHost
{
public:
    // The temporary folder of the test, set in init(). programFolder() hands it out with native
    // separators, which is why finalOf() and tempOf() convert theirs too before comparing.
    QString folder;
    // The answer internetConnected() gives. Tests set it to false to show that a path either stops
    // there or never asks.
    bool connected = true;
    // Counts the questions, so a test can tell "not asked" from "asked and told yes".
    int connectionTests = 0;
    // Tests with a download window wait for this to rise, because the toolbar comes back only
    // after the window has closed.
    int toolbarShown = 0;
    // Records the paths instead of playing them, in order, so a chapter played twice would show as
    // two entries.
    QStringList played;

    // The host is itself the widget, so the download window can be checked to have it as its
    // parent.
    QWidget *commandWindow() override { return this; }
    QString programFolder() override { return QDir::toNativeSeparators(folder); }
    void showMainToolbar() override { ++toolbarShown; }
    void startPlayer(const QString &path) override { played << path; }
    bool internetConnected() override
    {
        ++connectionTests;
        return connected;
    }
};

// What answerNextBox() copied out of a message box. The copy is needed because the box is normally
// gone by the time the test can check it.
struct Box
{
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Stays false when no box came, which is how the silent cases are checked.
    bool seen = false;
};

// Answers the next message box, whatever other modal window (the download
// window) is up meanwhile.
QTimer *answerNextBox(Box *box, QMessageBox::StandardButton button)
{
    // The timer has no parent. It deletes itself once it has answered, and callers also put it
    // into m_timers so that cleanup() can delete one that never found a box and still points at
    // the caller's Box.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, box, button] {
        // The cast gives null while the download window is the active modal window, so the timer
        // just tries again at the next tick.
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        // Stopped before the click, because the click may run further code and event loops, and a
        // later box must not be answered by this timer. deleteLater() is used since the timer is
        // still emitting its signal here.
        timer->stop();
        timer->deleteLater();
        box->seen = true;
        // Everything is read before the click, which closes the box and may let its owner destroy
        // it.
        box->text = shown->text();
        box->title = shown->windowTitle();
        box->icon = shown->icon();
        box->buttons = shown->standardButtons();
        // The button must be one the box has, as QMessageBox::button() gives null for any other.
        shown->button(button)->click();
    });
    // Polling is needed because a modal box blocks the code that opened it. Only something driven
    // by the event loop can still act, so the timer has to be started before the call that opens
    // the box.
    timer->start(5);
    return timer;
}

// Runs act once, as soon as cond holds, from the event loop: the download
// window's own modal loop included.
QTimer *onceWhen(std::function<bool()> cond, std::function<void()> act)
{
    // Owned like the timer in answerNextBox(): it goes by itself after act, or in cleanup() if
    // cond never held.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, cond, act] {
        if (!cond())
            return;
        // Stopping first keeps act from running again when it enters an event loop of its own, for
        // example by closing a window.
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(2);
    return timer;
}

// Calls back when a download window is about to be shown.
class ShowWatch : public QObject
{
public:
    // The callback runs inside event delivery, while the window is still about to appear, so it
    // sees the texts the window starts with.
    explicit ShowWatch(std::function<void(audio::download *)> shown)
        : m_shown(std::move(shown))
    {
        // A filter on the application object sees the events of all objects in the main thread. Qt
        // drops the filter when this object is destroyed, so a watch that is a local variable ends
        // with its test.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *w = qobject_cast<audio::download *>(o))
                m_shown(w);
        // The event is only watched. Returning true would swallow it and the window would miss its
        // own show event.
        return false;
    }

private:
    std::function<void(audio::download *)> m_shown;
};

// Compared exactly, including the \r\n between the two sentences.
const QString cannotConnect
    = QStringLiteral("很抱歉，現在無法與主機連線。\r\n請稍後再連線，謝謝。");

} // namespace

// Each test function, and each row of a table, runs between its own init() and cleanup() with a
// new host, Inet and SoundDownload; only the temporary folder lives on. A slot ending in _data
// fills the table for the slot of the same name. Most tests start a server, point the download at
// it through the environment, call loadSound() and then wait for results, with timers acting as
// the reader while a modal window is up.
class TestSoundDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aMissingFileIsFetchedShownAndPlayed();
    void aFilePresentPlaysWithNoTraffic();
    void withoutAConnectionNothingHappens();
    void onlyPlainChapterNumbersAreTaken_data();
    void onlyPlainChapterNumbersAreTaken();
    void badServersLeaveNoFile_data();
    void badServersLeaveNoFile();
    void fiveRedirectsAreFollowed();
    void theProxyComesFromTheEnvironment();
    void cancelOrCloseMidBodyStopsTheTransfer_data();
    void cancelOrCloseMidBodyStopsTheTransfer();
    void aSecondRequestDuringTheSizeIsTurnedAway_data();
    void aSecondRequestDuringTheSizeIsTurnedAway();
    void aFinalFileAppearingMeanwhileIsReplacedOnlyOnYes_data();
    void aFinalFileAppearingMeanwhileIsReplacedOnlyOnYes();
    void percentageRoundsHalfToEven_data();
    void percentageRoundsHalfToEven();
    void sizeHeaderTable_data();
    void sizeHeaderTable();
    void downloadWindowLayout();
    void theBodyMovesWholeOrIsReadInPieces_data();
    void theBodyMovesWholeOrIsReadInPieces();

private:
    // Not created by init(), so a test can check that a refused request does not even make the
    // folder.
    QString review() const { return m_dir.filePath(QStringLiteral("Review")); }
    // The name of a finished chapter. Chapter "3" gives Review/B19980712007_3.hsm below the
    // temporary folder.
    QString finalOf(const QString &chapter) const
    {
        return QDir::toNativeSeparators(
            review() + QStringLiteral("/%1_%2.hsm").arg(QLatin1StringView(bookId), chapter));
    }
    // The name used while the transfer runs. It differs from finalOf() only in the ending, .hs
    // instead of .hsm, so an unfinished file is never taken for a chapter that can be played.
    QString tempOf(const QString &chapter) const
    {
        return QDir::toNativeSeparators(
            review() + QStringLiteral("/%1_%2.hs").arg(QLatin1StringView(bookId), chapter));
    }
    // The path as the server records it after the method. The id appears twice, once as a folder
    // and once in the file name, and the leading slash is part of it.
    QString path(const QString &chapter) const
    {
        return QStringLiteral("/%1/Review/%1_%2.hsm").arg(QLatin1StringView(bookId), chapter);
    }
    // Hidden and system files are listed too, so that a forgotten working file shows up. A missing
    // folder gives an empty list, the same as an empty one.
    QStringList reviewFiles() const
    {
        return QDir(review()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Has to be called before loadSound(). The variable belongs to the whole process, so cleanup()
    // unsets it for the next test.
    void useServer(HttpServer &server) { qputenv("EBOOK_DOWNLOAD_BASE", server.base().toLatin1()); }
    // A file that is missing and a file that is empty both give an empty array. Tests that care
    // about the difference look at reviewFiles() or QFileInfo::exists() as well.
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Kept for the whole run and removed by its destructor at the end. init() clears only the
    // Review folder inside it.
    QTemporaryDir m_dir;
    // Helpers still waiting hold references into the test that made them.
    QList<QPointer<QTimer>> m_timers;
    // m_sound is built on references to the host and the Inet, so it is declared last and thus
    // destroyed first. cleanup() resets them in the same order.
    std::unique_ptr<Host> m_host;
    std::unique_ptr<platform::Inet> m_inet;
    std::unique_ptr<audio::SoundDownload> m_sound;
};

void TestSoundDownload::initTestCase()
{
    // Sends the standard locations to test folders, so a run does not touch the settings or data
    // of the user's own account.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSoundDownload::init()
{
    // The folder is shared between tests, and a chapter left by an earlier one would be played at
    // once instead of fetched.
    QDir(review()).removeRecursively();
    m_host = std::make_unique<Host>();
    m_host->folder = m_dir.path();
    m_inet = std::make_unique<platform::Inet>();
    // Half a second keeps the rows with a stalled or silent server short. Those rows end only
    // through this time-out.
    m_inet->setRequestTimeout(500);
    m_sound = std::make_unique<audio::SoundDownload>(*m_host, *m_inet);
    // The progress of a transfer reaches SoundDownload through this signal alone as far as the
    // test sets things up, so the connection must exist before the first loadSound().
    connect(m_inet.get(), &platform::Inet::StateChanged, m_sound.get(),
            &audio::SoundDownload::StateChanged);
}

void TestSoundDownload::cleanup()
{
    // These go first, since their lambdas refer to local variables of the test that has just
    // returned, and closing the window below may run events. The QPointer is null for a timer that
    // has already deleted itself, and deleting null does nothing.
    for (const QPointer<QTimer> &timer : std::as_const(m_timers))
        delete timer.data();
    m_timers.clear();
    // A test that failed half-way can leave the window open. It is closed while the host and the
    // Inet it works with still exist.
    if (audio::download *window = m_sound->downloadWindow())
        window->close();
    m_sound.reset();
    m_inet.reset();
    m_host.reset();
    // deleteLater() normally waits for an event loop. Sending the events here makes sure nothing
    // from this test is deleted in the middle of the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("EBOOK_DOWNLOAD_BASE");
    qunsetenv("http_proxy");
}

void TestSoundDownload::aMissingFileIsFetchedShownAndPlayed()
{
    // 51217 bytes: large enough for many steps of the bar, with 17 bytes over so that the last
    // piece is not a full one.
    const QByteArray body = pattern(50 * 1024 + 17);
    HttpServer server([&](const QByteArray &, const QByteArray &) {
        HttpAnswer a;
        a.body = body;
        return a;
    });
    useServer(server);

    // What the window shows, every time the bar moves.
    QStringList shown;
    bool windowWasModal = false;
    QString percentAtShow = QStringLiteral("not shown");
    // The watch must be in place before loadSound(), as the window appears in the course of that
    // call or the loop after it.
    ShowWatch watch([&](audio::download *w) {
        windowWasModal = w->isModal() && w->parentWidget() == m_host.get();
        percentAtShow = w->percent->text();
        // The label is read at the moment the bar moves. The last entry can be "100/100 %" only if
        // the window writes the label before it moves the bar.
        connect(w->progress, &QProgressBar::valueChanged, this,
                [&shown, w](int v) { shown << QString::number(v) + u'/' + w->percent->text(); });
    });

    m_sound->loadSound(QStringLiteral("3"));
    // Both names are already on the host when loadSound() returns, while the body may still be on
    // its way; the played list below therefore has to be waited for.
    QCOMPARE(m_host->chapterPath, finalOf(u"3"_s));
    QCOMPARE(m_host->chapterTemp, tempOf(u"3"_s));
    QTRY_COMPARE(m_host->played, QStringList {finalOf(u"3"_s)});

    // The whole list is compared, so it also proves the order, size first and body second, and
    // that nothing was asked twice.
    QCOMPARE(server.requests,
             (QStringList {QStringLiteral("HEAD ") + path(u"3"_s),
                           QStringLiteral("GET ") + path(u"3"_s)}));
    QCOMPARE(readAll(finalOf(u"3"_s)), body);
    // The only file left is the final one, which means the temporary name is gone.
    QCOMPARE(reviewFiles(), QStringList {QFileInfo(finalOf(u"3"_s)).fileName()});
    QVERIFY(windowWasModal);
    QCOMPARE(percentAtShow, QString()); // nothing counted yet
    QVERIFY(shown.size() > 10);
    QCOMPARE(shown.last(), QStringLiteral("100/100 %"));
    QVERIFY(m_host->endDownload);
    QTRY_VERIFY(!m_sound->downloadWindow());
    QVERIFY(!m_host->isDownloadOpen);
    // The state-4 handling goes on once the window has closed.
    QTRY_VERIFY(m_host->toolbarShown > 0);
    QCOMPARE(m_host->connectionTests, 0); // a server on this machine
}

void TestSoundDownload::aFilePresentPlaysWithNoTraffic()
{
    HttpServer server([](const QByteArray &, const QByteArray &) { return HttpAnswer {}; });
    useServer(server);
    // With no connection a fetch would end in a message box, so playing here shows that the file
    // on disk is looked for first.
    m_host->connected = false;
    QDir().mkpath(review());
    QFile file(finalOf(u"0"_s));
    // The file is left empty on purpose: its being there is enough, its content does not matter.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    m_sound->loadSound(QStringLiteral("0"));
    // No waiting here, since a chapter already on disk is played within the call itself.
    QCOMPARE(m_host->played, QStringList {finalOf(u"0"_s)});
    QCOMPARE(m_host->toolbarShown, 1);
    QVERIFY(m_host->endDownload);
    QCOMPARE(m_host->connectionTests, 0);
    // Gives a request sent by mistake the time to reach the server before the list is checked.
    QTest::qWait(50);
    QVERIFY(server.requests.isEmpty());
    QVERIFY(!m_inet->StillExecuting());
}

void TestSoundDownload::withoutAConnectionNothingHappens()
{
    // The .invalid domain is reserved and never resolves. Being no address of this machine, it
    // makes the download ask for the connection first.
    qputenv("EBOOK_DOWNLOAD_BASE", "http://download.example.invalid/ebook/");
    m_host->connected = false;
    Box box;
    // Started before loadSound(), which does not return until the box is answered. That is also
    // why box.seen can be checked without waiting.
    m_timers << answerNextBox(&box, QMessageBox::Ok);
    m_sound->loadSound(QStringLiteral("1"));
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("請連線，謝謝您。"));
    QCOMPARE(box.title, QStringLiteral("星河札記"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(m_host->connectionTests, 1);
    QVERIFY(!QFileInfo::exists(review()));
    QVERIFY(!m_inet->StillExecuting());
    QCOMPARE(m_host->toolbarShown, 0);
}

void TestSoundDownload::onlyPlainChapterNumbersAreTaken_data()
{
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<bool>("taken");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("7") << "7" << true;
    // The largest value of a signed 16-bit number is the last one taken; 32768 and 65535 are plain
    // digits too, but past it.
    QTest::newRow("32767") << "32767" << true;
    QTest::newRow("32768") << "32768" << false;
    QTest::newRow("65535") << "65535" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading zero") << "01" << false;
    QTest::newRow("00") << "00" << false;
    QTest::newRow("minus") << "-1" << false;
    QTest::newRow("plus") << "+1" << false;
    QTest::newRow("space before") << " 1" << false;
    QTest::newRow("space after") << "1 " << false;
    QTest::newRow("fraction") << "1.0" << false;
    QTest::newRow("exponent") << "1e3" << false;
    QTest::newRow("hex") << "0x1" << false;
    // This row and the next hold characters that Unicode counts as digits. Only 0 to 9 may pass,
    // as the text goes unchanged into file names and paths.
    QTest::newRow("full-width digit") << QStringLiteral("１") << false;
    QTest::newRow("arabic-indic digit") << QStringLiteral("\u0661") << false;
    // Put into a name unchecked, this would lead out of the Review folder.
    QTest::newRow("path") << "../../x" << false;
    QTest::newRow("separator") << "1/2" << false;
}

void TestSoundDownload::onlyPlainChapterNumbersAreTaken()
{
    QFETCH(QString, chapter);
    QFETCH(bool, taken);
    HttpServer server([](const QByteArray &, const QByteArray &) {
        HttpAnswer a;
        // The refusal ends a chapter that was taken right after the size request, so the table
        // needs no body and no download window.
        a.status = 404;
        return a;
    });
    useServer(server);
    // A marker: if it is still there afterwards, loadSound() gave up before it set any name.
    m_host->chapterPath = QStringLiteral("before");
    m_sound->loadSound(chapter);
    if (taken) {
        QCOMPARE(m_host->chapterPath, finalOf(chapter));
        // Checked without waiting, because loadSound() returns only when the size request has been
        // answered.
        QCOMPARE(server.requests, QStringList {QStringLiteral("HEAD ") + path(chapter)});
    } else {
        QCOMPARE(m_host->chapterPath, QStringLiteral("before"));
        QVERIFY(!QFileInfo::exists(review()));
        QTest::qWait(20);
        QVERIFY(server.requests.isEmpty());
    }
    QVERIFY(m_host->played.isEmpty());
}

void TestSoundDownload::badServersLeaveNoFile_data()
{
    QTest::addColumn<HttpAnswer>("head");
    QTest::addColumn<HttpAnswer>("get");
    // False where the answer to HEAD is already enough to give up.
    QTest::addColumn<bool>("fetched"); // a GET went out
    QTest::addColumn<QString>("message");
    // True where the transfer ends normally but with the wrong number of bytes: no message, and
    // the window is left for the reader to close.
    QTest::addColumn<bool>("windowStays");

    const QByteArray body = pattern(20000);
    HttpAnswer good;
    good.body = body;
    // The body stays the good one, so the length header alone decides these rows.
    const auto headWith = [&](const QByteArray &length) {
        HttpAnswer a = good;
        a.contentLength = length;
        return a;
    };
    const auto status = [&](int code) {
        HttpAnswer a;
        a.status = code;
        a.body = "<html>not here</html>";
        return a;
    };

    QTest::newRow("no Content-Length") << headWith("") << good << false << QString() << false;
    QTest::newRow("length 0") << headWith("0") << good << false << QString() << false;
    QTest::newRow("not numeric") << headWith("lots") << good << false << QString() << false;
    // 2 to the power of 32, which would become 0 if it were cut to 32 bits. The next row is
    // 2147483648, one more than a qint32 can hold.
    QTest::newRow("over 32 bits") << headWith("4294967296") << good << false << QString() << false;
    QTest::newRow("over 31 bits") << headWith("2147483648") << good << false << QString() << false;
    QTest::newRow("HEAD 404") << status(404) << good << false << QString() << false;
    QTest::newRow("HEAD 500") << status(500) << good << false << QString() << false;
    QTest::newRow("GET 404 after a good HEAD")
        << good << status(404) << true << cannotConnect << false;
    QTest::newRow("GET 500 after a good HEAD")
        << good << status(500) << true << cannotConnect << false;

    // 0.2 % short: the percentage rounds to 100, yet the file is not whole.
    HttpAnswer shortBody = good;
    // 19960 of 20000 bytes, or 99.8 %. Whether the file is whole must therefore be decided by the
    // byte count and not by the percentage shown.
    shortBody.body = body.left(body.size() - 40);
    QTest::newRow("short body") << good << shortBody << true << QString() << true;
    HttpAnswer longBody = good;
    longBody.body = body + "tail";
    QTest::newRow("long body") << good << longBody << true << QString() << true;

    HttpAnswer reset = good;
    reset.sendFirst = 5000;
    reset.after = After::Reset;
    QTest::newRow("reset mid-body") << good << reset << true << cannotConnect << false;
    HttpAnswer closed = good;
    closed.sendFirst = 5000;
    closed.after = After::Close;
    QTest::newRow("closed mid-body") << good << closed << true << cannotConnect << false;
    HttpAnswer stall = good;
    // The connection stays open after 5000 bytes, so only the time-out set in init() ends this
    // row.
    stall.sendFirst = 5000;
    stall.after = After::Stall;
    QTest::newRow("stall past the time-out") << good << stall << true << cannotConnect << false;
    HttpAnswer silent = good;
    silent.holdAll = true;
    QTest::newRow("HEAD never answered") << silent << good << false << cannotConnect << false;

    // The server below answers by method and ignores the path, so /again gets the same redirect
    // and the chain has no end.
    HttpAnswer loop;
    loop.status = 302;
    loop.headers = {{"Location", "/again"}};
    QTest::newRow("redirect loop on HEAD") << loop << good << false << cannotConnect << false;
    QTest::newRow("redirect loop on GET") << good << loop << true << cannotConnect << false;
    // The redirect leaves HTTP, and it has to end in the same message as a lost connection.
    HttpAnswer toFtp = loop;
    toFtp.headers = {{"Location", "ftp://127.0.0.1/file.hsm"}};
    QTest::newRow("redirect to ftp") << good << toFtp << true << cannotConnect << false;
}

void TestSoundDownload::badServersLeaveNoFile()
{
    QFETCH(HttpAnswer, head);
    QFETCH(HttpAnswer, get);
    QFETCH(bool, fetched);
    QFETCH(QString, message);
    QFETCH(bool, windowStays);
    HttpServer server([&](const QByteArray &method, const QByteArray &) {
        return method == "HEAD" ? head : get;
    });
    useServer(server);
    // Leftovers of an earlier attempt go in any case.
    QDir().mkpath(review());
    QFile old(tempOf(u"1"_s));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    Box box;
    // Also started for the rows that expect no message, so that a box which comes anyway is
    // noticed instead of blocking the test.
    m_timers << answerNextBox(&box, QMessageBox::Ok);
    // Short of the whole file the window stays until the reader closes it.
    bool stayed = false;
    // A marker, so that the empty list expected later can only come from the timer below having
    // looked at the folder.
    QStringList filesWhileOpen {QStringLiteral("not seen")};
    QElapsedTimer since;
    since.start();
    if (windowStays)
        m_timers << onceWhen(
            [&] {
                // Runs inside the window's modal loop. It waits until the transfer is over and the
                // files are gone, but for at most 3 seconds: if a file stays, the window is closed
                // all the same and the comparison fails, instead of the test hanging.
                audio::download *w = m_sound->downloadWindow();
                return w && w->isVisible() && !w->percent->text().isEmpty()
                    && !m_inet->StillExecuting()
                    && (reviewFiles().isEmpty() || since.elapsed() > 3000);
            },
            [&] {
                // Read before close(), which sets the flag back.
                stayed = m_host->isDownloadOpen;
                filesWhileOpen = reviewFiles();
                m_sound->downloadWindow()->close();
            });
    m_sound->loadSound(QStringLiteral("1"));
    if (fetched)
        QTRY_VERIFY(server.requests.size() >= 2);
    QTRY_VERIFY(!m_inet->StillExecuting());
    if (!message.isEmpty()) {
        // After the message the window closes by itself, unlike the wrong-length rows, where the
        // timer above has to close it.
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.text, message);
        QCOMPARE(box.title, QStringLiteral("無法連線"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QTRY_VERIFY(!m_sound->downloadWindow());
        QTRY_VERIFY(m_host->toolbarShown > 0);
    } else if (windowStays) {
        QTRY_VERIFY(stayed);
        QCOMPARE(filesWhileOpen, QStringList());
        QVERIFY(!m_host->isDownloadOpen);
    }
    // Leaves time for a late message box or a late file before the checks that nothing more
    // happened.
    QTest::qWait(50);
    QVERIFY2(message.isEmpty() || box.seen, "message");
    if (message.isEmpty())
        QVERIFY(!box.seen);
    QCOMPARE(server.requests.first(), QStringLiteral("HEAD ") + path(u"1"_s));
    QCOMPARE(server.requests.contains(QStringLiteral("GET ") + path(u"1"_s)), fetched);
    QVERIFY(m_host->played.isEmpty());
    QVERIFY(!m_host->endDownload);
    // This covers the "old" file written above as well as anything the failed transfer left.
    QCOMPARE(reviewFiles(), QStringList());
    QVERIFY(!m_sound->downloadWindow());
}

void TestSoundDownload::fiveRedirectsAreFollowed()
{
    const QByteArray body = pattern(3000);
    HttpServer server([&](const QByteArray &, const QByteArray &path) {
        HttpAnswer a;
        // "/hop3" gives 3, and the chapter's own path gives 0. Each answer points to the next
        // number until /hop5 delivers the body.
        const int hop = path.startsWith("/hop") ? path.mid(4).toInt() : 0;
        if (hop < 5) {
            a.status = 301;
            a.headers = {{"Location", "/hop" + QByteArray::number(hop + 1)}};
        } else {
            a.body = body;
        }
        return a;
    });
    useServer(server);
    m_sound->loadSound(QStringLiteral("2"));
    QTRY_COMPARE(m_host->played, QStringList {finalOf(u"2"_s)});
    QCOMPARE(readAll(finalOf(u"2"_s)), body);
    // Each method asks for the chapter's path and then /hop1 to /hop5, so 6 requests for HEAD and
    // 6 for GET.
    QCOMPARE(server.requests.size(), 12);
}

void TestSoundDownload::theProxyComesFromTheEnvironment()
{
    const QByteArray body = pattern(4000);
    HttpServer proxy([&](const QByteArray &, const QByteArray &) {
        HttpAnswer a;
        a.body = body;
        return a;
    });
    // The name cannot be resolved, so an answer can come only by way of the proxy.
    qputenv("EBOOK_DOWNLOAD_BASE", "http://download.example.invalid/ebook/");
    qputenv("http_proxy", proxy.base().toLatin1());
    m_sound->loadSound(QStringLiteral("1"));
    QTRY_COMPARE(m_host->played, QStringList {finalOf(u"1"_s)});
    qunsetenv("http_proxy");
    // A request to a proxy carries the full URL, not just the path. The base stands here without
    // its last slash because path() starts with one.
    const QString url = QStringLiteral("http://download.example.invalid/ebook") + path(u"1"_s);
    QCOMPARE(proxy.requests,
             (QStringList {QStringLiteral("HEAD ") + url, QStringLiteral("GET ") + url}));
    QCOMPARE(readAll(finalOf(u"1"_s)), body);
    QCOMPARE(m_host->connectionTests, 1); // a server elsewhere: asked first
}

void TestSoundDownload::cancelOrCloseMidBodyStopsTheTransfer_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("cancel button") << true;
    QTest::newRow("close button") << false;
}

void TestSoundDownload::cancelOrCloseMidBodyStopsTheTransfer()
{
    QFETCH(bool, byButton);
    const QByteArray body = pattern(40000);
    HttpServer server([&](const QByteArray &method, const QByteArray &) {
        HttpAnswer a;
        a.body = body;
        // HEAD is answered in full so that the download starts. GET stops after 10000 of 40000
        // bytes and waits for release(), which fixes the moment at which the reader acts.
        if (method == "GET") {
            a.sendFirst = 10000;
            a.after = After::Hold;
        }
        return a;
    });
    useServer(server);
    // The window may be deleted once it has closed. The QPointer then turns null instead of
    // pointing at freed memory.
    QPointer<audio::download> window;
    // Filled in by the timer and checked only after the loop has ended, since a failing QVERIFY
    // inside a lambda would return from the lambda and not from the test.
    bool acted = false, openBefore = false, runningBefore = false;
    bool buttonDisabled = false, visibleAfter = true, timerActive = false;
    bool runningAfter = true, openAfter = true, endAfter = true;
    m_timers << onceWhen(
        [&] {
            audio::download *w = m_sound->downloadWindow();
            return server.partSent && w && w->isVisible();
        },
        [&] {
            window = m_sound->downloadWindow();
            openBefore = m_host->isDownloadOpen;
            runningBefore = m_inet->StillExecuting();
            if (byButton) {
                window->cancel->click();
                buttonDisabled = !window->cancel->isEnabled();
                // The button ends the transfer at once but leaves the closing of the window to
                // this 10 ms timer, so right after the click the window is still visible.
                timerActive = window->Timer1->isActive() && window->Timer1->interval() == 10;
            } else {
                window->close();
            }
            visibleAfter = window->isVisible();
            // Read directly after the click or close, with no event loop in between: the transfer
            // has to be stopped within that call.
            runningAfter = m_inet->StillExecuting();
            openAfter = m_host->isDownloadOpen;
            endAfter = m_host->endDownload;
            acted = true;
        });
    m_sound->loadSound(QStringLiteral("1"));
    QTRY_VERIFY(acted);
    QVERIFY(openBefore);
    QVERIFY(runningBefore);
    QVERIFY(!runningAfter);
    QVERIFY(!openAfter);
    QVERIFY(!endAfter);
    if (byButton) {
        // Not twice; the window goes a moment later.
        QVERIFY(buttonDisabled);
        QVERIFY(visibleAfter);
        QVERIFY(timerActive);
    } else {
        QVERIFY(!visibleAfter);
    }
    // Deleted and merely hidden both count as gone.
    QTRY_VERIFY(!window || !window->isVisible());
    QTRY_VERIFY(m_host->toolbarShown > 0);
    server.release(); // the rest would arrive now: nobody takes it
    QTest::qWait(50);
    QCOMPARE(reviewFiles(), QStringList());
    QVERIFY(m_host->played.isEmpty());
    QVERIFY(!m_sound->downloadWindow());
}

void TestSoundDownload::aSecondRequestDuringTheSizeIsTurnedAway_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("same chapter") << "1";
    QTest::newRow("another chapter") << "2";
}

void TestSoundDownload::aSecondRequestDuringTheSizeIsTurnedAway()
{
    QFETCH(QString, second);
    const QByteArray body = pattern(8000);
    HttpServer server([&](const QByteArray &method, const QByteArray &) {
        HttpAnswer a;
        a.body = body;
        // The size is held back until release(). Meanwhile loadSound("1") waits in an event loop,
        // and that is what lets a second call in.
        a.holdAll = method == "HEAD";
        return a;
    });
    useServer(server);
    Box box;
    // Only the first request triggers the second call; the GET arriving later makes the count 2
    // and is passed over.
    connect(&server, &HttpServer::requestArrived, this, [&] {
        if (server.requests.size() != 1)
            return;
        // Leaves the server's signal handler first, because the second loadSound() blocks until
        // its box has been answered.
        QTimer::singleShot(0, this, [&] {
            m_timers << answerNextBox(&box, QMessageBox::Ok);
            // Returns once the box is closed. Only then is the held answer released, so the
            // refusal surely happens while the first chapter is still waiting for its size.
            m_sound->loadSound(second);
            server.release();
        });
    });
    m_sound->loadSound(QStringLiteral("1"));
    // No waiting is needed: the first call could not return before release(), which comes after
    // the box.
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("正在下載當中，請稍後。"));
    QCOMPARE(box.title, QStringLiteral("星河札記"));
    QTRY_COMPARE(m_host->played, QStringList {finalOf(u"1"_s)});
    // The transfer kept the names it started with.
    QCOMPARE(readAll(finalOf(u"1"_s)), body);
    QCOMPARE(reviewFiles(), QStringList {QFileInfo(finalOf(u"1"_s)).fileName()});
    // The second call sent nothing, whether it asked for the same chapter or another one.
    QCOMPARE(server.requests,
             (QStringList {QStringLiteral("HEAD ") + path(u"1"_s),
                           QStringLiteral("GET ") + path(u"1"_s)}));
}

void TestSoundDownload::aFinalFileAppearingMeanwhileIsReplacedOnlyOnYes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestSoundDownload::aFinalFileAppearingMeanwhileIsReplacedOnlyOnYes()
{
    QFETCH(bool, yes);
    const QByteArray body = pattern(30000);
    const QByteArray theirs = "put there by other means";
    HttpServer server([&](const QByteArray &method, const QByteArray &) {
        HttpAnswer a;
        a.body = body;
        // The pause after 100 bytes gives the timer below time to put a file in the way, after
        // loadSound() has found none and before the body is complete.
        if (method == "GET") {
            a.sendFirst = 100;
            a.after = After::Hold;
        }
        return a;
    });
    useServer(server);
    Box box;
    m_timers << onceWhen(
        [&] {
            audio::download *w = m_sound->downloadWindow();
            return server.partSent && w && w->isVisible();
        },
        [&] {
            QFile other(finalOf(u"1"_s));
            if (other.open(QIODevice::WriteOnly))
                other.write(theirs);
            other.close();
            // Has to be ready before release(), as the question comes when the rest of the body
            // has arrived.
            m_timers << answerNextBox(&box, yes ? QMessageBox::Yes : QMessageBox::No);
            server.release();
        });
    // After No the window stays: what is on disk then, before the reader
    // closes it.
    bool stayed = false;
    QByteArray finalWhileOpen, tempWhileOpen;
    if (!yes)
        m_timers << onceWhen([&] { return box.seen; },
                             [&] {
                                 // The answer has only just been given when the box counts as
                                 // seen. The short delay lets the download finish dealing with it
                                 // before the files are read.
                                 QTimer::singleShot(30, [&] {
                                     audio::download *w = m_sound->downloadWindow();
                                     stayed = w && w->isVisible() && m_host->isDownloadOpen;
                                     finalWhileOpen = readAll(finalOf(u"1"_s));
                                     tempWhileOpen = readAll(tempOf(u"1"_s));
                                     // Without this the modal window would stay open, since after
                                     // No nothing else closes it.
                                     if (w)
                                         w->close();
                                 });
                             });
    m_sound->loadSound(QStringLiteral("1"));
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("File Already Exists, Replace Anyway ? "));
    QCOMPARE(box.title, QStringLiteral("檔案已存在"));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    if (yes) {
        QTRY_COMPARE(m_host->played, QStringList {finalOf(u"1"_s)});
        QCOMPARE(readAll(finalOf(u"1"_s)), body);
        QVERIFY(!QFileInfo::exists(tempOf(u"1"_s)));
        QVERIFY(m_host->endDownload);
        QVERIFY(!m_host->isDownloadOpen);
        QTRY_VERIFY(!m_sound->downloadWindow());
    } else {
        // stayed is set in the same step that reads the files, so both arrays are filled once it
        // is true.
        QTRY_VERIFY(stayed);
        QCOMPARE(finalWhileOpen, theirs);
        // The refused body is complete under its temporary name as long as the window is open.
        QCOMPARE(tempWhileOpen, body);
        QVERIFY(m_host->played.isEmpty());
        QCOMPARE(readAll(finalOf(u"1"_s)), theirs);
    }
}

void TestSoundDownload::percentageRoundsHalfToEven_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint32>("size");
    QTest::addColumn<int>("percent");
    QTest::newRow("nothing") << qint64(0) << 1000 << 0;
    // 985 of 1000 is 98.5 and goes down to the even 98, while 995 gives 99.5 and goes up to the
    // even 100. Rounding halves up would give 99 in the first case.
    QTest::newRow("98.5 to even") << qint64(985) << 1000 << 98;
    QTest::newRow("99.5 to even") << qint64(995) << 1000 << 100;
    QTest::newRow("99.4") << qint64(994) << 1000 << 99;
    QTest::newRow("whole") << qint64(1000) << 1000 << 100;
    // 500 % by the numbers, held at 100 so that the bar stays within its range.
    QTest::newRow("past the size") << qint64(5000) << 1000 << 100;
    // One byte of 1073741823 rounds down to 0.
    QTest::newRow("far past the size") << qint64(1) << 0x7fffffff / 2 << 0;
    // A size of 0 gives 0 instead of a division by zero.
    QTest::newRow("no size") << qint64(10) << 0 << 0;
}

void TestSoundDownload::percentageRoundsHalfToEven()
{
    QFETCH(qint64, count);
    QFETCH(qint32, size);
    QFETCH(int, percent);
    QCOMPARE(audio::SoundDownload::percentage(count, size), percent);
}

void TestSoundDownload::sizeHeaderTable_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<qint32>("size");
    // Spaces around the number are accepted; anything that cannot be used as a size comes back as
    // -1.
    QTest::newRow("plain") << "12345" << 12345;
    QTest::newRow("spaces") << " 12 " << 12;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("one past") << "2147483648" << -1;
    QTest::newRow("empty") << "" << -1;
    // Zero counts as no size, in line with the "length 0" row of the bad servers.
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("negative") << "-5" << -1;
    QTest::newRow("words") << "lots" << -1;
    QTest::newRow("hex") << "0x10" << -1;
    // Group separators are refused, not skipped, so the result does not depend on number formats.
    QTest::newRow("groups") << "1,000" << -1;
    QTest::newRow("infinite") << "inf" << -1;
}

void TestSoundDownload::sizeHeaderTable()
{
    QFETCH(QString, header);
    QFETCH(qint32, size);
    QCOMPARE(audio::SoundDownload::sizeFromHeader(header), size);
}

void TestSoundDownload::downloadWindowLayout()
{
    // Building the window is enough to mark the download as open on the host; it is never shown
    // here.
    audio::download window(*m_host, *m_inet, m_host.get());
    QVERIFY(m_host->isDownloadOpen); // load
    QCOMPARE(window.windowTitle(), QStringLiteral("下載聲音檔。。。。"));
    QCOMPARE(window.size(), QSize(312, 119));
    QVERIFY(
        !(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    struct Expected
    {
        QWidget *widget;
        QRect place;
        QString text;
    };
    // The progress bar has an empty text because it is neither a label nor a button, so the loop
    // checks only its place.
    const Expected controls[] = {
        {window.Label1, {8, 8, 145, 17}, QStringLiteral("下載導讀聲音檔案。。")},
        {window.progress, {8, 32, 289, 25}, {}},
        {window.Label2, {8, 64, 73, 17}, QStringLiteral("Percentage :")},
        {window.percent, {80, 64, 49, 17}, QString()},
        {window.cancel, {112, 88, 73, 25}, QStringLiteral("取消 ( &C )")},
    };
    for (const auto &c : controls) {
        QCOMPARE(c.widget->geometry(), c.place);
        if (auto *label = qobject_cast<QLabel *>(c.widget)) {
            QCOMPARE(label->text(), c.text);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
            QCOMPARE(label->font().family(), QStringLiteral("Comic Sans MS"));
            QCOMPARE(label->font().pointSize(), 9);
        } else if (auto *button = qobject_cast<QPushButton *>(c.widget)) {
            QCOMPARE(button->text(), c.text);
        }
    }
    QCOMPARE(window.progress->Min(), 0);
    QCOMPARE(window.progress->Max(), 100);
    QCOMPARE(window.progress->Value(), 0);
    // The closing timer must not run before the cancel button has been pressed, or the window
    // would close by itself.
    QVERIFY(!window.Timer1->isActive());
    window.setPercentage(42);
    QCOMPARE(window.percent->text(), QStringLiteral("42 %"));
    QCOMPARE(window.progress->Value(), 42);
    // After a whole transfer the close cancels nothing.
    m_host->endDownload = true;
    bool cancelled = false;
    window.close();
    QVERIFY(!m_host->isDownloadOpen);
    Q_UNUSED(cancelled);
}

void TestSoundDownload::theBodyMovesWholeOrIsReadInPieces_data()
{
    QTest::addColumn<QString>("before"); // what happens before the move is tried
    QTest::addColumn<bool>("moves");
    QTest::newRow("untouched body moves") << "" << true;
    QTest::newRow("a piece read already") << "read" << false;
    QTest::newRow("destination taken") << "taken" << false;
    QTest::newRow("cancel while walking") << "cancel" << true;
}

void TestSoundDownload::theBodyMovesWholeOrIsReadInPieces()
{
    QFETCH(QString, before);
    QFETCH(bool, moves);
    // 5420 bytes, that is five pieces of 1024 and one of 300.
    const QByteArray body = pattern(5 * 1024 + 300);
    HttpServer server([&](const QByteArray &, const QByteArray &) {
        HttpAnswer a;
        a.body = body;
        return a;
    });
    // Made here because this test calls the Inet directly, without loadSound().
    QVERIFY(QDir().mkpath(review()));
    const QString destination = review() + QStringLiteral("/body.hs");
    QSignalSpy states(m_inet.get(), &platform::Inet::StateChanged);
    m_inet->Execute(server.base() + QStringLiteral("body"),
                    QStringLiteral("GET \"%1\"").arg(destination));
    // TakeBody() is tried only when the whole body has arrived; the last state counts, as several
    // are reported on the way.
    QTRY_VERIFY(!states.isEmpty()
                && states.last().at(0).toInt() == platform::Inet::icResponseCompleted);

    QByteArray read;
    // Once a piece has been handed out the body is no longer whole, so it cannot be moved as one
    // file.
    if (before == QLatin1String("read"))
        read = m_inet->GetChunk(1024);
    if (before == QLatin1String("taken")) {
        QFile taken(destination);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("someone else's");
    }
    // Gives the number of bytes moved, or a negative value when the body stays where it was and
    // must be read in pieces.
    const qint64 moved = m_inet->TakeBody(destination);
    QCOMPARE(moved >= 0, moves);
    if (!moves) {
        // Nothing changed: the pieces give the rest of the body as before,
        // and a file in the way is left alone.
        for (QByteArray chunk; !(chunk = m_inet->GetChunk(1024)).isEmpty();)
            read += chunk;
        // With "read" the first 1024 bytes were kept above, so the comparison also shows that the
        // refused move did not start the reading over.
        QCOMPARE(read, body);
        QCOMPARE(readAll(destination),
                 before == QLatin1String("taken") ? QByteArray("someone else's") : QByteArray());
        // Skipping belongs to a moved body; after a refusal there is nothing to walk.
        QCOMPARE(m_inet->SkipChunk(1024), 0);
    } else {
        QCOMPARE(moved, body.size());
        QCOMPARE(readAll(destination), body);
        QCOMPARE(m_inet->GetChunk(1024), QByteArray()); // nothing is read twice
        // The pieces are those GetChunk would have given.
        QList<qint64> pieces;
        // SkipChunk() gives only sizes, so progress can still be counted in pieces although the
        // file is already in place.
        for (qint64 n; (n = m_inet->SkipChunk(1024)) > 0;) {
            pieces << n;
            // After the second piece the next call gives 0 and ends the loop, which leaves two
            // entries. The moved file itself stays on disk, as the last check shows.
            if (before == QLatin1String("cancel") && pieces.size() == 2)
                m_inet->Cancel();
        }
        if (before == QLatin1String("cancel"))
            QCOMPARE(pieces, (QList<qint64> {1024, 1024}));
        else
            QCOMPARE(pieces, (QList<qint64> {1024, 1024, 1024, 1024, 1024, 300}));
    }
    // No spool is left behind either way.
    const QStringList left = reviewFiles();
    // With "read" the list is empty, since the body was only handed out in pieces. In the other
    // rows body.hs is either the moved body or the file that was in the way.
    QCOMPARE(left,
             moves || before == QLatin1String("taken") ? QStringList {QStringLiteral("body.hs")}
                                                       : QStringList());
}

QTEST_MAIN(TestSoundDownload)
#include "tst_sounddownload.moc"
