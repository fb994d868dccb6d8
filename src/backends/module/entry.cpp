// SPDX-License-Identifier: MIT
// The module's entry point: the table of what it offers, and the connection test.
#include "networkinet.h"
#include "sinkvoice.h"

#include <QNetworkInformation>

namespace backends::module {

namespace {

// Gathers the module's audio, transfer and connection functions in one constant table, whose
// address the single C-linkage export hands out.
bool internetConnected()
{
    static const bool loaded = QNetworkInformation::loadDefaultBackend()
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    // Without a back end that reports reachability the answer is yes, so a missing plugin does not
    // block transfers; an unknown reachability passes below too, since only Disconnected gives
    // false.
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

std::unique_ptr<InetEngine> makeInet(std::function<void(short)> stateChanged)
{
    return std::make_unique<NetworkInet>(std::move(stateChanged));
}

const Api table = {
    apiVersion, canPlay, startVoice, streamCount, makeInet, isLoopback, internetConnected,
};

} // namespace

} // namespace backends::module

extern "C" Q_DECL_EXPORT const backends::Api *ebook_backends_api()
{
    return &backends::module::table;
}
