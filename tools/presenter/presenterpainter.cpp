// SPDX-License-Identifier: MIT
// Paints the presenter's body, coat, telescope and little star for a pose.
#include "presenterpainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace presenter {

namespace {

// Turns a pose into a transparent picture of the figure. paint() sets up the image and the scale,
// and drawFigure() then draws the parts from back to front, so the order of its calls decides what
// covers what. All parts share one coordinate system in stage units, with the body centred on x =
// 60 and y growing downwards, and movement comes from painter transforms and from the angles and
// amounts in the pose. Helpers that change the transform or the clip restore the painter before
// they return, but pens and brushes may carry over, so each part sets its own.
const QColor outline(0x2a, 0x21, 0x42);
const QColor skin(0xff, 0xe3, 0xcc);
const QColor skinShade(0xf3, 0xbf, 0xa2);
const QColor hairLight(0x55, 0x45, 0x85);
const QColor hairDark(0x2c, 0x22, 0x4e);
const QColor coatLight(0x58, 0x6d, 0xc8);
const QColor coatMid(0x3b, 0x4b, 0xa0);
const QColor coatDark(0x26, 0x2e, 0x6c);
const QColor gold(0xf6, 0xcf, 0x62);
const QColor goldDark(0xc0, 0x86, 0x22);
const QColor scarfLight(0xff, 0xc6, 0x5c);
const QColor scarfDark(0xea, 0x84, 0x2c);
const QColor trousers(0x2f, 0x28, 0x52);
const QColor boot(0x86, 0x5a, 0x3c);
const QColor bootDark(0x5a, 0x3a, 0x26);
const QColor mouthInside(0x8a, 0x2f, 0x45);
const QColor mouthLine(0x5a, 0x24, 0x38);
const QColor tongue(0xee, 0x70, 0x80);

// drawLimb() also uses this as the width of the rim on each side of a sleeve.
constexpr qreal lineWidth = 1.5;

// The gesturing arm's shoulder, and the hem the upper body breathes from.
const QPointF leftShoulder(39, 101);
const QPointF breathPivot(60, 146);
// The head turns about this point. drawHairBack() and drawHead() must use the same one, or the
// hair would slide away from the face when the head tilts.
const QPointF neck(60, 88);

QPen outlinePen(qreal width = lineWidth)
{
    return QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Down for 0 degrees, towards the book (left) for 90, up for 180.
QPointF armDirection(qreal degrees)
{
    // The result has length 1, so callers multiply it by the length of the limb. As y grows
    // downwards, 0 gives (0, 1), 90 gives (-1, 0) and 180 gives (0, -1).
    const qreal r = qDegreesToRadians(degrees);
    return {-qSin(r), qCos(r)};
}

} // namespace

PresenterPainter::PresenterPainter(const Pose &pose)
    : m_pose(pose)
{ }

// The image has the same size for every pose, even for a fully transparent one, which skips the
// drawing. An opacity strictly between 0 and 1 needs a second image; any other value returns the
// first one directly.
QImage PresenterPainter::paint(const Pose &pose)
{
    const QSize pixels = figureSize * pixelsPerUnit;
    QImage figure(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    figure.fill(Qt::transparent);
    if (pose.opacity > 0) {
        // The painter lives only in this block, so it has finished with the image before that is
        // returned or drawn into the faded copy.
        QPainter p(&figure);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelsPerUnit, pixelsPerUnit);
        PresenterPainter(pose).drawFigure(p);
    }
    if (pose.opacity >= 1 || pose.opacity <= 0)
        return figure;

    // Fade the finished figure as a whole, so overlapping parts do not show through.
    QImage faded(pixels, QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(pose.opacity);
    p.drawImage(0, 0, figure);
    return faded;
}

// The shadow is drawn before the bob is applied, so it stays on the ground. Legs and little star
// follow the bob only; everything in the inner block also breathes.
void PresenterPainter::drawFigure(QPainter &p) const
{
    drawShadow(p);
    p.save();
    p.translate(0, m_pose.bob);
    drawLegs(p);

    p.save();
    p.translate(breathPivot);
    // Stretching about the hem keeps the coat's lower edge in place while higher parts move
    // further. At full breath the neck, 58 units above the pivot, rises by about 0.8, and the top
    // of the hair by about 1.7.
    p.scale(1, 1 + 0.014 * m_pose.breath);
    p.translate(-breathPivot);
    // The back hair goes first so that coat, scarf and head cover it. The gesturing arm goes last
    // so that a raised hand passes in front of the face.
    drawHairBack(p);
    drawCoat(p);
    drawTelescopeArm(p);
    drawScarf(p);
    drawHead(p);
    drawGesturingArm(p);
    p.restore();

    drawCompanion(p);
    p.restore();
}

void PresenterPainter::drawShadow(QPainter &p) const
{
    // Smaller and lighter as the figure bobs up.
    const qreal lift = qMax<qreal>(0, -m_pose.bob);
    // With a bob of -5 the lift is 5, which makes the radius 27 and the alpha 70. A figure that
    // moves down has a lift of 0 and keeps the full shadow.
    const qreal rx = 31 - lift * 0.8;
    QRadialGradient g(QPointF(60, 164), rx);
    g.setColorAt(0, QColor(10, 8, 30, 90 - int(lift * 4)));
    g.setColorAt(1, QColor(10, 8, 30, 0));
    p.save();
    p.translate(60, 164);
    // Flattens the circle about its own centre, and the gradient with it: a radius of 31 becomes
    // about 5 units in height.
    p.scale(1, 0.16);
    p.translate(-60, -164);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(60, 164), rx, rx);
    p.restore();
}

// Kept apart from drawHead() because the coat and the scarf have to be painted between the two.
void PresenterPainter::drawHairBack(QPainter &p) const
{
    p.save();
    p.translate(neck);
    p.rotate(m_pose.headTilt);
    p.translate(-neck);
    QPainterPath back;
    back.addRoundedRect(QRectF(24, 22, 72, 70), 30, 30);
    QLinearGradient g(0, 22, 0, 92);
    g.setColorAt(0, hairLight);
    g.setColorAt(1, hairDark);
    p.setPen(outlinePen());
    p.setBrush(g);
    p.drawPath(back);
    p.restore();
}

// The trouser legs start at 138, above the hem, so the coat drawn later hides their upper ends,
// and the shoes cover the lower ones.
void PresenterPainter::drawLegs(QPainter &p) const
{
    p.setPen(outlinePen());
    p.setBrush(trousers);
    p.drawRoundedRect(QRectF(48, 138, 10, 18), 2, 2);
    p.drawRoundedRect(QRectF(62, 138, 10, 18), 2, 2);

    // Each x is the left edge of a shoe 15 units wide. The two mirror each other about x = 60: the
    // toes are at 43.5 and 76.5, the heels at 58.5 and 61.5. The sign switches below do the
    // mirroring.
    for (const qreal x : {43.5, 61.5}) {
        const bool left = x < 60;
        QPainterPath shoe;
        // Toes point a little outwards.
        const qreal toe = left ? x : x + 15;
        const qreal heel = left ? x + 15 : x;
        shoe.moveTo(heel, 152.5);
        shoe.lineTo(heel, 163);
        shoe.lineTo(toe + (left ? 3 : -3), 163.5);
        shoe.quadTo(toe - (left ? 1 : -1), 163.5, toe, 159.5);
        shoe.quadTo(toe + (left ? 1 : -1), 153.5, toe + (left ? 6 : -6), 152.5);
        shoe.closeSubpath();
        QLinearGradient g(0, 152, 0, 164);
        g.setColorAt(0, boot.lighter(118));
        g.setColorAt(1, bootDark);
        p.setBrush(g);
        p.drawPath(shoe);
        // A small shine on the toe.
        p.save();
        // Set between save and restore so that the second shoe gets the dark outline pen again.
        p.setPen(QPen(QColor(255, 255, 255, 110), 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(toe + (left ? 3.5 : -3.5), 155.5),
                   QPointF(toe + (left ? 6.5 : -6.5), 155));
        p.restore();
    }
}

// Fills the shape, adds shading and decoration clipped to it, and strokes the outline afterwards
// to cover the clipped edges.
void PresenterPainter::drawCoat(QPainter &p) const
{
    QPainterPath coat;
    coat.moveTo(46, 92);
    coat.cubicTo(40, 93, 35, 96, 34, 104);
    coat.lineTo(28.5, 142);
    coat.quadTo(60, 151, 91.5, 142);
    coat.lineTo(86, 104);
    coat.cubicTo(85, 96, 80, 93, 74, 92);
    coat.closeSubpath();

    // Light from the upper left, like a lamp over the book.
    QLinearGradient g(30, 0, 90, 0);
    g.setColorAt(0, coatLight);
    g.setColorAt(0.5, coatMid);
    g.setColorAt(1, coatDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(coat);

    p.save();
    // The dusk rectangle and the braid reach beyond the coat, and this clip trims them to its
    // shape.
    p.setClipPath(coat);
    QLinearGradient dusk(0, 96, 0, 150);
    dusk.setColorAt(0, QColor(10, 10, 40, 0));
    dusk.setColorAt(1, QColor(10, 10, 40, 70));
    p.setBrush(dusk);
    p.drawRect(QRectF(20, 90, 80, 62));
    // Moonlight along the far edge.
    p.setPen(QPen(QColor(150, 180, 255, 120), 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(87.5, 104), QPointF(92.5, 142));

    // The coat's lining shows at the front opening.
    p.setPen(QPen(coatDark.darker(130), 1.1));
    p.drawLine(QPointF(60, 97), QPointF(60, 148));
    // Gold braid along the hem.
    QPainterPath hem;
    // Follows the coat's lower edge, 2.5 units higher at both the ends and the control point, so a
    // change to that edge has to be made here too.
    hem.moveTo(28, 139.5);
    hem.quadTo(60, 148.5, 92, 139.5);
    p.setPen(QPen(gold, 2.2));
    p.drawPath(hem);
    // A few embroidered stars, a small night sky on the cloth.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 190, 215));
    for (const QPointF &pt :
         {QPointF(41, 112), QPointF(46, 128), QPointF(37.5, 133), QPointF(77, 111),
          QPointF(82, 127), QPointF(72, 136), QPointF(52, 118)})
        p.drawEllipse(pt, 0.9, 0.9);
    p.setBrush(QColor(255, 240, 190, 235));
    p.drawPath(star(QPointF(44, 120), 2.4, 1.0));
    p.drawPath(star(QPointF(79, 119), 2.0, 0.85));
    p.restore();

    // Drawn once the clip is gone; inside it, the outer half of the stroke would be cut off.
    p.setPen(outlinePen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(coat);

    // Star buttons.
    p.setPen(QPen(goldDark, 0.6));
    p.setBrush(gold);
    for (const qreal y : {108.0, 119.5, 131.0})
        p.drawPath(star(QPointF(64.2, y), 2.7, 1.25));
}

// The tail comes before the band round the neck, so the band hides its upper end. One gradient
// from 86 to 122 serves both, which leaves the band light and darkens the tail towards its end.
void PresenterPainter::drawScarf(QPainter &p) const
{
    QLinearGradient g(0, 86, 0, 122);
    g.setColorAt(0, scarfLight);
    g.setColorAt(1, scarfDark);
    p.setPen(outlinePen());
    p.setBrush(g);

    QPainterPath tail;
    tail.moveTo(46, 93);
    tail.quadTo(42.5, 106, 41, 119.5);
    tail.lineTo(51.5, 120.5);
    tail.quadTo(52, 106, 55.5, 94);
    tail.closeSubpath();
    p.drawPath(tail);
    p.save();
    p.setClipPath(tail);
    p.setPen(QPen(scarfDark.darker(115), 1.6));
    p.drawLine(QPointF(38, 112.5), QPointF(56, 114));
    p.restore();
    // Fringe at the end of the tail.
    p.setPen(QPen(scarfDark, 1.1, Qt::SolidLine, Qt::RoundCap));
    // Four threads, at 42.5, 45.3, 48.1 and 50.9, hang from the tail's lower edge.
    for (int i = 0; i < 4; ++i) {
        const qreal x = 42.5 + i * 2.8;
        p.drawLine(QPointF(x, 120.5), QPointF(x - 0.4, 123));
    }

    p.setPen(outlinePen());
    p.setBrush(g);
    // The corner radius is half the height of 11.5, which makes the ends fully round.
    p.drawRoundedRect(QRectF(40.5, 85.5, 39, 11.5), 5.75, 5.75);
    p.setPen(QPen(scarfDark.darker(112), 1.1, Qt::SolidLine, Qt::RoundCap));
    for (const qreal x : {50.0, 60.0, 70.0})
        p.drawLine(QPointF(x, 87.5), QPointF(x + 1.2, 95));
}

// Draws a sleeve by stroking its centre line three times: a wide stroke for the rim, a narrower
// one for the cloth and a thin shifted one for the shade. A width of 9.5 gives a rim stroke of
// 12.5. Round joins keep the elbow smooth at any bend.
void PresenterPainter::drawLimb(QPainter &p, const QPainterPath &path, qreal width,
                                const QColor &fill, const QColor &shade)
{
    p.save();
    // Without this, drawPath() would also fill the area between the two halves of a bent arm.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outline, width + 2 * lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(fill, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // A darker underside gives the sleeve some roundness.
    p.setPen(QPen(shade, width * 0.35, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shift is small enough to keep the shade on the cloth. For a width of 9.5 it moves by at
    // most 2.96 across the sleeve and is 1.66 wide on either side, 4.62 in all, within the half
    // width of 4.75.
    p.translate(width * 0.22, width * 0.22);
    p.drawPath(path);
    p.restore();
}

// Draws the hand as if the forearm hung straight down, with the wrist at the origin and the
// fingers towards positive y. The angle then turns it clockwise, in the same sense as
// armDirection(): 90 points left.
void PresenterPainter::drawHand(QPainter &p, const QPointF &wrist, qreal angle, bool open)
{
    p.save();
    p.translate(wrist);
    p.rotate(angle);
    QLinearGradient g(-5, 0, 5, 0);
    g.setColorAt(0, skin);
    g.setColorAt(1, skinShade);
    p.setPen(outlinePen(1.3));
    p.setBrush(g);
    if (open) {
        // An open palm towards the reader, fingers along the forearm and the
        // thumb on the body's side.
        QPainterPath thumb;
        thumb.addEllipse(QPointF(0, 0), 1.9, 3.3);
        p.save();
        p.translate(-4.3, 2.8);
        p.rotate(38);
        p.drawPath(thumb);
        p.restore();
        // Drawn over the thumb, so the palm hides where it is attached.
        p.drawRoundedRect(QRectF(-4.4, -0.5, 8.8, 10.2), 4.2, 4.2);
        p.setPen(QPen(skinShade.darker(118), 0.7, Qt::SolidLine, Qt::RoundCap));
        for (const qreal x : {-1.9, 0.3, 2.4})
            p.drawLine(QPointF(x, 6.4), QPointF(x, 9.0));
    } else {
        p.drawEllipse(QPointF(0, 3.2), 4.6, 4.4);
        p.setPen(QPen(skinShade.darker(115), 0.7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(-2.2, 4.6), QPointF(2.2, 4.6));
    }
    p.restore();
}

// The arm has fixed joints and does not follow the pose's angles. Sleeve, tube and fist are
// painted in that order, which makes the fingers seem to close round the tube.
void PresenterPainter::drawTelescopeArm(QPainter &p) const
{
    const QPointF shoulder(81, 101);
    const QPointF elbow(86.5, 115.5);
    const QPointF wrist(88.2, 125.5);

    QPainterPath arm(shoulder);
    arm.lineTo(elbow);
    arm.lineTo(wrist);
    drawLimb(p, arm, 9.5, coatMid, coatDark);

    // The telescope, carried pointing up and out, the eyepiece low.
    const QPointF low(80.5, 143);
    const QPointF high(103.5, 106);
    const QLineF axis(low, high);
    p.save();
    p.translate(low);
    // QLineF measures angles anticlockwise from the right, while rotate() turns clockwise. The
    // axis lies at about 58 degrees, so the painter turns by about 32 and the local upward
    // direction falls along the tube.
    p.rotate(-axis.angle() + 90);
    // Along the tube: the eyepiece at 0, the objective at -length.
    const qreal length = axis.length();
    QPainterPath tube;
    tube.moveTo(-2.2, 0);
    // The tube stops 4 units short of its length, and the objective piece drawn next overlaps it
    // by 1 so that no gap shows.
    tube.lineTo(-3.5, -length + 4);
    tube.lineTo(3.5, -length + 4);
    tube.lineTo(2.2, 0);
    tube.closeSubpath();
    QLinearGradient brass(-4.5, 0, 4.5, 0);
    brass.setColorAt(0, QColor(0xff, 0xe6, 0x9a));
    brass.setColorAt(0.45, QColor(0xe0, 0xaa, 0x45));
    brass.setColorAt(1, QColor(0x9a, 0x66, 0x1c));
    p.setPen(outlinePen(1.2));
    p.setBrush(brass);
    p.drawPath(tube);
    // The wider objective end and the eyepiece.
    p.drawRoundedRect(QRectF(-4.6, -length - 1, 9.2, 6), 1.2, 1.2);
    p.setBrush(QColor(0x3a, 0x2e, 0x5e));
    p.drawRoundedRect(QRectF(-1.7, -0.5, 3.4, 3.8), 0.8, 0.8);
    p.setPen(QPen(QColor(0x9a, 0x66, 0x1c), 1.0));
    // The two rings are 2.7 and 3.0 to each side, following the taper of the tube so that neither
    // sticks out.
    p.drawLine(QPointF(-2.7, -length * 0.45), QPointF(2.7, -length * 0.45));
    p.drawLine(QPointF(-3.0, -length * 0.62), QPointF(3.0, -length * 0.62));
    p.restore();

    // Gold cuff, then the hand closed round the tube.
    p.setPen(QPen(gold, 1.8, Qt::SolidLine, Qt::RoundCap));
    const QLineF forearm(elbow, wrist);
    // A unit vector at right angles to the forearm; 5.4 units of it to each side carry the braid
    // past the cloth and into the dark rim.
    const QLineF normal = forearm.normalVector().unitVector();
    const QPointF across = (normal.p2() - normal.p1()) * 5.4;
    const QPointF cuff = wrist - (wrist - elbow) * 0.22;
    p.drawLine(cuff - across, cuff + across);
    // Converts the line's angle for drawHand(), where 0 points down. The forearm's angle of about
    // 280 becomes -370, a turn of 10 degrees anticlockwise, which matches its slight lean to the
    // right.
    drawHand(p, wrist, -forearm.angle() - 90, false);
}

// The features are painted on the bare face and the hair follows, so bangs and locks may overlap
// brows and cheeks. The tilt covers everything drawn here, including the eyes and the mouth.
void PresenterPainter::drawHead(QPainter &p) const
{
    p.save();
    p.translate(neck);
    p.rotate(m_pose.headTilt);
    p.translate(-neck);

    // Neck and ears, then the face over them.
    p.setPen(outlinePen());
    p.setBrush(skinShade);
    p.drawRect(QRectF(55, 80, 10, 8));
    p.setBrush(skin);
    p.drawEllipse(QPointF(29.5, 63), 4.5, 5.5);
    p.drawEllipse(QPointF(90.5, 63), 4.5, 5.5);

    const QRectF faceRect(29, 26, 62, 60);
    QRadialGradient face(QPointF(50, 50), 42);
    face.setColorAt(0, skin.lighter(103));
    face.setColorAt(0.75, skin);
    face.setColorAt(1, skinShade);
    p.setBrush(face);
    p.drawEllipse(faceRect);

    // Cheeks.
    p.setPen(Qt::NoPen);
    for (const qreal x : {40.5, 79.5}) {
        QRadialGradient blush(QPointF(x, 73), 6);
        blush.setColorAt(0, QColor(255, 120, 135, 120));
        blush.setColorAt(1, QColor(255, 120, 135, 0));
        p.setBrush(blush);
        p.drawEllipse(QPointF(x, 73), 6, 4.2);
    }
    // A hint of a nose.
    p.setPen(QPen(skinShade.darker(112), 1.0, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right; 200 to 340 is
    // the lower part of the oval.
    p.drawArc(QRectF(58.3, 66.5, 3.4, 3), 200 * 16, 140 * 16);

    drawEyes(p);
    drawMouth(p);

    // Hair over the forehead: rounded bangs between the side locks.
    QPainterPath fringe;
    // A large block whose lower edge has the scallops. Its other sides lie well outside the cap,
    // so after the intersection only that lower edge shapes the bangs.
    fringe.moveTo(10, 0);
    fringe.lineTo(10, 58);
    fringe.lineTo(33, 58);
    const qreal valleys[][2] = {{33, 58}, {45, 43}, {58.5, 45}, {72, 42.5}, {87, 58}};
    // Five points give four curves, so the limit has to change with the table. Each control point
    // lies 6 below the lower of its two ends: from (45, 43) to (58.5, 45) it is (51.75, 51), and
    // the strand hangs down to about 47.5 in the middle.
    for (int i = 1; i < 5; ++i) {
        const qreal x0 = valleys[i - 1][0], y0 = valleys[i - 1][1];
        const qreal x1 = valleys[i][0], y1 = valleys[i][1];
        fringe.quadTo((x0 + x1) / 2, qMax(y0, y1) + 6, x1, y1);
    }
    fringe.lineTo(110, 58);
    fringe.lineTo(110, 0);
    fringe.closeSubpath();
    QPainterPath cap;
    cap.addEllipse(QRectF(25.5, 19.5, 69, 66));
    QPainterPath hair = cap.intersected(fringe);

    // The bangs cast a soft shadow on the forehead.
    p.save();
    QPainterPath faceClip;
    faceClip.addEllipse(faceRect);
    p.setClipPath(faceClip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xa8, 0x90, 110));
    // At this point the shape holds the bangs without the side locks. The hair itself is painted
    // over it later, which leaves only the shifted edge visible.
    p.drawPath(hair.translated(0.6, 2.2));
    p.restore();

    for (const bool left : {true, false}) {
        const qreal s = left ? 1 : -1;
        const qreal c = 60;
        // Mirrors the left lock for the right side: x = 31 stays 31 on the left and becomes 89 on
        // the right.
        auto at = [&](qreal x, qreal y) {
            return QPointF(c - s * (c - x), y);
        };
        QPainterPath lock;
        lock.moveTo(at(31, 42));
        lock.cubicTo(at(22.5, 56), at(22.5, 76), at(27.5, 88));
        lock.quadTo(at(32, 86.5), at(34.5, 80));
        lock.cubicTo(at(33, 68), at(33.5, 57), at(38, 47));
        lock.closeSubpath();
        // Merged into one shape, so the outline runs round the whole and no line shows where a
        // lock meets the bangs.
        hair = hair.united(lock);
    }

    QLinearGradient hairFill(0, 20, 0, 88);
    hairFill.setColorAt(0, hairLight);
    hairFill.setColorAt(1, hairDark);
    p.setPen(outlinePen());
    p.setBrush(hairFill);
    p.drawPath(hair);

    // Shine on the crown.
    p.setPen(QPen(QColor(0x8c, 0x7c, 0xc8, 170), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(36, 25, 42, 30), 95 * 16, 55 * 16);
    p.setPen(QPen(QColor(0x8c, 0x7c, 0xc8, 120), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(36, 25, 42, 30), 58 * 16, 22 * 16);

    // A star hair clip on the book's side.
    p.setPen(QPen(goldDark, 0.9));
    p.setBrush(gold);
    p.drawPath(star(QPointF(36.5, 40), 5.6, 2.5, -12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 230, 200));
    p.drawEllipse(QPointF(35.3, 38.6), 1.1, 1.1);

    p.restore();
}

// Smiling arcs win over eyeOpen; after them comes the closed lid, and only then the open eye. The
// look direction moves each eye as a whole, by up to 1.3 units.
void PresenterPainter::drawEyes(QPainter &p) const
{
    const qreal raise = m_pose.browRaise * 1.6;
    p.setPen(QPen(hairDark, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(41.5, 51.5 - raise, 11, 5), 40 * 16, 110 * 16);
    p.drawArc(QRectF(67.5, 51.5 - raise, 11, 5), 30 * 16, 110 * 16);

    const qreal shift = m_pose.lookX * 1.3;
    for (const qreal cx : {47.0, 73.0}) {
        const QPointF c(cx + shift, 63.5);
        if (m_pose.happyEyes) {
            QPainterPath arc;
            arc.moveTo(c + QPointF(-4.4, 1.6));
            arc.quadTo(c + QPointF(0, -4.4), c + QPointF(4.4, 1.6));
            p.setPen(QPen(outline, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(arc);
            continue;
        }
        // Below this limit the eye would be a sliver less than 1.5 units in half height, so a
        // curve bending down stands for the closed lid.
        if (m_pose.eyeOpen < 0.25) {
            QPainterPath lid;
            lid.moveTo(c + QPointF(-4.6, 0));
            lid.quadTo(c + QPointF(0, 3.2), c + QPointF(4.6, 0));
            p.setPen(QPen(outline, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(lid);
            continue;
        }
        const qreal ry = 6.0 * m_pose.eyeOpen;
        QLinearGradient iris(0, c.y() - ry, 0, c.y() + ry);
        iris.setColorAt(0, QColor(0x1e, 0x16, 0x38));
        iris.setColorAt(0.6, QColor(0x2e, 0x27, 0x6a));
        iris.setColorAt(1, QColor(0x55, 0x5c, 0xc4));
        p.setPen(Qt::NoPen);
        p.setBrush(iris);
        p.drawEllipse(c, 4.4, ry);
        // Lash line along the top.
        p.setPen(QPen(outline, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 5.0, c.y() - ry - 0.3, 10.0, ry * 2), 25 * 16, 130 * 16);
        // Two catchlights, the eyes' little stars.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The highlight moves and flattens with the lid. At 0.5 its half height is 1.75 * 0.7,
        // about 1.2; from 0.8 upwards it is round.
        p.drawEllipse(c + QPointF(-1.4, -2.2 * m_pose.eyeOpen), 1.75,
                      1.75 * qMin<qreal>(1, m_pose.eyeOpen + 0.2));
        p.drawEllipse(c + QPointF(1.6, 2.1 * m_pose.eyeOpen), 0.85, 0.85);
    }
}

// Below 0.1 the mouth is a single smiling line. Above that it opens both ways: fully open it is
// 5.2 to each side and 7.2 high.
void PresenterPainter::drawMouth(QPainter &p) const
{
    const qreal o = m_pose.mouthOpen;
    if (o < 0.1) {
        QPainterPath smile;
        smile.moveTo(55.3, 76.2);
        smile.quadTo(60, 80.5, 64.7, 76.2);
        p.setPen(QPen(mouthLine, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(smile);
        return;
    }
    const qreal w = 3.8 + 1.4 * o;
    const qreal h = 2.4 + 4.8 * o;
    const qreal top = 75.6;
    QPainterPath mouth;
    mouth.moveTo(60 - w, top);
    mouth.quadTo(60, top + 1.0, 60 + w, top);
    mouth.quadTo(60 + w * 0.95, top + h, 60, top + h);
    mouth.quadTo(60 - w * 0.95, top + h, 60 - w, top);
    mouth.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(mouthInside);
    p.drawPath(mouth);
    p.save();
    p.setClipPath(mouth);
    p.setBrush(tongue);
    // The oval is centred just under the mouth's lower edge, and the clip leaves only its upper
    // part showing as a tongue.
    p.drawEllipse(QPointF(60, top + h + 0.4), w * 0.62, h * 0.42);
    p.restore();
    p.setPen(QPen(mouthLine, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
}

void PresenterPainter::drawGesturingArm(QPainter &p) const
{
    const qreal upper = m_pose.upperArm;
    // The forearm's bend is added to the upper arm's angle, which gives a direction for
    // armDirection(). With 8 and 4 the forearm hangs at 12; with 40 and 10 it is at 50, past the
    // 45 at which the hand opens.
    const qreal lower = m_pose.upperArm + m_pose.forearm;
    const QPointF elbow = leftShoulder + armDirection(upper) * 14.5;
    const QPointF wrist = elbow + armDirection(lower) * 12.5;

    QPainterPath arm(leftShoulder);
    arm.lineTo(elbow);
    arm.lineTo(wrist);
    drawLimb(p, arm, 9.5, coatLight.darker(106), coatMid);

    const QPointF along = armDirection(lower);
    const QPointF cuff = wrist - along * 2.4;
    // The forearm's direction turned by a right angle, 5.4 units to each side as on the other
    // cuff.
    const QPointF across(-along.y() * 5.4, along.x() * 5.4);
    p.setPen(QPen(gold, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(cuff - across, cuff + across);
    // The hand opens once it is lifted to talk or wave.
    drawHand(p, wrist, lower, lower > 45);
}

void PresenterPainter::drawCompanion(QPainter &p) const
{
    // One run of starPhase from 0 to 1 is a full turn, so the values at both ends agree and a loop
    // joins without a jump.
    const qreal phase = m_pose.starPhase * 2 * M_PI;
    const QPointF c(104, 34 + qSin(phase) * 2.5);
    // Runs from 0.25 to 0.85 and never goes out. The cosine puts the brightest moment a quarter
    // turn away from the ends of the bob.
    const qreal glowStrength = 0.55 + 0.3 * qCos(phase);

    QRadialGradient glow(c, 15);
    glow.setColorAt(0, QColor(255, 236, 150, int(150 * glowStrength)));
    glow.setColorAt(0.45, QColor(255, 220, 110, int(60 * glowStrength)));
    glow.setColorAt(1, QColor(255, 220, 110, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, 15, 15);

    QRadialGradient body(c + QPointF(-1.5, -2), 8);
    body.setColorAt(0, QColor(0xff, 0xfb, 0xe0));
    body.setColorAt(0.6, QColor(0xff, 0xe0, 0x6a));
    body.setColorAt(1, QColor(0xf5, 0xb8, 0x38));
    p.setPen(QPen(goldDark, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(body);
    // The star rocks by up to 10 degrees either way, in step with its bob.
    p.drawPath(star(c, 7.6, 3.5, qSin(phase) * 10));

    // Twinkles beside it.
    const qreal t = 2.2 + 1.4 * qSin(phase + 1.6);
    p.setPen(QPen(QColor(255, 248, 210, 230), 0.9, Qt::SolidLine, Qt::RoundCap));
    const QPointF spark = c + QPointF(9, -9);
    p.drawLine(spark - QPointF(t, 0), spark + QPointF(t, 0));
    p.drawLine(spark - QPointF(0, t), spark + QPointF(0, t));
    // A different offset from the first twinkle keeps the two from growing together. The arm
    // length stays between 0.6 and 2.6, so the cross never vanishes.
    const qreal t2 = 1.6 + 1.0 * qSin(phase + 4.0);
    const QPointF spark2 = c + QPointF(-9.5, 8);
    p.drawLine(spark2 - QPointF(t2, 0), spark2 + QPointF(t2, 0));
    p.drawLine(spark2 - QPointF(0, t2), spark2 + QPointF(0, t2));
}

// Builds a closed five-pointed star from ten corners 36 degrees apart, alternating between the
// outer and the inner radius.
QPainterPath PresenterPainter::star(const QPointF &centre, qreal outer, qreal inner, qreal rotation)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        // The -90 puts the first point at the top, as y grows downwards. For the same reason a
        // positive rotation turns the star clockwise.
        const qreal a = qDegreesToRadians(rotation - 90 + i * 36.0);
        const QPointF pt = centre + QPointF(qCos(a) * r, qSin(a) * r);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

} // namespace presenter
