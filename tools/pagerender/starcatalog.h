// SPDX-License-Identifier: MIT
// The bright stars the charts draw, with their real positions and magnitudes.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace pagerender {

struct Star
{
    QString id; // Bayer letter and constellation, e.g. "aLyr"; deep-sky objects by catalogue
    double ra = 0; // hours, J2000
    double dec = 0; // degrees, J2000
    double mag = 0; // visual magnitude
    double kelvin = 0; // surface temperature, for the tint
    QString name; // Chinese name, where the charts label it
};

// The bright stars our charts draw, with their real positions (J2000) and
// magnitudes, so each chart shows the sky's true shapes.
class StarCatalog
{
public:
    static const QList<Star> &stars();
    static const Star *find(const QString &id); // nullptr if unknown
    static const Star &get(const QString &id); // aborts on an unknown id: a typo in a chart

    // Approximate colour of a black body at the given temperature.
    static QColor blackBody(double kelvin);
};

} // namespace pagerender
