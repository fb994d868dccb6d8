// SPDX-License-Identifier: MIT
// The presenter's frames in order: the talking loop and the goodbye.
#pragma once

#include "pose.h"

#include <QList>
#include <QString>

namespace presenter {

struct FrameSpec
{
    Pose pose;
    QString action; // empty, "stop", "play", "gotoAndPlay N" or "gotoAndStop N"
};

// The presenter's frames in order. The book plays it from the talking loop's
// first frame to start it and from the goodbye's first frame to stop it.
class PresenterTimeline
{
public:
    static constexpr int idleFrame = 1;
    static constexpr int talkFirst = 6;
    static constexpr int talkLast = 9;
    static constexpr int goodbyeFirst = 10;
    static constexpr int goodbyeLast = 14;

    static QList<FrameSpec> frames();
};

} // namespace presenter
