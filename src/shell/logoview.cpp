// SPDX-License-Identifier: MIT
// Renders the about box's SVG logo at the screen's pixel density.
#include "logoview.h"

#include <QPainter>
#include <QSvgRenderer>

namespace shell {

LogoView::LogoView(const QString &resource, QWidget *parent)
    : QWidget(parent)
    , m_renderer(new QSvgRenderer(resource, this))
{
    m_renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
}

bool LogoView::isValid() const
{
    return m_renderer->isValid();
}

void LogoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_renderer->render(&painter, QRectF(rect()));
}

} // namespace shell
