// SPDX-License-Identifier: MIT
// The classic modal message box: text, buttons, icon, default button and title.
#pragma once

#include <QString>

class QWidget;

namespace platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgDefault { First, Second, Third };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// The classic modal message box: text, buttons, icon, default button and a
// title that defaults to the book title. It is a real QMessageBox named
// "msgBox", so a test can find it as the active modal widget and answer it.
MsgAnswer msgBox(QWidget *owner, const QString &text, MsgButtons buttons = MsgButtons::Ok,
                 MsgIcon icon = MsgIcon::None, MsgDefault defaultButton = MsgDefault::First,
                 const QString &title = {});

} // namespace platform
