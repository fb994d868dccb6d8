// SPDX-License-Identifier: MIT
// The toolbar: its buttons as the book starts, their layout and the control's calls.
#include "toolbar/asxtoolbar.h"

#include "platform/controlerror.h"
#include "platform/twips.h"
#include "toolbar/toolbarbutton.h"

#include <QFont>

namespace toolbar {

namespace {

struct ButtonDesign
{
    const char *key;
    const char *toolTip; // UTF-8
    const char *icon;
    bool enabled;
    bool visible;
};

// The buttons as the book starts with them, in index order.
constexpr ButtonDesign design[AsxToolbar::buttonCount] = {
    {"Index", "目錄", "index", true, true},
    {"player", "撥放導讀", "player", false, true},
    {"zoomIn", "放大", "zoomin", true, true},
    {"zoomOut", "縮小", "zoomout", true, true},
    {"singlePage", "單頁模式", "singlepage", true, true},
    {"doublePage", "雙頁模式", "doublepage", true, true},
    {"Note", "註解", "note", true, true},
    {"bookmark", "書籤", "bookmark", true, true},
    {"mute", "靜音", "mute", true, true},
    {"soundOn", "靜音", "soundon", true, false},
    {"", "", "blank", false, true},
    {"regionLine", "標示線", "regionline", true, true},
    {"regionLine2", "標示線", "regionline2", true, true},
    {"Discuss", "討論", "discuss", true, true},
    {"Help", "說明", "help", true, true},
    {"Buy", "購買", "buy", false, true},
};

constexpr int designWidthTwips = 8295;
constexpr int designHeightTwips = 570;
constexpr int margin = 2;
constexpr int spacing = 1;

// MS Sans Serif 8.25 pt is not found off Windows; a plain sans of the same
// size takes its place, with a Traditional Chinese face for the tooltips.
QFont barFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

AsxToolbar::AsxToolbar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("asxToolbar1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    setFont(barFont());
    setCursor(Qt::ArrowCursor);

    for (short index = 1; index <= buttonCount; ++index) {
        const ButtonDesign &d = design[index - 1];
        auto *button
            = new ToolbarButton(index, QString::fromLatin1(d.key), QString::fromUtf8(d.toolTip),
                                QStringLiteral(":/toolbar/icons/%1.svg").arg(QLatin1String(d.icon)),
                                index == Help ? 24 : 25, this);
        button->setEnabled(d.enabled);
        button->applyEnabled();
        button->setVisible(d.visible);
        connect(button, &ToolbarButton::clicked, this, [this, button] {
            // A button disabled but not yet updated must stay silent too.
            if (button->Enabled() && !button->isHidden())
                emit ButtonClick(button, button->Key());
        });
        m_buttons[index - 1] = button;
    }

    resize(sizeHint());
    layoutButtons();
}

AsxToolbar::~AsxToolbar() = default;

QSize AsxToolbar::sizeHint() const
{
    return platform::twips::size(designWidthTwips, designHeightTwips);
}

void AsxToolbar::setHeight(int twips)
{
    m_heightTwips = qMax(0, twips);
    resize(width(), platform::twips::toPixels(m_heightTwips));
}

int AsxToolbar::Height() const
{
    // The exact twips last set, while the bar still has the pixels they gave.
    if (m_heightTwips >= 0 && platform::twips::toPixels(m_heightTwips) == height())
        return m_heightTwips;
    return platform::twips::fromPixels(height());
}

ToolbarButton *AsxToolbar::at(short index) const
{
    if (index < 1 || index > buttonCount)
        throw platform::ControlError(
            QStringLiteral("Toolbar button index %1 is out of range (1 to %2)")
                .arg(index)
                .arg(buttonCount));
    return m_buttons[index - 1];
}

void AsxToolbar::setButtonVisible(short index, bool visible)
{
    at(index)->setVisible(visible);
    layoutButtons();
}

bool AsxToolbar::ButtonVisible(short index) const
{
    // The button's own flag, not whether it is on screen: the bar itself may be hidden.
    return !at(index)->isHidden();
}

ToolbarButton &AsxToolbar::Button(short index)
{
    return *at(index);
}

void AsxToolbar::UpdateButton(short index)
{
    at(index)->applyEnabled();
}

void AsxToolbar::UpdateBar()
{
    layoutButtons();
    update();
}

void AsxToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void AsxToolbar::layoutButtons()
{
    // Left to right, centred in the bar's height, hidden buttons taking no room.
    const int extent = ToolbarButton::cellExtent;
    const int y = (height() - extent) / 2;
    int x = margin;
    for (ToolbarButton *button : m_buttons) {
        if (button->isHidden())
            continue;
        button->setGeometry(x, y, extent, extent);
        x += extent + spacing;
    }
}

} // namespace toolbar
