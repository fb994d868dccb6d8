// SPDX-License-Identifier: MIT
// One marker line: its stretched bar, its stored ends and the eraser's click on it.
#include "markerline.h"

#include "bookroot.h"
#include "markerlines.h"
#include "movie/keycodes.h"
#include "movie/player.h"

#include <QPainter>

namespace book {

MarkerLine::MarkerLine(const QString &name)
    : Clip(name)
{ }

QRectF MarkerLine::bounds() const
{
    return {0, -height / 2, naturalWidth, height};
}

void MarkerLine::storeEnds(const movie::Value &x1, const movie::Value &y1, const movie::Value &x2,
                           const movie::Value &y2)
{
    setVariable(QStringLiteral("x1"), x1);
    setVariable(QStringLiteral("y1"), y1);
    setVariable(QStringLiteral("x2"), x2);
    setVariable(QStringLiteral("y2"), y2);
}

QString MarkerLine::endsText() const
{
    QStringList parts;
    for (const char *name : {"x1", "y1", "x2", "y2"})
        parts << variable(QString::fromLatin1(name)).toText();
    return parts.join(QLatin1Char(','));
}

LinedPage *MarkerLine::page() const
{
    return dynamic_cast<LinedPage *>(parent());
}

void MarkerLine::onLoad()
{
    if (player())
        player()->addPointerListener(this, {[this] { pressed(); }, {}, {}});
}

void MarkerLine::pressed()
{
    LinedPage *owner = page();
    BookRoot *root = owner ? owner->root() : nullptr;
    // Only a line the reader can see is erased: the hidden view's pages
    // keep theirs.
    if (!root || !root->markerLines().isOn() || !player()->isKeyDown(movie::keycode::Control)
        || !owner->takesStrokes())
        return;
    const QPointF at = owner->pointerOnPage();
    const qreal top = y() - height / 2 * yscale() / 100;
    const qreal bottom = y() + height / 2 * yscale() / 100;
    if (at.x() < left() || at.x() > left() + width() || at.y() < top || at.y() > bottom)
        return;
    root->fscommand(QStringLiteral("deletePoint"),
                    parent()->name() + QLatin1Char(',') + endsText());
    // Last: the line is gone once removed.
    parent()->removeChild(this);
}

void MarkerLine::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    painter.save();
    painter.setOpacity(painter.opacity() * 90 / 256.0);
    painter.fillRect(bounds(), QColor(255, 153, 0));
    painter.restore();
}

} // namespace book
