// SPDX-License-Identifier: MIT
// The frame animation movie: its pictures and its stop, play and go-to-frame actions.
#include "frameanimation.h"

#include "imageclip.h"
#include "logging.h"

#include <QJsonArray>
#include <QPainter>

namespace movie {

namespace {

// "stop", "play", "gotoAndPlay 6", "gotoAndStop 10".
Clip::Action actionFor(Clip *clip, const QString &text)
{
    // Runs of spaces collapse to one, and value() gives an empty string for a missing word, so a
    // bare "gotoAndPlay" leaves ok false and ends at the warning.
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    const QString verb = words.value(0);
    bool ok = false;
    const int frame = words.value(1).toInt(&ok);
    // The actions capture the clip as a bare pointer; create() stores them in that same clip, so
    // they must not be copied out to outlive it.
    if (verb == QLatin1String("stop"))
        return [clip] {
            clip->stop();
        };
    if (verb == QLatin1String("play"))
        return [clip] {
            clip->play();
        };
    if (verb == QLatin1String("gotoAndPlay") && ok)
        return [clip, frame] {
            clip->gotoAndPlay(frame);
        };
    if (verb == QLatin1String("gotoAndStop") && ok)
        return [clip, frame] {
            clip->gotoAndStop(frame);
        };
    if (!text.isEmpty())
        qCWarning(lcMovie) << "unknown frame action" << text;
    // An empty action, which create() tests for and does not register.
    return {};
}

} // namespace

FrameAnimation::FrameAnimation(std::shared_ptr<MovieFile> file, const QRectF &rect)
    : m_file(std::move(file))
    , m_rect(rect)
{ }

std::unique_ptr<FrameAnimation> FrameAnimation::create(std::shared_ptr<MovieFile> file)
{
    // Missing or mistyped JSON values read as empty objects or arrays, so they all end at the
    // nullptr return below.
    const QJsonObject animation = file->manifest().value(QLatin1String("animation")).toObject();
    const QJsonArray frames = animation.value(QLatin1String("frames")).toArray();
    const QJsonArray r = animation.value(QLatin1String("rect")).toArray();
    if (frames.isEmpty() || r.size() != 4)
        return nullptr;
    const QRectF rect(r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble(),
                      r.at(3).toDouble());
    // The constructor is private, which rules out std::make_unique; file is moved from here on.
    std::unique_ptr<FrameAnimation> clip(new FrameAnimation(std::move(file), rect));
    clip->setTotalFrames(int(frames.size()));
    int number = 1;
    for (const QJsonValue v : frames) {
        const QJsonObject frame = v.toObject();
        // Pushed even when the name is empty, so that frame n stays at index n - 1.
        clip->m_images.push_back(frame.value(QLatin1String("image")).toString());
        if (auto action = actionFor(clip.get(), frame.value(QLatin1String("action")).toString()))
            clip->setFrameAction(number, std::move(action));
        ++number;
    }
    // A movie plays from its first frame unless that frame stops it.
    clip->play();
    return clip;
}

QString FrameAnimation::imageOf(int frame) const
{
    // Frames count from 1: frame 3 reads m_images[2], while 0 or a number past the end gives an
    // empty name.
    return frame >= 1 && frame <= int(m_images.size()) ? m_images[size_t(frame - 1)] : QString();
}

void FrameAnimation::paintContent(QPainter &painter, const PaintContext &) const
{
    const QImage image
        = m_file->image(imageOf(currentFrame()), ImageClip::deviceSize(painter, m_rect));
    if (!image.isNull())
        painter.drawImage(m_rect, image);
}

} // namespace movie
