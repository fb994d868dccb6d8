// SPDX-License-Identifier: MIT
// Voices on Qt audio sinks: samples played through the default output.
#pragma once

#include "backends/backends.h"

namespace backends::module {

bool canPlay(const PcmFormat &format);
std::unique_ptr<PcmVoice> startVoice(const PcmFormat &format, const QByteArray &samples,
                                     qint64 from, qreal volume, std::function<void()> ended);
int streamCount();

} // namespace backends::module
