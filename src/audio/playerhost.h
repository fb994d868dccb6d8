// SPDX-License-Identifier: MIT
// What the guided-reading player window needs of the main window.
#pragma once

#include <QString>

namespace audio {

// What the player window needs of the main window, which owns the
// presenter state and the book.
class PlayerHost
{
public:
    virtual ~PlayerHost() = default;
    virtual void playAnimation(bool &state) = 0;
    virtual void toggleAnimation() = 0;
    // A step failed where nothing traps it: report it and end the program.
    virtual void fatal(const QString &what) = 0;
};

} // namespace audio
