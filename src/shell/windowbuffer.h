// SPDX-License-Identifier: MIT
// The main window's pixel buffer, made while the window manager is still placing the window.
#pragma once

class QWidget;

namespace shell {

// Makes the window's buffer at its present size and pages its memory in on a worker
// thread, so that the first paint writes into memory that is there already. Nothing
// is drawn into the buffer; a window that later gets another size just makes a new one.
void prepareWindowBuffer(QWidget *window);

} // namespace shell
