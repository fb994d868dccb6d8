// SPDX-License-Identifier: MIT
// The single view's zoom and the scroller that moves a zoomed page.
#pragma once

namespace book {

class BookRoot;

// Four steps, from the whole page (0) to the closest (3). From step 1 on,
// the page is taller than the stage and a slider with two held buttons
// moves it; the root's `maxStep` is the scroll step of the zoom.
class SingleZoom
{
public:
    // The slider's top value: the page's top edge at the stage's top.
    static constexpr double sliderMaximum = 44;

    explicit SingleZoom(BookRoot &root)
        : m_root(root)
    { }

    int step() const { return m_step; }
    void reset() { m_step = 0; }

    // Places the slider and its two buttons on a frame of the root, from
    // `depth` up.
    void placeScroller(int frame, int depth);
    // Single-page mode starts: the whole page, centred, the scroller hidden.
    void start();
    // One step closer (+1) or back (-1); nothing past either end.
    void zoom(int direction);
    // A held scroll button moves the page once per frame.
    void scrollHeld();

private:
    BookRoot &m_root;
    int m_step = 0;
};

} // namespace book
