// SPDX-License-Identifier: MIT
// The movie's sounds: WAV decoding, playing to the end, and no sink left after release.
#include "movie/player.h"
#include "movie/sound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QtEndian>
#include <QtTest>

using namespace movie;

namespace {

// RIFF numbers are little-endian, so the bytes are laid out by value and come out the same on a
// big-endian host.
void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Takes exactly four characters of id, so a shorter name needs its trailing space, as in "fmt ". A
// negative claimed writes the real body size; another value lets the header lie about it. An odd
// body gets a zero byte that the size does not count: three bytes of data are stored as four under
// a size of 3.
QByteArray chunk(const char *id, const QByteArray &body, qint64 claimed = -1)
{
    QByteArray b(id, 4);
    put32(b, quint32(claimed < 0 ? body.size() : claimed));
    b += body;
    if (body.size() % 2)
        b += '\0';
    return b;
}

// Builds the 16-byte PCM form of the format chunk. The block size defaults to one whole frame, so
// 16-bit stereo gives 2 * 16 / 8 = 4. The division drops fractions: 12-bit mono would give 1 and
// 4-bit mono 0, which is why those rows pass their own value.
QByteArray fmtBody(quint16 tag, int channels, int rate, int bits, int blockAlign = -1)
{
    if (blockAlign < 0)
        blockAlign = channels * bits / 8;
    QByteArray b;
    put16(b, tag);
    put16(b, quint16(channels));
    put32(b, quint32(rate));
    put32(b, quint32(rate * blockAlign));
    put16(b, quint16(blockAlign));
    put16(b, quint16(bits));
    return b;
}

// The extension size of 22 is what follows it: 2 bytes of valid bits, 4 of channel mask and a
// 16-byte GUID. The real format tag forms the first two bytes of that GUID and the hex text the
// other 14, so both must change together.
QByteArray extensibleBody(quint16 subTag, int channels, int rate, int bits)
{
    QByteArray b = fmtBody(0xfffe, channels, rate, bits);
    put16(b, 22);
    put16(b, quint16(bits));
    put32(b, 0);
    put16(b, subTag);
    b += QByteArray::fromHex("000000001000800000aa00389b71");
    return b;
}

// The RIFF size leaves out the first eight bytes but counts the "WAVE" mark, hence the 4 added to
// the chunks.
QByteArray riff(const QByteArray &chunks)
{
    QByteArray b("RIFF");
    put32(b, quint32(chunks.size() + 4));
    return b + "WAVE" + chunks;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// Qt Test runs the private slots in the order declared and calls decodeWav once for each row of
// decodeWav_data. The other tests drive a Player with a real movie and count voices and sinks; the
// sink count is static, so it is not tied to one test's player.
class TestSound : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests and points the standard writable locations at test directories,
    // so the user's own files are left alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void decodeWav_data();
    void decodeWav();
    void loadPlayUnload();
    void soundPlaysToItsEnd();
    void noSinkOutlivesRelease();
};

// Valid rows give the expected format and sample bytes. Rejected rows fill the remaining columns
// with zeros, which decodeWav never fetches.
void TestSound::decodeWav_data()
{
    using S = WavSound::Sample;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sample");
    QTest::addColumn<QByteArray>("samples");

    const QByteArray fmt16 = chunk("fmt ", fmtBody(1, 1, 8000, 16));
    QTest::newRow("16-bit mono") << riff(fmt16 + chunk("data", hex("0100ff7f0080"))) << true << 8000
                                 << 1 << int(S::Int16)
                                 << QByteArray::fromRawData("\x01\x00\xff\x7f\x00\x80", 6);
    // A frame is two bytes here, so of the three data bytes 80 and ff are kept and the half frame
    // 00 is dropped.
    QTest::newRow("8-bit stereo, odd data padded")
        << riff(chunk("fmt ", fmtBody(1, 2, 11025, 8)) + chunk("data", hex("80ff00"))) << true
        << 11025 << 2 << int(S::UInt8) << hex("80ff");
    // Each sample moves to the top three bytes of 32 bits: 0x123456 becomes 0x12345600, stored as
    // 00 56 34 12. This keeps the sign, so ffffff stays negative.
    QTest::newRow("24-bit widened to 32")
        << riff(chunk("fmt ", fmtBody(1, 1, 48000, 24)) + chunk("data", hex("563412ffffff")))
        << true << 48000 << 1 << int(S::Int32)
        << hex("00563412"
               "00ffffff");
    QTest::newRow("float") << riff(chunk("fmt ", fmtBody(3, 1, 44100, 32))
                                   + chunk("data", hex("0000803f")))
                           << true << 44100 << 1 << int(S::Float) << hex("0000803f");
    QTest::newRow("extensible PCM")
        << riff(chunk("fmt ", extensibleBody(1, 2, 22050, 16)) + chunk("data", hex("01000200")))
        << true << 22050 << 2 << int(S::Int16) << hex("01000200");
    // The five-byte LIST body makes the pad byte matter: a reader that skipped by the bare size
    // would look for "fmt " one byte early.
    QTest::newRow("other chunks before and between")
        << riff(chunk("LIST", "INFOx") + fmt16 + chunk("fact", hex("01000000"))
                + chunk("data", hex("0100")))
        << true << 8000 << 1 << int(S::Int16) << hex("0100");
    // The header claims 4000 bytes but six follow. At four bytes a frame that leaves one whole
    // frame, and the last two bytes go.
    QTest::newRow("data cut short: whole frames kept")
        << riff(chunk("fmt ", fmtBody(1, 2, 8000, 16)) + chunk("data", hex("010002000300"), 4000))
        << true << 8000 << 2 << int(S::Int16) << hex("01000200");
    QTest::newRow("empty data") << riff(fmt16 + chunk("data", {})) << true << 8000 << 1
                                << int(S::Int16) << QByteArray();

    // A good chunk shared by the rows below, so that each fails for the one defect it names.
    const QByteArray data = chunk("data", hex("0100"));
    QTest::newRow("not RIFF") << QByteArray("RIFX").append(riff(fmt16 + data).mid(4)) << false << 0
                              << 0 << 0 << QByteArray();
    QTest::newRow("not WAVE") << QByteArray(riff(fmt16 + data)).replace("WAVE", "AVI ") << false
                              << 0 << 0 << 0 << QByteArray();
    // The explicit length is needed because the zero bytes in the literal would otherwise end it
    // early.
    QTest::newRow("header only") << QByteArray("RIFF\x04\0\0\0WAVE", 12) << false << 0 << 0 << 0
                                 << QByteArray();
    QTest::newRow("no format") << riff(data) << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("no data") << riff(fmt16) << false << 0 << 0 << 0 << QByteArray();
    // Twelve bytes stop right after the byte rate, so block size and bits per sample are absent.
    QTest::newRow("format chunk too short")
        << riff(chunk("fmt ", fmtBody(1, 1, 8000, 16).left(12)) + data) << false << 0 << 0 << 0
        << QByteArray();
    QTest::newRow("ADPCM") << riff(chunk("fmt ", fmtBody(2, 1, 8000, 4, 256)) + data) << false << 0
                           << 0 << 0 << QByteArray();
    QTest::newRow("12-bit") << riff(chunk("fmt ", fmtBody(1, 1, 8000, 12, 2)) + data) << false << 0
                            << 0 << 0 << QByteArray();
    QTest::newRow("no channels") << riff(chunk("fmt ", fmtBody(1, 0, 8000, 16, 0)) + data) << false
                                 << 0 << 0 << 0 << QByteArray();
    QTest::newRow("zero rate") << riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + data) << false << 0
                               << 0 << 0 << QByteArray();
    // Two 16-bit channels need 4 bytes a frame, but the chunk says 2.
    QTest::newRow("block size disagrees") << riff(chunk("fmt ", fmtBody(1, 2, 8000, 16, 2)) + data)
                                          << false << 0 << 0 << 0 << QByteArray();
}

void TestSound::decodeWav()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, valid);
    // The qualifier is required: inside this member the plain name would find the test slot
    // itself.
    const std::optional<WavSound> sound = movie::decodeWav(file);
    QCOMPARE(sound.has_value(), valid);
    if (!valid)
        return;
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, sample);
    QFETCH(QByteArray, samples);
    QCOMPARE(sound->sampleRate, rate);
    QCOMPARE(sound->channels, channels);
    QCOMPARE(int(sound->sample), sample);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // The expected bytes are written in little-endian order, so they are compared only on hosts of
    // that order.
    QCOMPARE(sound->samples, samples);
#endif
}

// Movies come and go while their sounds load and play, through the real
// audio output. Each sound reads out of a mapped movie file, so if anything
// still read it after the unload this crashes.
void TestSound::loadPlayUnload()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        qInfo("no audio output device here: every sound is still read, decoded, given to a "
              "sink and dropped with its movie, but nothing is heard");
    else
        qInfo() << "playing through" << device.description();

    // Declared before the player, so it is destroyed after it and the store directory outlasts its
    // user.
    QTemporaryDir dir;
    Player player;
    player.setStoreDirectory(dir.path());
    auto output = std::make_unique<EffectSoundOutput>();
    // The player takes ownership below; this plain pointer is for counting and is valid only while
    // the player keeps the output.
    EffectSoundOutput *sounds = output.get();
    player.setSoundOutput(std::move(output));
    for (int i = 0; i < 120; ++i) {
        QVERIFY(player.loadMovie(QStringLiteral(SOUND_MOVIE)));
        const auto file = player.movieFile(0);
        player.playSound(file->assetPath(QStringLiteral("turn.wav")));
        player.playSound(file->assetPath(QStringLiteral("turn.wav")));
        // A sound the output could not start is let go at once.
        QCOMPARE(sounds->voiceCount(), sounds->silent() ? 0 : 2);
        // Now and then let a sink run a while before its movie goes.
        if (i % 3 == 0)
            QTest::qWait(i % 2 ? 5 : 0);
        // Odd rounds unload the movie. Even rounds leave it playing at volume 80 or 0 in turn, so
        // the next load has to replace it and drop its two voices, or the count above would reach
        // 4.
        if (i % 2)
            player.unloadMovie(0);
        else
            player.setGlobalVolume(i % 4 ? 0 : 80);
        if (i % 2)
            QCOMPARE(sounds->voiceCount(), 0);
    }
    QVERIFY(player.loadMovie(QStringLiteral(SOUND_MOVIE)));
    QCOMPARE(sounds->voiceCount(), 0);
}

// A sound outlives the unloading of another movie and lets its sink go
// when it has played.
void TestSound::soundPlaysToItsEnd()
{
    QTemporaryDir dir;
    Player player;
    player.setStoreDirectory(dir.path());
    auto output = std::make_unique<EffectSoundOutput>();
    EffectSoundOutput *sounds = output.get();
    player.setSoundOutput(std::move(output));
    QVERIFY(player.loadMovie(QStringLiteral(SOUND_MOVIE)));
    // The second copy sits in level 20 while the sound comes from level 0, so unloading 20 must
    // leave the voice count at 1.
    QVERIFY(player.loadMovie(QStringLiteral(SOUND_MOVIE), 20));
    player.playSound(player.movieFile(0)->assetPath(QStringLiteral("turn.wav")));
    if (sounds->silent()) {
        qInfo("the sound could not start here (no audio output device?): it was let go at once");
        QCOMPARE(sounds->voiceCount(), 0);
    } else {
        QCOMPARE(sounds->voiceCount(), 1);
        player.unloadMovie(20);
        QCOMPARE(sounds->voiceCount(), 1);
    }
    // QTRY_COMPARE keeps the event loop running until the value matches or time runs out, which
    // lets the sound finish. Sinks are polled separately, as one may go later than its voice.
    QTRY_COMPARE(sounds->voiceCount(), 0);
    QTRY_COMPARE(EffectSoundOutput::sinkCount(), 0);
}

// At exit every sink must be stopped and deleted while the application,
// and the audio back end with it, is still there.
void TestSound::noSinkOutlivesRelease()
{
    QTemporaryDir dir;
    {
        // No output is set here, so the sinks counted are those of the player's default one.
        Player player;
        player.setStoreDirectory(dir.path());
        QVERIFY(player.loadMovie(QStringLiteral(SOUND_MOVIE)));
        for (int i = 0; i < 3; ++i)
            player.playSound(player.movieFile(0)->assetPath(QStringLiteral("turn.wav")));
        QVERIFY(EffectSoundOutput::sinkCount() > 0);
        EffectSoundOutput::releaseAll();
        // Compared without waiting: releaseAll must have deleted the sinks by the time it returns.
        QCOMPARE(EffectSoundOutput::sinkCount(), 0);

        // The player goes on playing afterwards, and its end deletes
        // nothing at once but leaves nothing behind.
        player.playSound(player.movieFile(0)->assetPath(QStringLiteral("turn.wav")));
        QVERIFY(EffectSoundOutput::sinkCount() > 0);
    }
    // The player is gone by now, so this call has to find what it left behind without it.
    EffectSoundOutput::releaseAll();
    QCOMPARE(EffectSoundOutput::sinkCount(), 0);
}

// Creates an application object, which the waits and the audio output need for their events.
QTEST_MAIN(TestSound)
#include "tst_sound.moc"
