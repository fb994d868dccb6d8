// SPDX-License-Identifier: MIT
// The twelve page-turn animations of the double-page book, and a leaf pulled by hand.
#pragma once

#include "movie/clip.h"

#include <optional>

namespace book {

class SpreadBook;
class BookRoot;

// The twelve page-turn animations of the double-page book. Each stops on
// its frame 1; a turn plays it from frame 2 over the new spread, and its
// frame-2 and last-frame steps hide and show the toolbar, put the
// click-catcher up and take it down, and redraw tabs and note buttons.
class TurnAnimation : public movie::Clip
{
public:
    enum class Kind {
        Forward1, // turn_page_left
        Back1, // turn_page_right
        Forward2, // turn_2page_right
        Back2, // turn_2page_left
        Forward3, // turn_3page_right
        Back3, // turn_3page_left
        Forward4, // turn_4page_right
        Back4, // turn_4page_left
        OpenFront, // turn_top_right
        CloseFront, // turn_top_left
        CloseBack, // turn_bottom_right
        OpenBack, // turn_bottom_left
    };

    TurnAnimation(Kind kind, SpreadBook &book, BookRoot &root);

    static QString nameOf(Kind kind);
    static int framesOf(Kind kind);
    Kind kind() const { return m_kind; }
    bool isCover() const { return m_kind >= Kind::OpenFront; }
    bool isForward() const;
    int lastFrame() const { return totalFrames(); }

    // Plays the turn from frame 2; `from` and `to` are the book's frames.
    void start(int from, int to);
    // How far the turn has come, 0 to 1, between frames included.
    double progress(double phase) const;
    bool paintsBetweenFrames() const override;
    // A moving or held leaf: the spread under it stays as it is.
    bool movesOverStill() const override { return paintsBetweenFrames() || m_pulled.has_value(); }

    // A leaf pulled by hand, before any turn plays: its outer bottom corner
    // is held at `corner` (the book's coordinates).
    void pull(const QPointF &corner);
    std::optional<QPointF> pulledCorner() const { return m_pulled; }
    // Let go short of the middle: the leaf falls back flat.
    void fallBack();
    bool isFallingBack() const;
    // Let go past it, once the turn has started: the leaf goes on from
    // where the hand left it.
    void carryOnFrom(const QPointF &corner) { m_carried = corner; }
    void dropPull();
    static constexpr double fallBackTime = 220; // movie milliseconds

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    void frame2();
    void lastFrameSteps();
    void exchangeDepthsIfBelow();
    void exchangeDepthsIfAbove();
    void paintSoft(QPainter &painter, double t) const;
    void paintCover(QPainter &painter, double t) const;
    void paintHeld(QPainter &painter, const QPointF &corner, int from, int to) const;
    QPointF restingCorner() const;
    QImage pageImage(QPainter &painter, int page, const QRectF &rect) const;
    QImage coverImage(QPainter &painter, bool front, const QRectF &rect) const;

    Kind m_kind;
    SpreadBook &m_book;
    BookRoot &m_root;
    int m_from = 1;
    int m_to = 1;
    bool m_started = false;
    std::optional<QPointF> m_pulled;
    std::optional<QPointF> m_carried;
    std::optional<QPointF> m_falling;
    double m_fallSince = 0;
};

} // namespace book
