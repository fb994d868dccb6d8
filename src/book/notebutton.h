// SPDX-License-Identifier: MIT
// A note button on a page: a small folded note, shown when the page has a note.
#pragma once

#include "movie/clip.h"

namespace book {

// A note button on a page: a small folded note, shown when the page has a note.
class NoteButton : public movie::Clip
{
public:
    explicit NoteButton(const QString &name);
    QRectF bounds() const override { return {0, 0, 24, 26}; }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;
};

} // namespace book
