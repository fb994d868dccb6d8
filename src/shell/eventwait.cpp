// SPDX-License-Identifier: MIT
// Waiting in the event loop until something holds, woken by events or by the time limit.
#include "eventwait.h"

#include <QCoreApplication>
#include <QTimer>

namespace shell {

bool waitUntil(const std::function<bool()> &done, int limitMs, QEventLoop::ProcessEventsFlags flags)
{
    // The timer is only there to wake the wait at the limit.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(limitMs);
    bool held = done();
    while (!held && limit.isActive()) {
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
        held = done();
    }
    return held;
}

} // namespace shell
