// SPDX-License-Identifier: MIT
// A region line: a thin vertical guide over a page.
#pragma once

#include "movie/clip.h"

namespace book {

// A region line: a thin vertical guide over a page, 555 units high.
class RegionLine : public movie::Clip
{
public:
    explicit RegionLine(const QString &name)
        : Clip(name)
    { }
    QRectF bounds() const override { return {-0.5, 0, 1, 555}; }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;
};

} // namespace book
