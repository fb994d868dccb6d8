// SPDX-License-Identifier: MIT
// Paints the program's icon from the front cover.
#include "iconpainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pagerender {

QImage IconPainter::paint(const QImage &frontCover, int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    if (frontCover.isNull())
        return icon;

    // The cover at full height, a little in from the edges, its spine on the left.
    const qreal height = size * 0.94;
    const qreal width = height * frontCover.width() / frontCover.height();
    const QRectF book((size - width) / 2 + size * 0.02, (size - height) / 2, width, height);
    const qreal radius = size * 0.025;

    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // A soft shadow under the book, then its page block peeking out on the right.
    for (int i = 6; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawRoundedRect(book.translated(size * 0.006 * i, size * 0.008 * i), radius, radius);
    }
    const QRectF pages = book.adjusted(size * 0.03, size * 0.015, size * 0.018, -size * 0.015);
    p.setBrush(QColor(0xee, 0xe4, 0xc8));
    p.drawRoundedRect(pages, radius, radius);

    QPainterPath outline;
    outline.addRoundedRect(book, radius, radius);
    p.setClipPath(outline);
    p.drawImage(book, frontCover);
    // The hinge of the hard cover along the spine.
    QLinearGradient hinge(book.topLeft(), book.topLeft() + QPointF(width * 0.12, 0));
    hinge.setColorAt(0, QColor(0, 0, 0, 110));
    hinge.setColorAt(0.45, QColor(255, 255, 255, 30));
    hinge.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(book.topLeft(), QSizeF(width * 0.12, height)), hinge);
    return icon;
}

} // namespace pagerender
