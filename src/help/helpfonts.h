// SPDX-License-Identifier: MIT
// The fonts of the help window and the guide, with stand-ins where the Windows faces are missing.
#pragma once

#include <QFont>

namespace help {

// 新細明體 (a Ming face) where it is installed, else the Traditional Chinese
// serif that Linux desktops carry.
QFont mingFont(qreal pointSize, bool bold = false);
// MS Sans Serif where it is installed, else a plain sans with Chinese glyphs.
QFont sansFont(qreal pointSize);

// Gives back the pages of the font files that the windows of help read in,
// once those windows are gone. The files stay mapped; what is drawn again
// reads its pages back from the page cache. Mappings that could have been
// written to are left alone.
void releaseFontPages();

} // namespace help
