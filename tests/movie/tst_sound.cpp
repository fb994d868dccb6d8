#include "movie/player.h"
#include "movie/sound.h"

#include <QtTest>

using namespace movie;

class TestSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void loadPlayUnload();
};

void TestSound::loadPlayUnload()
{
    QTemporaryDir dir;
    Player player;
    player.setStoreDirectory(dir.path());
    for (int i = 0; i < 150; ++i) {
        QVERIFY(player.loadMovie(QStringLiteral(SOUND_MOVIE)));
        player.playSound(player.movieFile(0)->assetPath(QStringLiteral("turn.wav")));
        if (i % 3 == 0)
            QCoreApplication::processEvents();
        if (i % 2)
            player.unloadMovie(0);
    }
}

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
