// SPDX-License-Identifier: MIT
// The toolbar button: its icon, greyed when disabled, its frames and painting.
#include "toolbar/toolbarbutton.h"

#include <QHelpEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolTip>
#include <QtMath>

namespace toolbar {

namespace {

// Greys an icon the way the classic toolbars did: colour is dropped and the
// tones are squeezed into a flat mid-grey band, faded a little, so the shape
// stays readable on the grey bar while clearly out of use.
QImage greyed(const QImage &source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            const int tone = 105 + qGray(pixel) * 95 / 255;
            line[x] = qRgba(tone, tone, tone, alpha * 3 / 4);
        }
    }
    return image;
}

} // namespace

ToolbarButton::ToolbarButton(short index, const QString &key, const QString &toolTipText,
                             const QString &iconPath, int iconSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_index(index)
    , m_key(key)
    , m_toolTipText(toolTipText)
    , m_iconPath(iconPath)
    , m_iconSize(iconSize)
{
    setObjectName(QStringLiteral("button%1").arg(index));
    setToolTip(toolTipText);
    setAccessibleName(toolTipText.isEmpty() ? key : toolTipText);
    // Focus stays with the movie, as with the original picture buttons.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolbarButton::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void ToolbarButton::applyEnabled()
{
    QWidget::setEnabled(m_enabled);
    update();
}

QSize ToolbarButton::sizeHint() const
{
    return {cellExtent, cellExtent};
}

QSize ToolbarButton::minimumSizeHint() const
{
    return sizeHint();
}

bool ToolbarButton::event(QEvent *event)
{
    // Tooltips carry the bar's small font without changing every tooltip of
    // the application, so they are shown here as styled text.
    if (event->type() == QEvent::ToolTip && !m_toolTipText.isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QFont f = font();
        QStringList families;
        for (const QString &family : f.families())
            families << QLatin1Char('\'') + family + QLatin1Char('\'');
        families << QStringLiteral("sans-serif");
        const QString html = QStringLiteral("<span style=\"font-family:%1; font-size:%2pt; "
                                            "white-space:pre\">%3</span>")
                                 .arg(families.join(QLatin1Char(',')))
                                 .arg(f.pointSizeF())
                                 .arg(m_toolTipText.toHtmlEscaped());
        QToolTip::showText(help->globalPos(), html, this, rect());
        return true;
    }
    return QAbstractButton::event(event);
}

QPixmap ToolbarButton::iconPixmap(bool enabled, qreal ratio) const
{
    QPixmap &cached = enabled ? m_enabledPixmap : m_disabledPixmap;
    if (!cached.isNull() && qFuzzyCompare(cached.devicePixelRatio(), ratio))
        return cached;

    const int device = qCeil(m_iconSize * ratio);
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(m_iconPath);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, device, device));
    }
    if (!enabled)
        image = greyed(image);
    cached = QPixmap::fromImage(image);
    cached.setDevicePixelRatio(ratio);
    return cached;
}

void ToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect box = rect();
    const bool live = isEnabled() && m_enabled;
    const bool sunken = live && (isDown() || isChecked());
    const bool raised = live && !sunken && underMouse();

    // Flat until pointed at: a thin raised frame on hover, sunken when held.
    if (raised || sunken) {
        const QColor light(Qt::white);
        const QColor shadow(0x80, 0x80, 0x80);
        const QColor topLeft = sunken ? shadow : light;
        const QColor bottomRight = sunken ? light : shadow;
        painter.setPen(topLeft);
        painter.drawLine(box.topLeft(), box.topRight() - QPoint(1, 0));
        painter.drawLine(box.topLeft(), box.bottomLeft() - QPoint(0, 1));
        painter.setPen(bottomRight);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
    }

    // The painter's scale covers both a HiDPI screen and rendering into a
    // high-resolution image, so the SVG is drawn at the pixels it lands on.
    qreal ratio = painter.deviceTransform().map(QLineF(0, 0, 1, 0)).length();
    if (ratio <= 0)
        ratio = devicePixelRatioF();
    const QPixmap pixmap = iconPixmap(isEnabled(), ratio);
    QPoint origin((box.width() - m_iconSize) / 2, (box.height() - m_iconSize) / 2);
    if (sunken)
        origin += QPoint(1, 1);
    painter.drawPixmap(origin, pixmap);
}

} // namespace toolbar
