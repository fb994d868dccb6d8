// SPDX-License-Identifier: MIT
// The network connection test, answered by the network module.
#include "internetconnection.h"

#include "backends/backends.h"

namespace platform {

bool InternetGetConnectedState()
{
    const backends::Api *api = backends::api();
    return !api || api->internetConnected();
}

} // namespace platform
