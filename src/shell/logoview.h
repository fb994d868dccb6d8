// SPDX-License-Identifier: MIT
// Draws an SVG picture stretched to the widget, sharp at any pixel density.
#pragma once

#include <QWidget>

class QSvgRenderer;

namespace shell {

// Draws an SVG picture stretched to the widget, at the screen's pixel
// density, so the logo stays sharp on any display.
class LogoView : public QWidget
{
    Q_OBJECT
public:
    LogoView(const QString &resource, QWidget *parent = nullptr);
    bool isValid() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_renderer;
};

} // namespace shell
