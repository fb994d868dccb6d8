// SPDX-License-Identifier: MIT
// The movie's texts read as numbers.
#include "platform/text.h"

#include <cmath>
#include <limits>

namespace platform {

std::optional<qint16> toInt16(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default mode rounds half to even
    if (rounded < std::numeric_limits<qint16>::min()
        || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

} // namespace platform
