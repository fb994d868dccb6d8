// SPDX-License-Identifier: MIT
// What the double-page book shows by itself: its covers and its region lines.
#include "spreadbook.h"

namespace book {

void SpreadBook::showCoversOfFrame()
{
    if (movie::Clip *front = child(QStringLiteral("top_page")))
        front->setVisible(currentFrame() == 1);
    if (movie::Clip *back = child(QStringLiteral("bottom_page")))
        back->setVisible(currentFrame() == frameCount);
}

void SpreadBook::setRegionLinesVisible(bool visible)
{
    for (const char *name : {"region1", "region2"}) {
        if (movie::Clip *line = child(QString::fromLatin1(name)))
            line->setVisible(visible);
    }
}

bool SpreadBook::regionLinesVisible() const
{
    const movie::Clip *line = child(QStringLiteral("region1"));
    return line && line->isVisible();
}

} // namespace book
