// SPDX-License-Identifier: MIT
// The message box on QMessageBox: its buttons, icons, default and the answer given.
#include "messagebox.h"

#include "bookconfig.h"

#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace platform {

namespace {

// None leaves the switch and shares the final return with any value outside the enumeration.
QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The order matters: msgBox picks the default button by its position in this list. Where the
// buttons appear on screen is decided by QMessageBox, not by this order.
std::vector<QMessageBox::StandardButton> qtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MsgButtons::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    case MsgButtons::YesNoCancel:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MsgButtons::Ok:
        break;
    }
    return {QMessageBox::Ok};
}

// Maps the pressed button to an answer. When no button was pressed, the set that was shown
// decides, so the caller gets the least committing answer that set allows: No for YesNo, Cancel
// for OkCancel and YesNoCancel.
MsgAnswer answerOf(QMessageBox::StandardButton button, MsgButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        break;
    }
    // Closed with the window's close box or Escape where there is no Cancel.
    return buttons == MsgButtons::YesNo ? MsgAnswer::No
        : buttons == MsgButtons::Ok     ? MsgAnswer::Ok
                                        : MsgAnswer::Cancel;
}

} // namespace

// Blocks the caller until the box is closed, then turns the pressed button into an answer.
MsgAnswer msgBox(QWidget *owner, const QString &text, MsgButtons buttons, MsgIcon icon,
                 MsgDefault defaultButton, const QString &title)
{
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("msgBox"));
    box.setWindowTitle(title.isEmpty() ? QString::fromUtf8(bookconfig::bookTitle) : title);
    box.setText(text);
    box.setIcon(qtIcon(icon));
    const auto standard = qtButtons(buttons);
    for (auto b : standard)
        box.addButton(b);
    const auto index = static_cast<size_t>(defaultButton);
    // A position past the end falls back to the first button: Third is index 2, which is Cancel
    // for YesNoCancel, but YesNo has two buttons and so defaults to Yes.
    box.setDefaultButton(standard[index < standard.size() ? index : 0]);
    // Runs a nested event loop, so timers and other queued events are still handled before this
    // returns.
    box.exec();
    return answerOf(box.standardButton(box.clickedButton()), buttons);
}

} // namespace platform
