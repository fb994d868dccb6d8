// SPDX-License-Identifier: MIT
// The fuzz targets' player with a silent sound and the short reading session they drive.
#include "moviesupport.h"

#include "book/bookmovie.h"
#include "fuzzsupport.h"
#include "movie/keycodes.h"
#include "movie/player.h"
#include "movie/sound.h"

#include <QImage>

namespace fuzzing {

namespace {

// Lets movies call for sound without needing an audio device.
class SilentOutput : public movie::SoundOutput
{
public:
    void play(const QString &, int) override { }
    void setVolume(int) override { }
};

// Small enough to be quick, large enough that every clip covers some pixels.
const QSize viewport(160, 120);

// Only the image size is checked, not the pixels; a null image fails too, as its size is not the
// viewport's.
void paint(movie::Player &player)
{
    const QImage image = player.renderImage(viewport);
    require(image.size() == viewport, "the stage did not paint");
}

} // namespace

std::unique_ptr<movie::Player> makePlayer()
{
    // The comma expression turns the call into an initialiser, so registration runs once per
    // process, before the first player exists.
    static const bool registered = (book::registerBookRuntime(), true);
    Q_UNUSED(registered);
    auto player = std::make_unique<movie::Player>();
    player->setSoundOutput(std::make_unique<SilentOutput>());
    // Lies inside the scratch folder, so clearScratch also wipes what earlier players stored.
    player->setStoreDirectory(scratchDir() + QStringLiteral("/stores"));
    return player;
}

// Expects a movie to be loaded at level 0 already. The order matters, as each action starts from
// the state the previous ones left.
void readThrough(movie::Player &player)
{
    const QString root = QStringLiteral("/");
    paint(player);
    player.step(3);
    paint(player);
    // Also returns when level 0 is empty, because a dynamic_cast of null gives null.
    if (!dynamic_cast<book::BookMovie *>(player.level(0)))
        return;

    // The cover opens, a page turns, and every turn runs to its end.
    for (int i = 0; i < 2; ++i) {
        player.keyPress(movie::keycode::Right);
        player.keyRelease(movie::keycode::Right);
        // Painting after two steps and only then running twelve more draws the book partway, not
        // just at rest.
        player.step(2);
        paint(player);
        player.step(12);
    }
    // This point is not in pixels of the painted image, which is only 160 wide.
    player.pointerMove(QPointF(780, 300));
    player.pointerPress(QPointF(780, 300));
    player.pointerRelease(QPointF(780, 300));
    player.step(14);
    paint(player);

    player.callLabel(root, QStringLiteral("singleRight"));
    paint(player);
    player.callLabel(root, QStringLiteral("singleZoomIn"));
    player.callLabel(root, QStringLiteral("singleZoomIn"));
    player.step(2);
    paint(player);
    player.callLabel(root, QStringLiteral("singleZoomOut"));
    player.callLabel(root, QStringLiteral("doublePage"));
    player.step(2);
    paint(player);

    // callLabel passes only a path and a label, so the page and the text are set as variables
    // before the commands are called.
    player.setVariable(QStringLiteral("inputPage"), QStringLiteral("2"));
    player.setVariable(QStringLiteral("inputContent"), QStringLiteral("fuzz"));
    player.callLabel(root, QStringLiteral("addBookmark"));
    player.callLabel(root, QStringLiteral("addNote"));
    player.callLabel(root, QStringLiteral("regionLine"));
    player.callLabel(root, QStringLiteral("indexPage"));
    player.step(14);
    paint(player);
    player.runIdleJobs();
}

} // namespace fuzzing
