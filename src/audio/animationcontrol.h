// SPDX-License-Identifier: MIT
// The presenter switch: the sound movie's wishes turned into the book movie's presenter labels.
#pragma once

namespace bridge {
class ShockwaveFlash;
}

namespace audio {

// Turns the sound movie's wishes into calls of the book movie's presenter
// labels. The flags belong to the main window and are passed in.
class AnimationControl
{
public:
    AnimationControl(bool &isPlaying, bool &isAnimation, bridge::ShockwaveFlash &book)
        : m_isPlaying(isPlaying)
        , m_isAnimation(isAnimation)
        , m_book(book)
    { }

    void playAnimation(bool state);
    void toggleAnimation();

private:
    bool &m_isPlaying;
    bool &m_isAnimation;
    bridge::ShockwaveFlash &m_book;
};

} // namespace audio
