// SPDX-License-Identifier: MIT
// Draws the book's presenter, a young astronomer, in one pose.
#pragma once

#include "pose.h"

#include <QImage>
#include <QSize>

class QColor;
class QPainter;
class QPainterPath;
class QPointF;

namespace presenter {

// Draws the book's presenter, a young astronomer in a starry coat with a
// telescope and a little star for company, in one pose.
class PresenterPainter
{
public:
    // The figure's size on the stage, and how many pixels an image has per unit.
    static constexpr QSize figureSize {120, 170};
    static constexpr int pixelsPerUnit = 3;

    static QImage paint(const Pose &pose);

private:
    explicit PresenterPainter(const Pose &pose);

    void drawFigure(QPainter &p) const;
    void drawShadow(QPainter &p) const;
    void drawHairBack(QPainter &p) const;
    void drawLegs(QPainter &p) const;
    void drawCoat(QPainter &p) const;
    void drawScarf(QPainter &p) const;
    void drawTelescopeArm(QPainter &p) const;
    void drawHead(QPainter &p) const;
    void drawEyes(QPainter &p) const;
    void drawMouth(QPainter &p) const;
    void drawGesturingArm(QPainter &p) const;
    void drawCompanion(QPainter &p) const;

    // A limb as a round-capped tube with an outline.
    static void drawLimb(QPainter &p, const QPainterPath &path, qreal width, const QColor &fill,
                         const QColor &shade);
    static void drawHand(QPainter &p, const QPointF &wrist, qreal angle, bool open);
    static QPainterPath star(const QPointF &centre, qreal outer, qreal inner, qreal rotation = 0);

    const Pose m_pose;
};

} // namespace presenter
