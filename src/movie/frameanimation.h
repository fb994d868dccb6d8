// SPDX-License-Identifier: MIT
// A movie that is a sequence of pictures with simple frame actions, such as the presenter.
#pragma once

#include "clip.h"
#include "moviefile.h"

#include <QRectF>
#include <memory>
#include <vector>

namespace movie {

// A movie that is a sequence of pictures with simple frame actions (stop,
// play, go to a frame), such as the presenter who talks over the book.
class FrameAnimation : public Clip
{
public:
    // Nullptr when the manifest describes no animation.
    static std::unique_ptr<FrameAnimation> create(std::shared_ptr<MovieFile> file);

    QRectF rect() const { return m_rect; }
    QString imageOf(int frame) const;
    QRectF bounds() const override { return m_rect; }

protected:
    void paintContent(QPainter &painter, const PaintContext &context) const override;

private:
    FrameAnimation(std::shared_ptr<MovieFile> file, const QRectF &rect);

    std::shared_ptr<MovieFile> m_file;
    QRectF m_rect;
    std::vector<QString> m_images;
};

} // namespace movie
