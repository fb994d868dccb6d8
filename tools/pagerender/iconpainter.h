// SPDX-License-Identifier: MIT
// The program's icon: the front cover as a small closed book.
#pragma once

#include <QImage>

namespace pagerender {

// The program's icon: the front cover as a small closed book standing in a transparent
// square, so the reader knows it again from the book itself.
class IconPainter
{
public:
    static QImage paint(const QImage &frontCover, int size);
};

} // namespace pagerender
