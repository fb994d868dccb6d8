// SPDX-License-Identifier: MIT
// A book whose audio and network module is missing: no sound, downloads that fail as unreachable.
#include "audio/sinknarration.h"
#include "movie/sound.h"
#include "platform/inet.h"
#include "platform/internetconnection.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// This program is built into a folder with no module beside it, as a book
// installed without it would be.
class TestWithoutBackends : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void soundsAreSilent();
    void aRequestEndsAsUnreachable();
};

void TestWithoutBackends::initTestCase()
{
    // Said once, whatever asks first.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("no sound and no downloads")));
    QVERIFY(platform::InternetGetConnectedState());
}

void TestWithoutBackends::soundsAreSilent()
{
    movie::EffectSoundOutput effects;
    effects.play(QStringLiteral(TURN_WAV), 80);
    QVERIFY(effects.silent());
    QCOMPARE(effects.voiceCount(), 0);
    QCOMPARE(movie::EffectSoundOutput::sinkCount(), 0);

    QFile file(QStringLiteral(TURN_WAV));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto wav = audio::WavData::parse(file.readAll());
    QVERIFY(wav.has_value());
    audio::SinkNarration narration;
    QVERIFY(!narration.start(*wav, 0));
    QCOMPARE(narration.state(), QStringLiteral("silent"));
    narration.pause();
    narration.resume();
    narration.stop();
}

void TestWithoutBackends::aRequestEndsAsUnreachable()
{
    platform::Inet inet;
    QSignalSpy states(&inet, &platform::Inet::StateChanged);
    inet.Execute(QStringLiteral("http://127.0.0.1:9/a.hsm"),
                 QStringLiteral("HEAD \"http://127.0.0.1:9/a.hsm\""));
    // Raised later, as a failed connection is, never inside the call.
    QVERIFY(states.isEmpty());
    QVERIFY(inet.StillExecuting());
    QVERIFY_THROWS_EXCEPTION(
        std::exception,
        inet.Execute(QStringLiteral("http://127.0.0.1:9/b.hsm"), QStringLiteral("HEAD \"b\"")));
    QTRY_COMPARE(states.size(), 1);
    QCOMPARE(states.at(0).at(0).value<short>(), short(platform::Inet::icError));
    QVERIFY(!inet.StillExecuting());
    QVERIFY(!inet.ResponseInfo().isEmpty());
    QCOMPARE(inet.ResponseCode(), 0);
    QVERIFY(inet.GetChunk(1024).isEmpty());

    // A cancelled request raises nothing.
    inet.Execute(QStringLiteral("http://127.0.0.1:9/c.hsm"), QStringLiteral("HEAD \"c\""));
    inet.Cancel();
    QVERIFY(!inet.StillExecuting());
    QTest::qWait(20);
    QCOMPARE(states.size(), 1);
}

QTEST_MAIN(TestWithoutBackends)
#include "tst_withoutbackends.moc"
