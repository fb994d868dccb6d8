/*
 * Stands in for the curl painter with a fold about the spine. Both painters turn t into a half
 * circle and use its cosine: the size gives the page's width and the sign picks front or back.
 * They keep no state, so any t can be painted in any order.
 */
#pragma once

// A plain flip, used only until the page-curl painter is part of the build:
// the turning page folds flat about the spine.
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace book {

inline void paintSoftTurn(QPainter &painter, const QRectF &leftPage, const QRectF &rightPage, bool forward, double t,
                          const QImage &stayPage, const QImage &turningFront, const QImage &turningBack, int = 0)
{
    const QRectF stay = forward ? leftPage : rightPage;
    const QRectF turning = forward ? rightPage : leftPage;
    const double spine = (leftPage.right() + rightPage.left()) / 2;
    painter.drawImage(stay, stayPage);
    // At t = 0.25 the cosine is 0.71, so the front is drawn at 71% of its width; at 0.75 it is
    // -0.71 and the back lies over the stay page.
    const double angle = std::clamp(t, 0.0, 1.0) * M_PI;
    const double c = std::cos(angle);
    QTransform fold;
    fold.translate(spine, 0);
    fold.scale(std::abs(c), 1);
    fold.translate(-spine, 0);
    painter.save();
    if (c >= 0) {
        painter.setTransform(fold, true);
        painter.drawImage(turning, turningFront);
    } else {
        painter.setTransform(fold, true);
        painter.drawImage(stay, turningBack);
    }
    painter.restore();
}

inline void paintHardTurn(QPainter &painter, const QRectF &from, const QRectF &to, double spineX, double t,
                          const QImage &front, const QImage &back)
{
    const double c = std::cos(std::clamp(t, 0.0, 1.0) * M_PI);
    // The last call acts on points first: the spine moves to 0, x shrinks, the spine moves back.
    QTransform fold;
    fold.translate(spineX, 0);
    fold.scale(std::abs(c), 1);
    fold.translate(-spineX, 0);
    painter.save();
    painter.setTransform(fold, true);
    painter.drawImage(c >= 0 ? from : to, c >= 0 ? front : back);
    painter.restore();
}

inline double turnEasing(double t)
{
    return t;
}

} // namespace book
