// SPDX-License-Identifier: MIT
// The main window's toolbar: sixteen picture buttons known by index and key.
#pragma once

#include "toolbar/toolbarbutton.h"

#include <QWidget>

#include <array>

namespace toolbar {

// The main window's toolbar: sixteen picture buttons known by index (1-16)
// and key. It offers what the book's windows use of the original toolbar
// control; the owner sets the bar's width and place, the bar lays out its
// buttons from the left and closes up the row around hidden ones.
class AsxToolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr short buttonCount = 16;

    // The buttons by index, named by their keys; button 11 has neither key nor command.
    // What the book's commands and the movie's toolbar commands switch is named here only.
    enum ButtonIndex : short {
        Index = 1,
        player,
        zoomIn,
        zoomOut,
        singlePage,
        doublePage,
        Note,
        bookmark,
        mute,
        soundOn,
        blank,
        regionLine,
        regionLine2,
        Discuss,
        Help,
        Buy,
    };
    static_assert(Buy == buttonCount);

    explicit AsxToolbar(QWidget *parent = nullptr);
    ~AsxToolbar() override;

    // Height in twips; the bar snaps to whole pixels and reads back the twips
    // last set while it keeps the pixel height they gave.
    void setHeight(int twips);
    int Height() const;

    void setButtonVisible(short index, bool visible);
    bool ButtonVisible(short index) const;

    ToolbarButton &Button(short index);

    // Show a button's recorded Enabled state, then settle the whole bar.
    void UpdateButton(short index);
    void UpdateBar();

    QSize sizeHint() const override;

signals:
    // Only for enabled, visible buttons; the key is the button's Key().
    void ButtonClick(toolbar::ToolbarButton *button, const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ToolbarButton *at(short index) const;
    void layoutButtons();

    std::array<ToolbarButton *, buttonCount> m_buttons {};
    int m_heightTwips = -1;
};

} // namespace toolbar
