// SPDX-License-Identifier: MIT
// The painting of one moment of a page turn: soft leaves, a leaf pulled by hand, hard covers.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

// Drawing of one moment of a page turn. Pure painting: no state, no timing;
// the turn animations decide which pages and how far, these draw it.
namespace book {

// One moment of a soft page turn. Forward: the right page lifts at its outer
// bottom corner and turns over to the left; backward: the left page turns
// over to the right. t runs from 0 (flat, before the turn) to 1 (landed);
// the painter eases it itself.
// What is painted already, under this call: the NEW spread (both pages).
// This call paints over it: the page that stays on the non-turning side as it
// was (stayPage: the old left page when going forward) except where the
// landing leaf covers it; the turning page's front (turningFront: the old
// right page going forward) on the part not yet lifted; the leaf's back
// (turningBack: the new left page going forward), reflected across the fold
// line; and the shadows: on the revealed new page along the fold, on the
// leaf's back near the fold, and the leaf's shadow cast on the stay page.
// extraLeaves (0 to 3) adds the thin edges of further leaves for jumps of
// two or more spreads.
void paintSoftTurn(QPainter &painter, const QRectF &leftPage, const QRectF &rightPage, bool forward,
                   double t, const QImage &stayPage, const QImage &turningFront,
                   const QImage &turningBack, int extraLeaves = 0);

// The same leaf pulled by hand: its outer bottom corner is at `corner`
// (kept within reach of the spine), not at a moment of an animation.
void paintSoftTurnAt(QPainter &painter, const QRectF &leftPage, const QRectF &rightPage,
                     bool forward, const QPointF &corner, const QImage &stayPage,
                     const QImage &turningFront, const QImage &turningBack);

// One moment of a hard cover turning about the spine: a rigid board that
// starts flat over `from` (showing `front`) and ends flat over `to` (showing
// `back`), foreshortened as it rises, with its edge thickness and a shadow on
// what lies under it. Whatever is under the board is painted by the caller
// before this call. `from` and `to` lie on opposite sides of spineX.
void paintHardTurn(QPainter &painter, const QRectF &from, const QRectF &to, double spineX, double t,
                   const QImage &front, const QImage &back);

// The easing the two functions apply, exposed for tests.
double turnEasing(double t);

} // namespace book
