// SPDX-License-Identifier: MIT
// The pen and eraser the movie draws in place of the pointer while marker lines are on.
#pragma once

#include "movie/clip.h"

namespace book {

// The marker-line cursors drawn by the movie in place of the system
// pointer: `pen` (its tip on the pointer) and `eraser`.
class MarkerCursor : public movie::Clip
{
public:
    enum Kind { Pen, Eraser };
    explicit MarkerCursor(Kind kind);
    Kind kind() const { return m_kind; }
    QRectF bounds() const override;

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    Kind m_kind;
};

} // namespace book
