// SPDX-License-Identifier: MIT
// One marker line: a translucent orange highlight bar on a page, with its stored end points.
#pragma once

#include "movie/clip.h"

namespace book {

class BookRoot;

// What a line asks of the page it lies on.
class LinedPage
{
public:
    // The root the page belongs to; null for a page outside any book.
    virtual BookRoot *root() const = 0;
    // Whether the page belongs to the view on show, so its lines can be erased.
    virtual bool takesStrokes() const = 0;
    virtual QPointF pointerOnPage() const = 0;

protected:
    ~LinedPage() = default;
};

// The `line` symbol: one translucent orange highlight bar on a page. Its
// vertical middle lies on the line's y; it is stretched sideways from its
// natural width. It keeps its end points as `x1`, `y1`, `x2`, `y2`.
class MarkerLine : public movie::Clip
{
public:
    static constexpr qreal naturalWidth = 3;
    static constexpr qreal height = 13;

    explicit MarkerLine(const QString &name);

    // The bar's extent on its page.
    qreal left() const { return x(); }
    qreal width() const { return naturalWidth * xscale() / 100; }
    void setWidth(qreal width) { setScale(width / naturalWidth * 100, yscale()); }
    void storeEnds(const movie::Value &x1, const movie::Value &y1, const movie::Value &x2,
                   const movie::Value &y2);
    // "x1,y1,x2,y2" as the player writes the stored values.
    QString endsText() const;

    QRectF bounds() const override;

protected:
    void onLoad() override;
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    void pressed();
    LinedPage *page() const;
};

} // namespace book
