// SPDX-License-Identifier: MIT
// The commands the book's clips send to the host's toolbar and window.
#include "bookroot.h"

namespace book {

// Turns toolbar states and window requests into text commands for the host: setToolbar passes the
// string chosen here to fscommand, and setUtilityShown sends its own pair the same way. The
// strings are what the host receives, so their spelling must stay in step with it.
QString toolbarArgument(ToolbarState state)
{
    switch (state) {
    case ToolbarState::NoZoom:
        return QStringLiteral("noZoom");
    case ToolbarState::WithZoom:
        return QStringLiteral("withZoom");
    case ToolbarState::ZoomIn:
        return QStringLiteral("zoomIn");
    case ToolbarState::NoZoomIn:
        return QStringLiteral("noZoomIn");
    case ToolbarState::ZoomOut:
        return QStringLiteral("zoomOut");
    case ToolbarState::NoZoomOut:
        return QStringLiteral("noZoomOut");
    case ToolbarState::WithLine:
        return QStringLiteral("withLine");
    case ToolbarState::WithoutLine:
        return QStringLiteral("withoutLine");
    case ToolbarState::Mute:
        return QStringLiteral("mute");
    case ToolbarState::SoundOn:
        return QStringLiteral("soundOn");
    case ToolbarState::PaintLine:
        return QStringLiteral("paintLine");
    case ToolbarState::NoPaintLine:
        return QStringLiteral("noPaintLine");
    }
    // Reached only by a value outside the enumerators, which gives an empty argument.
    return {};
}

// The mode is asked on each call, so a kept result goes stale once the mode changes.
movie::Clip *BookRoot::readingView() const
{
    return isSingleMode() ? singlePageView() : doublePageView();
}

void BookRoot::setToolbar(ToolbarState state)
{
    fscommand(QStringLiteral("hsmok.Toolbar"), toolbarArgument(state));
}

void BookRoot::setUtilityShown(bool shown)
{
    fscommand(QStringLiteral("hsmok.Win"),
              shown ? QStringLiteral("showUtility") : QStringLiteral("hideUtility"));
}

} // namespace book
