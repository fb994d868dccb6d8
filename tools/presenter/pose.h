// SPDX-License-Identifier: MIT
// One drawing of the presenter: its lengths and angles.
#pragma once

#include <QtGlobal>

namespace presenter {

// One drawing of the presenter. Lengths are in stage units of the 120 x 170
// figure, angles in degrees.
struct Pose
{
    qreal bob = 0; // the whole figure up (negative) or down, the shadow stays
    qreal breath = 0; // 0 to 1: chest and head rise a little
    qreal eyeOpen = 1; // 0 closed (a blink) to 1 open
    bool happyEyes = false; // closed, smiling arcs
    qreal lookX = 0; // -1 to the book on the left, 1 to the right
    qreal mouthOpen = 0; // 0 a closed smile to 1 wide open
    qreal browRaise = 0; // 0 to 1
    qreal headTilt = 0; // clockwise
    // The gesturing arm, on the viewer's left: 0 hangs down, 90 points
    // sideways to the book, 180 points straight up.
    qreal upperArm = 8;
    qreal forearm = 4; // bent from the upper arm's line, the same way round
    qreal starPhase = 0; // 0 to 1: the little star beside the head bobs and twinkles
    qreal opacity = 1;
};

} // namespace presenter
