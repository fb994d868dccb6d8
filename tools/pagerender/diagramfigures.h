// SPDX-License-Identifier: MIT
// The sample book's diagrams: phases, eclipses, orbits, scales and objects of the sky.
#pragma once

#include "figurepainter.h"

#include <QList>
#include <QString>
#include <utility>

namespace pagerender {

// Diagrams and pictures: phases, eclipses, orbits, scales, objects of the sky.
class DiagramFigures
{
public:
    static QList<std::pair<QString, FigurePainter::Drawer>> drawers();
};

} // namespace pagerender
