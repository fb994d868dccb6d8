// SPDX-License-Identifier: MIT
// What the toolbar commands need of the main window, and its popup menus.
#pragma once

namespace bridge {
class ShockwaveFlash;
}

namespace toolbar {

class AsxToolbar;

// The main window's popup menus that the toolbar opens.
enum class PageMenu { singlePages, Notes1, Notes2, Bookmark1, Bookmark2 };

// What the toolbar commands need of the main window, which implements it.
class ToolbarCommandHost
{
public:
    virtual ~ToolbarCommandHost() = default;

    virtual bridge::ShockwaveFlash *moviePlayer() = 0;
    virtual AsxToolbar *mainToolbar() = 0;
    // Opens one of the main window's menus at the pointer; returns when it closes.
    virtual void popupMenu(PageMenu menu) = 0;
    // The help window, modeless and owned by the main window.
    virtual void showHelpWindow() = 0;
    // True while the download progress window is open.
    virtual bool downloadWindowOpen() = 0;
};

} // namespace toolbar
