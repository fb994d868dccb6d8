// SPDX-License-Identifier: MIT
// How the windows read the texts the movie and the controls hand them.
#pragma once

#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace platform {

// Commands, keys and settings are compared exactly, letter case and blanks included.
inline bool is(const QString &text, const char *literal)
{
    return text == QLatin1StringView(literal);
}

// A text as a 16-bit integer, read as the classic conversion reads a number: blanks around
// it allowed, a fraction rounded half to even, nothing that is not a finite number within
// -32768 to 32767.
std::optional<qint16> toInt16(const QString &text);

} // namespace platform
