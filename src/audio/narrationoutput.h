// SPDX-License-Identifier: MIT
// Where a sound movie's narration is heard: an audio sink, or a recording stand-in for tests.
#pragma once

#include "wavdata.h"

#include <functional>
#include <memory>

namespace audio {

// Where a sound movie's narration is heard. The real one is an audio sink;
// a test may put in one that only records what it was asked to do.
class NarrationOutput
{
public:
    virtual ~NarrationOutput() = default;
    // Starts the samples from `fromUSecs`; false when nothing can be heard
    // (no audio device), which leaves the movie's timeline running all the same.
    virtual bool start(const WavData &wav, qint64 fromUSecs) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Stops at once; safe to call when nothing plays.
    virtual void stop() = 0;
    // "stopped", "playing", "paused" or "silent" (no device could take it).
    virtual QString state() const = 0;

    using Factory = std::function<std::unique_ptr<NarrationOutput>()>;
    static std::unique_ptr<NarrationOutput> create();
    // Replaces the factory (tests); an empty one restores the audio sink.
    static void setFactory(Factory factory);
};

} // namespace audio
