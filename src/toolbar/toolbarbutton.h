// SPDX-License-Identifier: MIT
// One picture button of the toolbar, with the control's two-step enabled state.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

namespace toolbar {

// One picture button of the toolbar, and the button object that callers get
// from AsxToolbar::Button(). The enabled flag follows the control's two-step
// protocol: setEnabled() records the state (a recorded-disabled button already
// ignores clicks) and AsxToolbar::UpdateButton() shows it. setEnabled()
// deliberately hides QWidget::setEnabled(); the widget's own enabled state is
// the state on screen.
class ToolbarButton : public QAbstractButton
{
    Q_OBJECT

public:
    ToolbarButton(short index, const QString &key, const QString &toolTipText,
                  const QString &iconPath, int iconSize, QWidget *parent = nullptr);

    short Index() const { return m_index; }
    QString Key() const { return m_key; }
    QString ToolTipText() const { return m_toolTipText; }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Logical pixels of icon; the button adds its padding around it.
    int iconExtent() const { return m_iconSize; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Room around the icon for the raised and sunken frames.
    static constexpr int padding = 3;
    static constexpr int cellExtent = 25 + 2 * padding;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class AsxToolbar;
    // Shows the recorded state; called by AsxToolbar::UpdateButton().
    void applyEnabled();
    QPixmap iconPixmap(bool enabled, qreal ratio) const;

    short m_index = 0;
    QString m_key;
    QString m_toolTipText;
    QString m_iconPath;
    int m_iconSize = 25;
    bool m_enabled = true;

    // Rendered at the device pixel ratio the button last painted at.
    mutable QPixmap m_enabledPixmap;
    mutable QPixmap m_disabledPixmap;
};

} // namespace toolbar
