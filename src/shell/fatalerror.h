// SPDX-License-Identifier: MIT
// The one top-level handler for a failure nothing traps: a message box, then the program ends.
#pragma once

#include <QString>

class QWidget;

namespace shell {

// The one top-level handler for a step that fails where nothing traps it:
// the reader sees the error in a message box and the program ends.
void fatalError(QWidget *owner, const QString &what);
// True once fatalError has asked the program to end.
bool hasFailed();

} // namespace shell
