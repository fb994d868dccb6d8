// SPDX-License-Identifier: MIT
// The sample book's star-chart figures: constellations at their real places.
#pragma once

#include "figurepainter.h"

#include <QList>
#include <QString>
#include <utility>

namespace pagerender {

// Figures drawn on star charts: constellations at their real places.
class ChartFigures
{
public:
    static QList<std::pair<QString, FigurePainter::Drawer>> drawers();
};

} // namespace pagerender
