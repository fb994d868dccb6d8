// SPDX-License-Identifier: MIT
// The presenter switch: starts and stops the book's presenter as the sound plays and stops.
#include "animationcontrol.h"

#include "bridge/shockwaveflash.h"

namespace audio {

void AnimationControl::playAnimation(bool state)
{
    // Only a change of the sound's state moves the presenter, and only
    // while the presenter is switched on.
    if (state) {
        if (m_isPlaying)
            return;
        m_isPlaying = true;
        if (m_isAnimation)
            m_book.TCallLabel(QStringLiteral("/"), QStringLiteral("playAnimation"));
    } else {
        if (!m_isPlaying)
            return;
        m_isPlaying = false;
        if (m_isAnimation)
            m_book.TCallLabel(QStringLiteral("/"), QStringLiteral("stopAnimation"));
    }
}

void AnimationControl::toggleAnimation()
{
    m_book.TCallLabel(QStringLiteral("/"),
                      m_isAnimation ? QStringLiteral("stopAnimation")
                                    : QStringLiteral("playAnimation"));
    m_isAnimation = !m_isAnimation;
}

} // namespace audio
