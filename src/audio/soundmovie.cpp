// SPDX-License-Identifier: MIT
// The guided-reading sound movie: its manifest, panel buttons, narration timeline and cues.
#include "soundmovie.h"

#include "movie/player.h"
#include "movie/textclip.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace audio {

namespace {

// Plays a chapter's narration against a movie timeline and sends the manifest's commands as that
// timeline reaches them. create() parses the sound, turns cue times into frames, sorts them, and
// attaches the timeline and the two buttons. While the timeline plays, the root's onEnterFrame
// sends the cues that are due and then ends the narration on the last frame. The audio output is
// started, paused and stopped beside the timeline, but time and cues are read from the timeline's
// frame. Once m_halted is set, nothing starts or is sent again.
Q_LOGGING_CATEGORY(lcSound, "tarquel.audio.sound")

const QColor panel(0x1d, 0x27, 0x45);
const QColor ink(0xf4, 0xe9, 0xc8);
const QColor accent(0xe0, 0xa8, 0x3c);

// A round button of the panel that paints itself through `draw`.
class PanelButton : public movie::Clip
{
public:
    using Draw = std::function<void(QPainter &, const QRectF &)>;
    PanelButton(const QString &name, const QRectF &rect, Draw draw)
        : Clip(name)
        , m_rect(rect)
        , m_draw(std::move(draw))
    {
        setHitArea(rect);
    }
    QRectF bounds() const override { return m_rect; }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isHovered() ? accent.lighter(115) : accent);
        painter.drawEllipse(m_rect);
        painter.setBrush(panel);
        // The icon is drawn with no pen and the panel colour as brush, so it has to be made of
        // filled shapes.
        m_draw(painter, m_rect);
    }

private:
    QRectF m_rect;
    Draw m_draw;
};

// Minutes are not carried into hours: 75 gives "01:15" and 3725 gives "62:05".
QString clockText(int seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// The rate is read through m_file because the parameter has already been moved from, so m_file
// must stay declared before m_rate. The floor of 1 keeps the divisions by m_rate sound. m_timeline
// is still null here; create() sets it before handing the movie out.
SoundMovie::SoundMovie(movie::Player &player, std::shared_ptr<movie::MovieFile> file, WavData wav)
    : Clip(QString(), 2)
    , m_player(player)
    , m_file(std::move(file))
    , m_wav(std::move(wav))
    , m_output(NarrationOutput::create())
    , m_rate(std::max(1.0, m_file->frameRate()))
{ }

SoundMovie::~SoundMovie()
{
    m_output->stop();
}

std::unique_ptr<SoundMovie> SoundMovie::create(movie::Player &player,
                                               std::shared_ptr<movie::MovieFile> file)
{
    const QJsonObject sound = file->manifest().value(QLatin1String("sound")).toObject();
    // The samples are copied out of the mapped movie file: the file may be
    // replaced while the narration plays, and the sink never reads from it.
    auto wav = WavData::parse(file->readAsset(sound.value(QLatin1String("narration")).toString()));
    if (!wav) {
        qCWarning(lcSound) << "the sound movie has no usable narration" << file->filePath();
        return nullptr;
    }
    std::unique_ptr<SoundMovie> movie(new SoundMovie(player, std::move(file), std::move(*wav)));
    SoundMovie *m = movie.get();
    m->m_title = sound.value(QLatin1String("title")).toString();

    const double seconds = double(m->m_wav.durationUSecs()) / 1e6;
    // Frame 1 is time zero, hence the extra frame: 10 seconds at 8 frames a second give 81 frames,
    // and the last one is not reached before the samples' end.
    const int frames = std::max(2, int(std::ceil(seconds * m->m_rate)) + 1);
    m->m_timeline = m->attachNew<movie::Clip>(1, QStringLiteral("narration"), frames);
    for (const QJsonValue v : sound.value(QLatin1String("cues")).toArray()) {
        const QJsonObject cue = v.toObject();
        const QString command = cue.value(QLatin1String("command")).toString();
        // A missing or non-numeric time becomes -1 and is dropped by the check below.
        const double at = cue.value(QLatin1String("at")).toDouble(-1);
        if (command.isEmpty() || at < 0 || !std::isfinite(at))
            continue;
        // At 8 frames a second, 2.5 seconds becomes frame 21. With 81 frames, a cue at 10.5
        // seconds would be frame 85 and is brought back to 81, so it is still sent.
        const int frame = std::clamp(1 + int(std::lround(at * m->m_rate)), 1, frames);
        m->m_cues.push_back({frame, command, cue.value(QLatin1String("args")).toString()});
    }
    // fireDueCues() stops at the first cue not yet due, so the order must ascend. The stable sort
    // keeps cues of one frame in manifest order.
    std::stable_sort(m->m_cues.begin(), m->m_cues.end(),
                     [](const Cue &a, const Cue &b) { return a.frame < b.frame; });

    m->setVariable(QStringLiteral("playSound"), movie::Value(QStringLiteral("false")));
    m->setFrameLabel(QStringLiteral("showPlayer"), 2);
    m->setFrameAction(2, [m] { m->showPlayer(); });
    // Cues go before the end check: finish() stops the timeline, and cues on the last frame would
    // otherwise be lost.
    m->onEnterFrame = [m] {
        if (m->isNarrating()) {
            m->fireDueCues();
            if (m->m_timeline->currentFrame() >= m->m_timeline->totalFrames())
                m->finish();
        }
    };

    auto *play = m->attachNew<PanelButton>(2, QStringLiteral("playButton"), QRectF(10, 40, 46, 46),
                                           [m](QPainter &p, const QRectF &r) {
                                               const QPointF c = r.center();
                                               if (m->isNarrating()) {
                                                   p.drawRect(QRectF(c.x() - 8, c.y() - 10, 6, 20));
                                                   p.drawRect(QRectF(c.x() + 2, c.y() - 10, 6, 20));
                                               } else {
                                                   QPainterPath tri;
                                                   tri.moveTo(c.x() - 6, c.y() - 11);
                                                   tri.lineTo(c.x() + 11, c.y());
                                                   tri.lineTo(c.x() - 6, c.y() + 11);
                                                   tri.closeSubpath();
                                                   p.drawPath(tri);
                                               }
                                           });
    play->onRelease = [m] {
        m->togglePlay();
    };

    auto *presenter = m->attachNew<PanelButton>(
        3, QStringLiteral("presenterButton"), QRectF(172, 46, 36, 36),
        [](QPainter &p, const QRectF &r) {
            // A small figure: head and shoulders.
            const QPointF c = r.center();
            p.drawEllipse(QPointF(c.x(), c.y() - 6), 5, 5);
            // Angles count in sixteenths of a degree, so this is the upper half of the ellipse
            // with its flat edge down.
            p.drawChord(QRectF(c.x() - 10, c.y() + 1, 20, 18), 0, 180 * 16);
        });
    presenter->onRelease = [m] {
        m->togglePresenter();
    };
    return movie;
}

void SoundMovie::registerRuntime()
{
    movie::Player::registerRuntime(
        QStringLiteral("sound"),
        [](movie::Player &player, std::shared_ptr<movie::MovieFile> file)
            -> std::unique_ptr<movie::Clip> { return create(player, std::move(file)); });
}

QRectF SoundMovie::bounds() const
{
    return QRectF(QPointF(0, 0), m_player.stageSize());
}

// The timeline alone answers; the output's state is not asked, so the clock and cues do not depend
// on the sound being heard.
bool SoundMovie::isNarrating() const
{
    return m_timeline->isPlaying();
}

// Part seconds are cut off: frame 21 at 8 frames a second is 2.5 seconds and shows as 2.
int SoundMovie::elapsedSeconds() const
{
    return int((m_timeline->currentFrame() - 1) / m_rate);
}

int SoundMovie::durationSeconds() const
{
    return int(std::lround(double(m_wav.durationUSecs()) / 1e6));
}

QString SoundMovie::timeText() const
{
    return clockText(elapsedSeconds()) + QStringLiteral(" / ") + clockText(durationSeconds());
}

// Runs on entering frame 2, so "playSound" must be set before the movie is sent to "showPlayer".
void SoundMovie::showPlayer()
{
    if (variable(QStringLiteral("playSound")).toBridgeText() == QLatin1String("true"))
        startFromTop();
}

void SoundMovie::startFromTop()
{
    if (m_halted)
        return;
    m_nextCue = 0;
    m_timeline->gotoAndStop(1);
    m_timeline->play();
    m_output->start(m_wav, 0);
    // Cues on frame 1 go out now instead of waiting for the next entered frame.
    fireDueCues();
}

// Pauses when playing and continues when stopped partway. On the first or last frame it starts
// over, which is how a finished narration is replayed.
void SoundMovie::togglePlay()
{
    if (m_halted)
        return;
    const int frame = m_timeline->currentFrame();
    if (isNarrating()) {
        m_timeline->stop();
        m_output->pause();
        send(QStringLiteral("playAnimation"), QStringLiteral("false"));
    } else if (frame > 1 && frame < m_timeline->totalFrames()) {
        m_timeline->play();
        // An output that is no longer paused is started afresh at the timeline's place: frame 21
        // at 8 frames a second gives 2500000 microseconds.
        if (m_output->state() == QLatin1String("paused"))
            m_output->resume();
        else
            m_output->start(m_wav, qint64((frame - 1) / m_rate * 1e6));
        send(QStringLiteral("playAnimation"), QStringLiteral("true"));
    } else {
        startFromTop();
    }
}

void SoundMovie::togglePresenter()
{
    if (!m_halted)
        send(QStringLiteral("toggleAnimation"), QString());
}

void SoundMovie::fireDueCues()
{
    const int frame = m_timeline->currentFrame();
    // Cues of frames that were passed over are caught up here. m_halted is tested on each round
    // because a command just sent may have led to halt().
    while (!m_halted && m_nextCue < m_cues.size() && m_cues[m_nextCue].frame <= frame) {
        // The cue is copied and the index advanced before sending, so a command that leads back
        // into this movie does not find the same cue still waiting.
        const Cue cue = m_cues[m_nextCue++];
        send(cue.command, cue.args);
    }
}

// The timeline stays on its last frame, which togglePlay() takes as the sign to start from the
// top.
void SoundMovie::finish()
{
    m_timeline->stop();
    m_output->stop();
}

void SoundMovie::halt()
{
    // Set before the stops, so that nothing they set off can still send a command. It is not
    // cleared again.
    m_halted = true;
    m_timeline->stop();
    m_output->stop();
}

void SoundMovie::send(const QString &command, const QString &args)
{
    if (!m_halted)
        m_player.fscommand(command, args);
}

void SoundMovie::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    const QRectF stage = bounds();
    painter.fillRect(stage, panel);
    painter.setPen(ink);
    painter.setFont(movie::TextClip::bookFont(15, true));
    painter.drawText(QRectF(8, 6, stage.width() - 16, 26), Qt::AlignCenter, m_title);
    painter.setFont(movie::TextClip::numberFont(14));
    painter.drawText(QRectF(60, 48, 110, 30), Qt::AlignCenter, timeText());
    // The elapsed part of the narration as a thin bar under the title.
    const double total = std::max(1, m_timeline->totalFrames() - 1);
    const QRectF track(10, 34, stage.width() - 20, 3);
    painter.fillRect(track, ink.darker(250));
    // Frame 21 of 81 fills 20/80, a quarter of the track; the last frame fills it whole.
    painter.fillRect(QRectF(track.topLeft(),
                            QSizeF(track.width() * (m_timeline->currentFrame() - 1) / total, 3)),
                     accent);
}

} // namespace audio
