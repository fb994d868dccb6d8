// SPDX-License-Identifier: MIT
// Paints a composed page: paper, running head, text, figures, the contents or an endpaper.
#pragma once

#include "pagecomposer.h"

#include <QImage>

class QPainter;

namespace pagerender {

// Paints a composed page at the image scale: paper, running head, text,
// figures and ornaments, or the contents, or a patterned endpaper.
class PagePainter
{
public:
    static QImage paint(const PageSpec &page);

    // Paper with its faint star lattice, for the inside covers.
    static void paintEndpaper(QPainter *painter);

private:
    static void paintRunningHead(QPainter *painter, const PageSpec &page);
    static void paintOpening(QPainter *painter, const PageSpec &page);
    static void paintLines(QPainter *painter, const PageSpec &page);
    static void paintFigures(QPainter *painter, const PageSpec &page);
    static void paintContents(QPainter *painter, const PageSpec &page);
    static void paintOrnamentRule(QPainter *painter, qreal y, qreal centreX, qreal halfWidth);
};

} // namespace pagerender
