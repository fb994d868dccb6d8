// SPDX-License-Identifier: MIT
// A parsed variable or target path in the player's slash, dot and level notations.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace movie {

// A parsed variable or target path in the player's notations:
// "/utility/jump_number.display", "/bookmarkList/page:3",
// "/EBookNote/notes:3.content", "_level20/clip", "_root.soundOn", "soundOn".
struct Path
{
    int level = 0; // _levelN; "/" and _root mean level 0
    QStringList objects; // members walked from the level's root
    QString member; // the value named at the end; empty for a target path

    // A variable path: the last part names the value.
    static std::optional<Path> variable(const QString &text);
    // A target path: every part names an object ("/" is the root itself).
    static std::optional<Path> target(const QString &text);
};

} // namespace movie
