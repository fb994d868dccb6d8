// SPDX-License-Identifier: MIT
// A piece of sky on a night-blue panel, stereographically projected, stars sized by magnitude.
#pragma once

#include "starcatalog.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace pagerender {

// A piece of sky on a night-blue panel: a stereographic projection about a
// centre, east to the left and north up as the sky is seen, optionally
// turned; stars sized by magnitude and tinted by temperature.
class StarChart
{
public:
    StarChart(const QRectF &area, double raHours, double decDegrees, double degreesAcross,
              double rotationDegrees = 0);

    QPointF project(double raHours, double decDegrees) const;
    QPointF at(const QString &id) const;
    // The sky position under a point of the chart; false far outside the projection.
    bool unproject(const QPointF &point, double *raHours, double *decDegrees) const;
    // Angular distance from the chart's centre, in degrees.
    double distanceFromCentre(double raHours, double decDegrees) const;
    qreal unitsPerDegree() const { return m_unitsPerDegree; }
    const QRectF &area() const { return m_area; }

    void paintPanel(QPainter *painter) const;
    void clipToPanel(QPainter *painter) const;
    void paintFieldStars(QPainter *painter, int count, quint32 seed) const;
    void paintMilkyWay(QPainter *painter, double strength = 1) const;
    // Chains of star ids joined by '-', chains separated by spaces: "aUMa-bUMa-gUMa".
    void paintFigure(QPainter *painter, const QString &chains, const QColor &colour,
                     qreal width = 0.6, bool dashed = false) const;
    void paintStars(QPainter *painter, const QStringList &ids, double tint = 0.35,
                    double boost = 1) const;
    void paintStar(QPainter *painter, const QPointF &centre, double mag, const QColor &colour,
                   double boost = 1) const;
    // A label beside a star; side is where the text sits relative to it.
    void paintLabel(QPainter *painter, const QString &id, const QString &text, Qt::Alignment side,
                    qreal size = 7.2, const QColor &colour = QColor()) const;
    void paintCompass(QPainter *painter, Qt::Corner corner = Qt::BottomRightCorner) const;
    void paintFrame(QPainter *painter) const;

    static qreal starRadius(double mag);
    // Galactic longitude and latitude (degrees) to and from right ascension (hours) and
    // declination.
    static void galacticToEquatorial(double l, double b, double *ra, double *dec);
    static void equatorialToGalactic(double ra, double dec, double *l, double *b);
    static QColor starColour(const Star &star, double tint);

private:
    QRectF m_area;
    double m_ra0 = 0;
    double m_dec0 = 0;
    double m_rotation = 0;
    qreal m_unitsPerDegree = 1;
    qreal m_scale = 1;
};

} // namespace pagerender
