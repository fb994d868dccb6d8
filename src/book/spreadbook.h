// SPDX-License-Identifier: MIT
// The double-page book as its page turns see it: its frames and the few verbs a turn needs.
#pragma once

#include "movie/clip.h"

#include <algorithm>

namespace book {

// Frame 1 the closed front cover, 2 to 26 the spreads, 27 the closed back
// cover. The page turns play over it and tell it when they are done.
class SpreadBook : public movie::Clip
{
public:
    static constexpr int frameCount = 27;
    static constexpr int firstSpread = 2;
    static constexpr int lastSpread = frameCount - 1;

    using Clip::Clip;

    // Page numbers of the spread on a frame.
    static int rightPageOf(int frame) { return (frame - 1) * 2 - 1; }
    static int leftPageOf(int frame) { return (frame - 1) * 2 - 2; }
    static int frameOfPage(int page) { return page / 2 + 2; }
    // What the page box shows on a frame: 0 on the front cover, else the
    // right page, at most the last spread's.
    static int pageBoxValueOf(int frame)
    {
        return frame <= 1 ? 0 : std::min(rightPageOf(frame), rightPageOf(lastSpread));
    }

    // Told by a turn animation once it has stopped again.
    void turnEnded()
    {
        if (onTurnEnded)
            onTurnEnded();
    }
    // The two guides over the spread's pages.
    void setRegionLinesVisible(bool visible);
    bool regionLinesVisible() const;
    // A closed book shows the cover it lies on, an open one neither.
    void showCoversOfFrame();

protected:
    // What the book does once a turn has stopped.
    Action onTurnEnded;
};

} // namespace book
