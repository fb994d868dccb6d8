// SPDX-License-Identifier: MIT
// Turns a toolbar click into a label of the book movie, a popup menu or a window.
#pragma once

#include <QObject>
#include <QString>

namespace toolbar {

class ToolbarButton;
class ToolbarCommandHost;

// Turns a toolbar click into an operation: a label of the book movie, a
// popup menu or a window. Also the two single-page menu commands.
class ToolbarCommands : public QObject
{
    Q_OBJECT
public:
    explicit ToolbarCommands(ToolbarCommandHost &host, QObject *parent = nullptr);

    // The root frame number of the movie as a 16-bit integer: 1 in
    // double-page mode, 2 in single-page mode, 0 when it cannot be read.
    short rootFrame();

    // The single-page menu items. Unlike the toolbar they trap nothing: a
    // failing call leaves with its platform::ControlError.
    void leftSingle();
    void rightSingle();

public slots:
    // The toolbar's ButtonClick. Every call in it is guarded on its own: a
    // failing one is skipped and the next runs.
    void ButtonClick(toolbar::ToolbarButton *button, const QString &key);

private:
    void label(const QString &name);

    ToolbarCommandHost &m_host;
};

} // namespace toolbar
