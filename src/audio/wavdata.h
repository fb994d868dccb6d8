// SPDX-License-Identifier: MIT
// The samples of a PCM WAV file, every size in its header checked against the bytes.
#pragma once

#include "backends/backends.h"

#include <QByteArray>
#include <optional>

namespace audio {

// The samples of a PCM WAV file, in memory of their own. A sound movie may
// come from the network, so every size in the header is checked against the
// bytes that are really there.
struct WavData
{
    backends::PcmFormat format;
    QByteArray samples;

    // Nothing when the bytes are not 8- or 16-bit PCM WAV with samples.
    static std::optional<WavData> parse(const QByteArray &bytes);
    qint64 durationUSecs() const;
};

} // namespace audio
