// SPDX-License-Identifier: MIT
// The page-turn sound: a short, seeded rustle of paper.
#pragma once

#include <QByteArray>
#include <QList>

namespace pagerender {

// The page-turn sound: a short rustle of paper made from band-passed noise
// shaped by a swish and a scatter of small crackles. Seeded, so every build
// makes the same file.
class RustleSound
{
public:
    static constexpr int sampleRate = 22050;
    static constexpr double seconds = 0.35;

    static QList<qint16> samples(quint32 seed = 0x7a9e);
    // A mono 16-bit PCM RIFF/WAVE file.
    static QByteArray wav(const QList<qint16> &samples);
};

} // namespace pagerender
