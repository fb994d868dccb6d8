// SPDX-License-Identifier: MIT
// What the movie command dispatcher needs of the main window.
#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace bridge {

class ShockwaveFlash;

// What the movie command dispatcher needs of the main window. The window
// implements it; the bridge stays free of the shell's own classes.
class MovieCommandHost
{
public:
    virtual ~MovieCommandHost() = default;

    // The main window: owner of the message boxes and of the guide.
    virtual QWidget *commandWindow() = 0;
    virtual ShockwaveFlash *moviePlayer() = 0;

    // The main toolbar's buttons that the movie switches, by their keys; the window maps
    // them onto its bar.
    enum class Button {
        zoomIn,
        zoomOut,
        singlePage,
        doublePage,
        mute,
        soundOn,
        regionLine,
        regionLine2
    };

    // The whole bar shown or hidden.
    virtual void showToolbar(bool visible) = 0;
    // Of a pair of buttons in one place, `shown` is shown and then `hidden` hidden.
    virtual void showOneOfPair(Button shown, Button hidden) = 0;
    // One button shown or hidden; the bar closes up the row around a hidden one.
    virtual void showButton(Button button, bool visible) = 0;
    // The button greyed out or restored, and the bar brought up to date with it.
    virtual void enableButton(Button button, bool enabled) = 0;

    // Values of the book key, as text; "none" for a missing value.
    virtual QString readSetting(const QString &name) = 0;
    virtual void writeSetting(const QString &name, const QString &value) = 0;
    // The executable's folder, in native form, without a trailing separator.
    virtual QString programFolder() = 0;

    // Window state := state, which runs the window's resize rule.
    virtual void setMainWindowState(Qt::WindowState state) = 0;
    // The player takes the window's whole outer size, in twips.
    virtual void fillPlayerToWindow() = 0;
    // The first-run guide, modal and owned by the main window; returns once
    // the reader has closed it. Throws platform::ControlError when the guide
    // is already shown.
    virtual void showGuide() = 0;
    // Ends the program at once: no close query, nothing saved.
    virtual void quit() = 0;
    // A step failed where nothing traps it: report it and end the program.
    virtual void fatal(const QString &what) = 0;

    // Served by the note viewer and the guided-reading windows; until those
    // exist these commands change nothing.
    virtual void viewNote(const QString &index) { Q_UNUSED(index); }
    virtual void loadSound(const QString &chapter) { Q_UNUSED(chapter); }
    virtual void closeSoundPlayer() { }
    // Marker lines drawn and erased, for a host that keeps them.
    virtual void savePoint(const QString &args) { Q_UNUSED(args); }
    virtual void deletePoint(const QString &args) { Q_UNUSED(args); }
};

} // namespace bridge
