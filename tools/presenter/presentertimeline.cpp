// SPDX-License-Identifier: MIT
// Builds the presenter's frame sequence and the poses of each frame.
#include "presentertimeline.h"

namespace presenter {

namespace {

Pose idle()
{
    return Pose {};
}

// Hand lifted and open towards the book, as if showing a page.
Pose talking(qreal mouth, qreal upper, qreal forearm, qreal bob, qreal starPhase)
{
    Pose pose;
    pose.mouthOpen = mouth;
    pose.browRaise = mouth * 0.6;
    pose.upperArm = upper;
    pose.forearm = forearm;
    pose.bob = bob;
    pose.lookX = -0.35;
    pose.starPhase = starPhase;
    return pose;
}

// Arm out to the side, the forearm swinging clear of the head.
Pose waving(qreal forearm, qreal opacity)
{
    Pose pose;
    pose.upperArm = 100;
    pose.forearm = forearm;
    pose.mouthOpen = 0.35;
    pose.happyEyes = true;
    pose.headTilt = -4;
    pose.opacity = opacity;
    return pose;
}

} // namespace

QList<FrameSpec> PresenterTimeline::frames()
{
    QList<FrameSpec> frames;

    // 1-5: waiting. The first frame holds until the book starts the talk.
    frames.append({idle(), QStringLiteral("stop")});
    Pose breathIn = idle();
    breathIn.breath = 1;
    breathIn.starPhase = 0.2;
    frames.append({breathIn, {}});
    Pose blink = breathIn;
    blink.eyeOpen = 0;
    blink.starPhase = 0.4;
    frames.append({blink, {}});
    Pose glance = idle();
    glance.breath = 0.5;
    glance.lookX = -1;
    glance.starPhase = 0.6;
    frames.append({glance, {}});
    Pose glanceBack = idle();
    glanceBack.lookX = -0.5;
    glanceBack.starPhase = 0.8;
    frames.append({glanceBack, {}});

    // 6-9: talking, looped while the sound plays. Reaching 9 jumps back to 6
    // before it is drawn, so the loop shows 6, 7, 8; 9 is an in-between from
    // 8 to 6 all the same.
    frames.append({talking(0.55, 22, 64, 0, 0.0), {}});
    frames.append({talking(0.95, 26, 76, -1.8, 0.33), {}});
    frames.append({talking(0.15, 25, 71, -1.0, 0.66), {}});
    frames.append(
        {talking(0.7, 23, 67, -0.4, 0.85), QStringLiteral("gotoAndPlay %1").arg(talkFirst)});

    // 10-14: goodbye, a wave that fades out. The last frame is empty so the
    // presenter is gone once it stops.
    Pose lift = waving(35, 1);
    lift.upperArm = 85;
    lift.happyEyes = false;
    lift.mouthOpen = 0.6;
    lift.headTilt = -2;
    frames.append({lift, {}});
    frames.append({waving(40, 1), {}});
    frames.append({waving(72, 0.8), {}});
    frames.append({waving(42, 0.4), {}});
    Pose gone = waving(72, 0);
    frames.append({gone, QStringLiteral("stop")});

    return frames;
}

} // namespace presenter
