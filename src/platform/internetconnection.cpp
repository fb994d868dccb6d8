// SPDX-License-Identifier: MIT
// The network connection test, through Qt's reachability backend where one loads.
#include "internetconnection.h"

#include <QNetworkInformation>

namespace platform {

bool InternetGetConnectedState()
{
    static const bool loaded = QNetworkInformation::loadDefaultBackend()
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace platform
