// SPDX-License-Identifier: MIT
// The guided-reading player: its window, the sound movie's timeline, the presenter and closing.
#include "audio/narrationoutput.h"
#include "audio/player.h"
#include "audio/soundmovie.h"
#include "audio/wavdata.h"
#include "bridge/shockwaveflash.h"
#include "common/probemovie.h"
#include "movie/player.h"
#include "platform/controlerror.h"
#include "platform/registry.h"
#include "shell/form1.h"
#include "toolbar/asxtoolbar.h"

#include <QtEndian>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the book and the narration output were asked for, in order.
QStringList eventLog;

// Records what the sound movie asks of its output instead of playing it.
class RecordingOutput : public audio::NarrationOutput
{
public:
    // Logs the start position in milliseconds and reports success, so the movie goes on as if a
    // device were playing.
    bool start(const audio::WavData &wav, qint64 fromUSecs) override
    {
        eventLog << QStringLiteral("out start %1").arg(fromUSecs / 1000);
        // Every sample is read, as a sink would read them.
        lastSum = qChecksum(QByteArrayView(wav.samples));
        m_state = QStringLiteral("playing");
        return true;
    }
    void pause() override
    {
        eventLog << QStringLiteral("out pause");
        m_state = QStringLiteral("paused");
    }
    void resume() override
    {
        eventLog << QStringLiteral("out resume");
        m_state = QStringLiteral("playing");
    }
    void stop() override
    {
        // A stop on an output already stopped leaves no entry, so the exact lists in the tests
        // show one "out stop" however often the movie calls it.
        if (m_state != QLatin1String("stopped"))
            eventLog << QStringLiteral("out stop");
        m_state = QStringLiteral("stopped");
    }
    QString state() const override { return m_state; }
    // Static because the factory builds the outputs and the tests hold no pointer to them; it
    // keeps the checksum of the last start.
    static inline quint16 lastSum = 0;

private:
    QString m_state = QStringLiteral("stopped");
};

// The main window with its failure reports collected for cleanup() to check, and with a way to
// close the player in the middle of a command.
class ObservedForm1 : public shell::Form1
{
public:
    QStringList failures;
    // Set: the reader closes the player while the presenter switch is at
    // work, as from inside a message box's own event loop.
    bool closeInToggle = false;
    // Turns null when the window is destroyed, which is how the tests tell a closed window from a
    // deleted one.
    QPointer<QWidget> closedDuringCommand;
    void fatal(const QString &what) override { failures << what; }
    void toggleAnimation() override
    {
        // The real switch comes first, so the close below happens while the sound movie's command
        // is still on the stack.
        shell::Form1::toggleAnimation();
        if (closeInToggle && playerWindow()) {
            closedDuringCommand = playerWindow();
            playerWindow()->close();
            // Runs pending deletions here and now, so a window that could be deleted under its own
            // command would be caught.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The window and its movie outlive the command still running.
            if (!closedDuringCommand)
                failures << QStringLiteral("the player went while its command ran");
        }
    }
};

// Builds a WAV file in memory, well formed or broken on purpose. A dataLength of -1 writes the
// true size of the samples; another value is written to the header as it is, while the samples
// stay the same. Format 1 is PCM.
QByteArray wav(int channels, int rate, int bits, const QByteArray &samples, qint64 dataLength = -1,
               quint16 format = 1, const QByteArray &extraChunk = {})
{
    // The 16 bytes hold format at 0, channels at 2, rate at 4, bytes per second at 8, bytes per
    // frame at 12 and bits per sample at 14, little-endian on any host.
    QByteArray fmt(16, '\0');
    qToLittleEndian<quint16>(format, fmt.data());
    qToLittleEndian<quint16>(quint16(channels), fmt.data() + 2);
    qToLittleEndian<quint32>(quint32(rate), fmt.data() + 4);
    // For 8000 Hz, 2 channels and 8 bits this is 8000 * 2 * 8 / 8 = 16000 bytes per second, and
    // the frame size below is 2.
    qToLittleEndian<quint32>(quint32(rate * channels * bits / 8), fmt.data() + 8);
    qToLittleEndian<quint16>(quint16(channels * bits / 8), fmt.data() + 12);
    qToLittleEndian<quint16>(quint16(bits), fmt.data() + 14);
    // Writes a four-letter id, a 32-bit length and the body. No padding byte is added after an odd
    // body, so a caller who needs one puts it in the bytes passed.
    const auto chunk = [](const char *id, const QByteArray &body, qint64 length) {
        QByteArray c(id, 4);
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(length < 0 ? body.size() : length), size.data());
        return c + size + body;
    };
    // extraChunk must bring its own id, length and padding, as it is inserted unchanged before the
    // data chunk.
    QByteArray body
        = "WAVE" + chunk("fmt ", fmt, -1) + extraChunk + chunk("data", samples, dataLength);
    return chunk("RIFF", body, -1);
}

} // namespace

class TestGuidedReading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsMoveThePresenter_data();
    void commandsMoveThePresenter();
    void thePlayerWindowAsDesigned();
    void theSoundMoviePlaysItsTimeline();
    void pauseAndResumeHoldTheNarrationAndThePresenter();
    void realOutputPlaysOrStaysSilent();
    void openingAndClosingAgainAndAgain();
    void theNarrationOutlivesItsFileBeingCut();
    void closingWhileItsCommandRuns();
    void aChapterOnDiskPlaysAtOnce_data();
    void aChapterOnDiskPlaysAtOnce();
    void brokenSoundMoviesAreRefused();
    void narrationHeaders_data();
    void narrationHeaders();

private:
    // Opens the test chapter and stops the movie's own clock, so that frames pass only through
    // step(). Returns null when no window came up.
    audio::player *open()
    {
        m_form->startPlayer(QStringLiteral(SOUND_MOVIE));
        audio::player *w = m_form->playerWindow();
        if (w)
            w->ShockwaveFlash1->setClockRunning(false);
        return w;
    }
    // Null when no player is open; step() and clickPlay() have no such check and need an open
    // window.
    audio::SoundMovie *movie() const
    {
        return m_form->playerWindow() ? m_form->playerWindow()->soundMovie() : nullptr;
    }
    // The sound movie runs at eight frames a second, so step(4) is half a second of narration.
    void step(int frames) { m_form->playerWindow()->ShockwaveFlash1->player().step(frames); }
    // Clicks the one button that pauses, resumes and, after the end, starts the narration again.
    // The point is in the movie's coordinates.
    void clickPlay()
    {
        movie::Player &p = m_form->playerWindow()->ShockwaveFlash1->player();
        p.pointerMove({33, 63});
        p.pointerPress({33, 63});
        p.pointerRelease({33, 63});
    }
    // Closed windows wait for a deferred delete. The tests run no event loop of their own, so it
    // has to be carried out by hand.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QTemporaryDir m_dir;
    std::unique_ptr<ObservedForm1> m_form;
};

void TestGuidedReading::initTestCase()
{
    // Keeps files written to the standard locations apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // The probe stands in for the book: it logs each presenter label the shell calls.
    probe::registerProbe([](movie::Player &) {
        probe::Hooks hooks;
        hooks.label = [](const QString &label) {
            eventLog << QStringLiteral("label ") + label;
        };
        return std::make_unique<probe::ProbeRoot>(
            std::move(hooks),
            QStringList {QStringLiteral("playAnimation"), QStringLiteral("stopAnimation"),
                         QStringLiteral("stopMan"), QStringLiteral("startPlay")});
    });
    audio::SoundMovie::registerRuntime();
}

void TestGuidedReading::init()
{
    // One settings file per test function, set before the form exists, so what one function stores
    // does not reach the next. The rows of one function share it.
    platform::setRegistryHivePath(
        m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u".hive"_s));
    // Has to be in place before a player opens, because the sound movie starts its output while it
    // loads.
    audio::NarrationOutput::setFactory([] { return std::make_unique<RecordingOutput>(); });
    m_form = std::make_unique<ObservedForm1>();
    m_form->ShockwaveFlash1->setClockRunning(false);
    m_form->ShockwaveFlash1->setMovie(QStringLiteral(PROBE_MOVIE));
    // Drops what loading the probe may have logged, so a test begins with an empty log.
    eventLog.clear();
}

void TestGuidedReading::cleanup()
{
    // The list belongs to the form, so it is checked before the form goes.
    QVERIFY2(m_form->failures.isEmpty(), qPrintable(m_form->failures.join(u'\n')));
    m_form.reset();
    flushDeletes();
    // An empty factory brings the real output back, as the tests of the real sink rely on.
    audio::NarrationOutput::setFactory({});
}

// The sound movie's commands, the player's close and the book's two
// commands, from each state of the presenter flags.
void TestGuidedReading::commandsMoveThePresenter_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("animation");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("playingAfter");
    QTest::addColumn<bool>("animationAfter");

    const QStringList none;
    const QStringList play {u"label playAnimation"_s};
    const QStringList stop {u"label stopAnimation"_s};
    // Two flags decide: "playAnimation" always moves isPlaying with a valid argument, but a label
    // is sent only if isPlaying changes and isAnimation is on.
    QTest::newRow("true starts the presenter")
        << false << true << "playAnimation true" << play << true << true;
    QTest::newRow("true with the presenter off")
        << false << false << "playAnimation true" << none << true << false;
    QTest::newRow("true again, presenter on")
        << true << true << "playAnimation true" << none << true << true;
    QTest::newRow("true again, presenter off")
        << true << false << "playAnimation true" << none << true << false;
    // The mirror of the start: from playing with the presenter on, "false" clears isPlaying and
    // sends stopAnimation.
    QTest::newRow("false stops the presenter")
        << true << true << "playAnimation false" << stop << false << true;
    QTest::newRow("false with the presenter off")
        << true << false << "playAnimation false" << none << false << false;
    QTest::newRow("false when not playing")
        << false << true << "playAnimation false" << none << false << true;
    // Arguments are compared exactly, so "TRUE" does not start anything.
    QTest::newRow("other argument")
        << false << true << "playAnimation TRUE" << none << false << true;
    // The trailing space makes the split give an empty second word. Taken as "false" it would
    // clear isPlaying; the row expects it to stay set.
    QTest::newRow("empty argument") << true << true << "playAnimation " << none << true << true;
    // The toggle flips isAnimation and sends the matching label whether or not the narration
    // plays; isPlaying is left alone.
    QTest::newRow("toggle while playing")
        << true << true << "toggleAnimation" << stop << true << false;
    QTest::newRow("toggle while silent, off")
        << false << false << "toggleAnimation" << play << false << true;
    QTest::newRow("toggle with an argument")
        << false << true << "toggleAnimation x" << stop << false << false;
    QTest::newRow("letter case counts")
        << false << true << "PlayAnimation true" << none << false << true;
    // Closing clears isPlaying and sends stopAnimation only when the narration was playing and the
    // presenter on.
    QTest::newRow("close while playing") << true << true << "close" << stop << false << true;
    QTest::newRow("close, presenter off") << true << false << "close" << none << false << false;
    QTest::newRow("close when not playing") << false << true << "close" << none << false << true;
    // The book's own figure is stopped first; the closing of the player then adds stopAnimation.
    QTest::newRow("unloadSound while playing")
        << true << true << "book unloadSound"
        << QStringList {u"label stopMan"_s, u"label stopAnimation"_s} << false << true;
    // "(closed)" is a mark for the test and is not sent on. With no player open, only stopMan is
    // left to send.
    QTest::newRow("unloadSound with no player")
        << false << true << "book unloadSound (closed)" << QStringList {u"label stopMan"_s} << false
        << true;
    // Leaves the player and both flags as they were, unlike unloadSound.
    QTest::newRow("unloadMan") << true << true << u"book unloadMan"_s
                               << QStringList {u"label stopMan"_s} << true << true;
}

void TestGuidedReading::commandsMoveThePresenter()
{
    QFETCH(bool, playing);
    QFETCH(bool, animation);
    QFETCH(QString, event);
    QFETCH(QStringList, labels);
    QFETCH(bool, playingAfter);
    QFETCH(bool, animationAfter);

    audio::player *window = open();
    QVERIFY(window);
    // The row asks for no player, so the window is closed and its deletion carried out before the
    // flags are set.
    if (event.endsWith(QLatin1String("(closed)"))) {
        window->close();
        flushDeletes();
        QVERIFY(!m_form->playerWindow());
    }
    // Opening has already started the narration and moved the flags, so the row's state can be set
    // only now.
    m_form->isPlaying = playing;
    m_form->isAnimation = animation;
    // Hidden beforehand, so that a visible toolbar at the end is the command's doing.
    m_form->asxToolbar1->hide();
    eventLog.clear();

    // Empty parts are kept: "playAnimation " gives two words, the second one empty.
    const QStringList words = event.split(u' ');
    if (words[0] == QLatin1String("close")) {
        window->close();
    } else if (words[0] == QLatin1String("book")) {
        // Sent from the book's movie in the main window; the commands below come from the sound
        // movie in the player.
        m_form->ShockwaveFlash1->player().fscommand(words[1], QString());
    } else {
        // value(1) gives an empty string when the row has no argument, where words[1] would be out
        // of range.
        window->ShockwaveFlash1->player().fscommand(words[0], words.value(1));
    }

    // Entries of the output, such as "out stop" on a close, are left out here; other tests check
    // their order.
    QStringList seen = eventLog.filter(QStringLiteral("label "));
    QCOMPARE(seen, labels);
    QCOMPARE(m_form->isPlaying, playingAfter);
    QCOMPARE(m_form->isAnimation, animationAfter);
    // Also true for the "(closed)" row, where the window was gone before the command.
    const bool closes = words[0] == QLatin1String("close") || words.value(1) == u"unloadSound"_s;
    flushDeletes();
    QCOMPARE(m_form->playerWindow() == nullptr, closes);
    // Only "unloadMan" shows the toolbar.
    QCOMPARE(m_form->asxToolbar1->isVisibleTo(m_form.get()), words.value(1) == u"unloadMan"_s);
}

void TestGuidedReading::thePlayerWindowAsDesigned()
{
    audio::player *window = open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("播放導讀"));
    QCOMPARE(window->parentWidget(), m_form.get());
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->size(), QSize(217, 100));
    // Equal limits mean that the reader cannot resize the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->pos(), QPoint(603, 49));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(window->ShockwaveFlash1->geometry(), QRect(0, 0, 217, 100));
    // This value makes the movie start narrating without a click.
    QCOMPARE(window->ShockwaveFlash1->GetVariable(QStringLiteral("playSound")),
             QStringLiteral("true"));

    // A second chapter reuses the open window with the new movie.
    window->ShockwaveFlash1->player().step(9);
    // Nine frames are 1.125 s, and the text shows whole seconds only.
    QCOMPARE(movie()->timeText(), QStringLiteral("00:01 / 00:02"));
    m_form->startPlayer(QStringLiteral(SOUND_MOVIE));
    QCOMPARE(m_form->playerWindow(), window);
    QVERIFY(movie());
    // Back at zero, so the movie was loaded afresh although the window stayed.
    QCOMPARE(movie()->timeText(), QStringLiteral("00:00 / 00:02"));
    QCOMPARE(m_form->findChildren<audio::player *>().size(), 1);
}

void TestGuidedReading::theSoundMoviePlaysItsTimeline()
{
    QVERIFY(open());
    // "showPlayer" with "playSound" at "true" starts the narration and its
    // first command at once.
    QCOMPARE(eventLog, (QStringList {u"out start 0"_s, u"label playAnimation"_s}));
    // Narrating and isPlaying are kept in two places, the movie and the main window, and must
    // agree.
    QVERIFY(movie()->isNarrating());
    QCOMPARE(movie()->timeText(), QStringLiteral("00:00 / 00:02"));
    QVERIFY(m_form->isPlaying);

    eventLog.clear();
    // Three frames are 0.375 s, just short of the first cue.
    step(3);
    QVERIFY(eventLog.isEmpty());
    step(1); // 0.5 s: the presenter steps aside
    QCOMPARE(eventLog, QStringList {u"label stopAnimation"_s});
    QVERIFY(!m_form->isAnimation);
    step(4); // 1.0 s: and comes back
    // The log was not cleared after the first cue, so both labels are expected, in order.
    QCOMPARE(eventLog, (QStringList {u"label stopAnimation"_s, u"label playAnimation"_s}));
    QVERIFY(m_form->isAnimation);
    QCOMPARE(movie()->timeText(), QStringLiteral("00:01 / 00:02"));

    eventLog.clear();
    step(8); // 2.0 s: the end
    // The presenter is stopped first and the output after it, at frame 16.
    QCOMPARE(eventLog, (QStringList {u"label stopAnimation"_s, u"out stop"_s}));
    QVERIFY(!movie()->isNarrating());
    // Cleared by the movie's own command at the end, with the window still open.
    QVERIFY(!m_form->isPlaying);
    QCOMPARE(movie()->timeText(), QStringLiteral("00:02 / 00:02"));
    // Nothing more once it has ended, however long the window stays.
    eventLog.clear();
    // Five more seconds, well over the narration's length, so a timeline that wrapped round would
    // show its commands again.
    step(40);
    QVERIFY(eventLog.isEmpty());

    // Play again: from the start, its commands again.
    clickPlay();
    QCOMPARE(eventLog, (QStringList {u"out start 0"_s, u"label playAnimation"_s}));
}

void TestGuidedReading::pauseAndResumeHoldTheNarrationAndThePresenter()
{
    QVERIFY(open());
    // Two frames are 0.25 s, halfway to the first cue.
    step(2);
    eventLog.clear();
    clickPlay();
    // On a pause the output is held before the presenter is told.
    QCOMPARE(eventLog, (QStringList {u"out pause"_s, u"label stopAnimation"_s}));
    QVERIFY(!movie()->isNarrating());
    const QString held = movie()->timeText();
    // 2.5 s, longer than the whole narration, so a clock still running would change the text.
    step(20);
    QCOMPARE(movie()->timeText(), held);

    eventLog.clear();
    clickPlay();
    // "out resume" and not "out start": the narration goes on from where it was held.
    QCOMPARE(eventLog, (QStringList {u"out resume"_s, u"label playAnimation"_s}));
    // The cue at 0.5 s is still to come, two frames later.
    eventLog.clear();
    step(2);
    QCOMPARE(eventLog, QStringList {u"label stopAnimation"_s});

    // Closing silences the output and stops the presenter; the movie sends
    // nothing more while the window goes.
    m_form->isAnimation = true;
    // The cue has just switched the presenter off; with isAnimation left at false the close would
    // log no label.
    eventLog.clear();
    m_form->playerWindow()->close();
    // Checked before the deletion runs, so the silence comes from closing and does not wait for
    // the window to be destroyed.
    QCOMPARE(eventLog, (QStringList {u"out stop"_s, u"label stopAnimation"_s}));
    flushDeletes();
    QVERIFY(!m_form->playerWindow());
}

void TestGuidedReading::realOutputPlaysOrStaysSilent()
{
    // The real sink: it plays where an audio device exists; without one the
    // movie's timeline and commands run all the same.
    audio::NarrationOutput::setFactory({});
    QVERIFY(open());
    const QString state = movie()->output().state();
    // Which of the two it is depends on the machine, so both are accepted and the rest is judged
    // by what was found.
    QVERIFY2(state == QLatin1String("playing") || state == QLatin1String("silent"),
             qPrintable(state));
    qInfo() << "narration output:" << state;
    // 17 frames are 2.125 s, one frame past the end.
    step(17);
    QVERIFY(!movie()->isNarrating());
    // An output that was silent stays so; one that played has to have been stopped by the end of
    // the narration.
    QCOMPARE(movie()->output().state(),
             state == QLatin1String("silent") ? QStringLiteral("silent")
                                              : QStringLiteral("stopped"));
    // Start, cue at 0.5 s, cue at 1.0 s and end. The real output writes nothing to the log, but
    // the labels come from the timeline either way.
    QCOMPARE(eventLog.filter(u"label"_s).size(), 4);
}

void TestGuidedReading::openingAndClosingAgainAndAgain()
{
    // The real output again, so that its set-up and tear-down are repeated along with the
    // window's.
    audio::NarrationOutput::setFactory({});
    // The step count repeats every 5 rounds and the way of closing every 4, so 20 rounds cover
    // each pairing and 40 cover them twice.
    for (int i = 0; i < 40; ++i) {
        QVERIFY(open());
        // From 0 to 4 frames; the fourth one brings the cue at 0.5 s, so some rounds close right
        // after a command.
        step(i % 5);
        switch (i % 4) {
        case 0:
            m_form->playerWindow()->close();
            break;
        case 1:
            // The book closes the player here, not the reader.
            m_form->ShockwaveFlash1->player().fscommand(QStringLiteral("unloadSound"), {});
            break;
        case 2:
            // Another chapter over the playing one, then the reader's close.
            open();
            step(1);
            m_form->playerWindow()->close();
            break;
        case 3:
            // Closed twice, the second time from inside the events of the first.
            m_form->playerWindow()->close();
            // Must cope with a player that is already closing and waits for its deletion.
            m_form->closeSoundPlayer();
            break;
        }
        // Only some rounds let other events through before the deletion, so windows are deleted
        // both with and without them handled.
        if (i % 3 == 0)
            QCoreApplication::processEvents();
        flushDeletes();
        QVERIFY(!m_form->playerWindow());
        QVERIFY(!m_form->isPlaying);
    }
    // No earlier window may stay behind as a hidden child of the form.
    QVERIFY(m_form->findChildren<audio::player *>().isEmpty());
}

void TestGuidedReading::theNarrationOutlivesItsFileBeingCut()
{
    // The movie file is mapped; the samples the output reads are not in it.
    const QString path = m_dir.filePath(QStringLiteral("cut.hsm"));
    // QFile::copy() does not overwrite, so an older copy has to go first.
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(SOUND_MOVIE), path));
    m_form->startPlayer(path);
    QVERIFY(m_form->playerWindow());
    m_form->playerWindow()->ShockwaveFlash1->setClockRunning(false);
    // The checksum of the samples at the first start, while the file was still whole.
    const quint16 sum = RecordingOutput::lastSum;
    // Reading mapped pages beyond the new end of the file would kill the process, so samples taken
    // from the mapping could not survive the second start.
    QVERIFY(QFile::resize(path, 0));
    // Runs past the end, so that the click below starts the narration again and does not pause it.
    step(17);
    clickPlay();
    // The first start from opening and the second from the click; without the second, the checksum
    // below would prove nothing.
    QCOMPARE(eventLog.filter(QStringLiteral("out start")).size(), 2);
    QCOMPARE(RecordingOutput::lastSum, sum);
    m_form->playerWindow()->close();
}

void TestGuidedReading::closingWhileItsCommandRuns()
{
    QVERIFY(open());
    m_form->closeInToggle = true;
    step(4); // the cue at 0.5 s switches the presenter
    // Still there after the deletions run inside toggleAnimation(): closed, but not destroyed
    // under its own command.
    QVERIFY(m_form->closedDuringCommand);
    QVERIFY(m_form->closedDuringCommand->isHidden());
    // The next chapter gets a window of its own.
    QVERIFY(open());
    // The closed window still exists, so its address cannot have been reused and the comparison is
    // sound.
    QVERIFY(m_form->playerWindow() != m_form->closedDuringCommand.data());
    // The command has returned, so the old window may go now, and the new one must not go with it.
    flushDeletes();
    QVERIFY(!m_form->closedDuringCommand);
    QVERIFY(m_form->playerWindow() && m_form->playerWindow()->isVisible());
    QCOMPARE(m_form->findChildren<audio::player *>().size(), 1);
}

void TestGuidedReading::aChapterOnDiskPlaysAtOnce_data()
{
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<bool>("plays");
    QTest::newRow("plain number") << "31001" << true;
    // This row and the next four hold spellings that a loose conversion or path clean-up could
    // turn into 31001; only the plain digits are accepted.
    QTest::newRow("leading zero") << "031001" << false;
    QTest::newRow("sign") << "+31001" << false;
    QTest::newRow("space") << " 31001" << false;
    QTest::newRow("fraction") << "31001.0" << false;
    QTest::newRow("path") << "31001/../31001" << false;
    // 131001 is above 65535, the largest number 16 bits can hold.
    QTest::newRow("over 16 bits") << "131001" << false;
    // A chapter missing from Review/ is fetched: the download's own tests cover it.
}

void TestGuidedReading::aChapterOnDiskPlaysAtOnce()
{
    QFETCH(QString, chapter);
    QFETCH(bool, plays);
    // ObservedForm1 keeps the form's own program folder, so the chapters are put beside the test
    // executable.
    const QString review = QCoreApplication::applicationDirPath() + QStringLiteral("/Review");
    QDir().mkpath(review);
    const QString file = review + QStringLiteral("/B19980712007_31001.hsm");
    // Clears what an interrupted run may have left, since the copy fails on an existing file.
    QFile::remove(file);
    QVERIFY(QFile::copy(QStringLiteral(SOUND_MOVIE), file));
    // Also the name "131001" would give, to show that range, not absence, refuses it.
    const QString wide = review + QStringLiteral("/B19980712007_131001.hsm");
    QFile::remove(wide);
    QVERIFY(QFile::copy(QStringLiteral(SOUND_MOVIE), wide));
    m_form->asxToolbar1->hide();

    // Takes the whole route from the book's command to the player. The file is on disk, so
    // everything has happened when the call returns.
    m_form->ShockwaveFlash1->player().fscommand(QStringLiteral("loadSound"), chapter);
    // A refused chapter opens no window, hence the check.
    if (m_form->playerWindow())
        m_form->playerWindow()->ShockwaveFlash1->setClockRunning(false);

    QCOMPARE(m_form->playerWindow() != nullptr, plays);
    // isVisibleTo() asks whether the toolbar would show along with the form, so the form itself
    // need not be on screen.
    QCOMPARE(m_form->asxToolbar1->isVisibleTo(m_form.get()), plays);
    QCOMPARE(m_form->endDownload, plays);
    if (plays) {
        // Compared as files and not as text, because the path may be written with other
        // separators.
        QCOMPARE(QFileInfo(m_form->chapterPath), QFileInfo(file));
        // The temporary name is the final one without its last letter: ".hs" for ".hsm".
        QVERIFY(m_form->chapterTemp.endsWith(QStringLiteral("B19980712007_31001.hs")));
        QCOMPARE(m_form->playerWindow()->ShockwaveFlash1->Movie(), m_form->chapterPath);
        QVERIFY(movie()->isNarrating());
    }
    QFile::remove(file);
    QFile::remove(wide);
}

void TestGuidedReading::brokenSoundMoviesAreRefused()
{
    // A sound movie whose narration is not a sound cannot be played: the
    // failure is the program's report, and no empty player window is left.
    QVERIFY_THROWS_EXCEPTION(platform::ControlError,
                             m_form->startPlayer(QStringLiteral(BROKEN_MOVIE)));
    // The window may have been made before the failure; its deletion has to run before its absence
    // is checked.
    flushDeletes();
    QVERIFY(!m_form->playerWindow());
    // Neither the output nor the presenter was started on the way to the failure.
    QVERIFY(eventLog.isEmpty());

    // Over a playing chapter, the open window goes the same way.
    QVERIFY(open());
    eventLog.clear();
    QVERIFY_THROWS_EXCEPTION(platform::ControlError,
                             m_form->startPlayer(QStringLiteral(BROKEN_MOVIE)));
    // The chapter that was playing is shut down as on a normal close: output first, then the
    // presenter, once each.
    QCOMPARE(eventLog, (QStringList {u"out stop"_s, u"label stopAnimation"_s}));
    flushDeletes();
    QVERIFY(!m_form->playerWindow());
}

void TestGuidedReading::narrationHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Counted in bytes and not in frames: 800 bytes of 16-bit mono are 400 frames.
    QTest::addColumn<int>("samples"); // -1: refused
    const QByteArray tone(800, '\x40');
    QTest::newRow("16-bit mono") << wav(1, 8000, 16, tone) << 800;
    QTest::newRow("8-bit stereo") << wav(2, 8000, 8, tone) << 800;
    // The chunk has 3 bytes of content and a padding byte, 12 bytes with its header. A reader that
    // skipped only 3 would look for the next id one byte too early. The explicit length keeps the
    // zeros in the literal.
    QTest::newRow("odd chunk before the data")
        << wav(1, 8000, 8, tone, -1, 1, QByteArray("LIST\x03\0\0\0abc\0", 12)) << 800;
    // The header claims 1 GiB; the parser takes the 800 bytes that are there.
    QTest::newRow("length past the end") << wav(1, 8000, 16, tone, 1 << 30) << 800;
    // A frame is 2 bytes here, so the odd last byte is dropped: 799 becomes 798.
    QTest::newRow("half a frame at the end") << wav(1, 8000, 16, tone.left(799)) << 798;
    QTest::newRow("no samples") << wav(1, 8000, 16, {}) << -1;
    // Format 3 is floating point, refused although the rest of the header is in order.
    QTest::newRow("not PCM") << wav(1, 8000, 16, tone, -1, 3) << -1;
    QTest::newRow("24-bit") << wav(1, 8000, 24, tone) << -1;
    // No channels would make a frame 0 bytes long, which nothing can be divided by.
    QTest::newRow("no channels") << wav(0, 8000, 16, tone) << -1;
    QTest::newRow("absurd rate") << wav(1, 1, 16, tone) << -1;
    // RIFF, WAVE and the chunk header take 20 bytes, so only 10 of the 16 format bytes are left.
    QTest::newRow("cut in the format") << wav(1, 8000, 16, tone).left(30) << -1;
    QTest::newRow("not a WAV") << QByteArray("<html>404</html>") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TestGuidedReading::narrationHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, samples);
    // A refused header comes back empty and is turned into -1, which keeps it apart from a sound
    // of 0 bytes.
    const auto parsed = audio::WavData::parse(bytes);
    QCOMPARE(parsed ? int(parsed->samples.size()) : -1, samples);
}

// Runs with a full application object, since the tests open real widgets.
QTEST_MAIN(TestGuidedReading)
#include "tst_guidedreading.moc"
