// SPDX-License-Identifier: MIT
// The bookmark tabs: one tab with its page and title tip, and a column of them at a view's edge.
#pragma once

#include "movie/clip.h"

#include <functional>

namespace movie {
class TextClip;
}

namespace book {

class BookRoot;

// One bookmark tab: its page number, and the title as a tip while the
// pointer is over it.
class TabSlot : public movie::Clip
{
public:
    TabSlot(BookRoot &root, const QString &name, bool left);

    int page() const { return m_page; }
    void showPage(int page);
    movie::Clip *tip() const { return m_tip; }
    movie::Clip *tipBack() const { return m_back; }
    movie::TextClip *tipText() const { return m_content; }
    QRectF bounds() const override;

    // What a click on the tab does with its page; set by the column's view.
    std::function<void(int page, bool left)> onChoose;

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    void showTip();
    void hideTip();

    BookRoot &m_root;
    bool m_left;
    int m_page = 0;
    movie::TextClip *m_number = nullptr;
    movie::Clip *m_tip = nullptr;
    movie::Clip *m_back = nullptr;
    movie::TextClip *m_content = nullptr;
    qreal m_backY = 0;
};

// A column of bookmark tabs at one edge of a view: 10 slots or 20, from
// `bookmark1` at the top, centred on the view's vertical middle.
class TabColumn : public movie::Clip
{
public:
    TabColumn(BookRoot &root, const QString &name, int count, qreal spacing, bool left);

    int slotCount() const { return m_slots; }
    TabSlot *slot(int number) const; // from 1
    void hideAll();

private:
    int m_slots;
};

// The tip's height for a title: 20 units for every five characters.
int tipHeightFor(const QString &title, int current);

} // namespace book
