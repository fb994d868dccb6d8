// SPDX-License-Identifier: MIT
// Waiting in the event loop until something holds, or a time limit.
#pragma once

#include <QEventLoop>
#include <functional>

namespace shell {

// Handles events until `done` is true or `limitMs` have passed, sleeping
// while none come, and returns `done`'s last answer. It waits rather than
// polls: Qt sends what it has queued for the window system when its event
// loop is about to sleep, and a loop that never sleeps holds that back.
bool waitUntil(const std::function<bool()> &done, int limitMs,
               QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace shell
