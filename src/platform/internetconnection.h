// SPDX-License-Identifier: MIT
// Whether a network connection exists, as far as the system can tell.
#pragma once

namespace platform {

// Whether a network connection exists, as far as the system can tell. Where
// no reachability backend loads the answer is yes, so a download is at least
// tried.
bool InternetGetConnectedState();

} // namespace platform
