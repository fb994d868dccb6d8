// SPDX-License-Identifier: MIT
// Decodes a PNG straight to a smaller size, a few rows at a time.
#pragma once

#include <QImage>
#include <QSize>
#include <optional>

class QIODevice;

namespace movie {

// Reads the PNG on `device` row by row and averages each output pixel over
// the source pixels it covers, so the full-size picture is never held.
// Only for shrinking a non-interlaced PNG in both directions; nullopt when
// the file is not such a PNG (the caller decodes it the ordinary way), a
// null image when it is broken.
std::optional<QImage> decodePngScaled(QIODevice &device, const QSize &size);

} // namespace movie
