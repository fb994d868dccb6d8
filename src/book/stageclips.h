// SPDX-License-Identifier: MIT
// The stage-wide clips: the click-catcher held up while a page turns, and the zoom's frame.
#pragma once

#include "movie/clip.h"

namespace book {

// The full-stage click-catcher `stopMove`: while a page turns it lies over
// everything, so nothing else can be clicked.
class StopMove : public movie::Clip
{
public:
    StopMove();
};

// `recMask`: a frame around the whole stage, shown by a zoom in double-page mode.
class RecMask : public movie::Clip
{
public:
    RecMask();

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;
};

} // namespace book
