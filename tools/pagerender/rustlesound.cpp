// SPDX-License-Identifier: MIT
// Makes the page-turn rustle from band-passed noise and crackles, written as a WAV file.
#include "rustlesound.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace pagerender {

QList<qint16> RustleSound::samples(quint32 seed)
{
    const int count = int(seconds * sampleRate);
    QRandomGenerator random(seed);

    // Crackles: quick clicks of the fibres, more of them early in the turn.
    struct Grain
    {
        double at;
        double amplitude;
        double decay;
    };
    QList<Grain> grains;
    for (int i = 0; i < 18; ++i) {
        const double u = random.generateDouble();
        grains.append({seconds * 0.85 * u * u, 0.35 + 0.65 * random.generateDouble(),
                       0.004 + 0.010 * random.generateDouble()});
    }

    QList<double> out(count);
    // Chamberlin state-variable filter, its centre falling as the leaf settles.
    double low = 0;
    double band = 0;
    double previous = 0;
    double highPassed = 0;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        const double noise = random.generateDouble() * 2 - 1;

        const double centre = 4200 - 2400 * (t / seconds);
        const double f = 2 * std::sin(pi * centre / sampleRate);
        const double q = 1.1;
        low += f * band;
        const double high = noise - low - q * band;
        band += f * high;

        // A one-pole high-pass of the raw noise adds the crisp edge of paper.
        highPassed = 0.86 * (highPassed + noise - previous);
        previous = noise;

        const double swish
            = (1 - std::exp(-t / 0.018)) * std::pow(std::max(0.0, 1 - t / seconds), 1.7);
        double crackle = 0;
        for (const Grain &g : grains) {
            if (t >= g.at) {
                const double dt = t - g.at;
                crackle += g.amplitude * (1 - std::exp(-dt / 0.0006)) * std::exp(-dt / g.decay);
            }
        }
        const double envelope = 0.6 * swish + 0.5 * std::min(1.0, crackle);
        out[i] = (band * 0.8 + highPassed * 0.35) * envelope;
    }

    // Normalise, and fade the last few milliseconds so the file ends on silence.
    double peak = 1e-9;
    for (double v : out)
        peak = std::max(peak, std::abs(v));
    const int fade = sampleRate / 200;
    QList<qint16> pcm(count);
    for (int i = 0; i < count; ++i) {
        double v = out[i] / peak * 0.7;
        if (i >= count - fade)
            v *= double(count - 1 - i) / fade;
        pcm[i] = qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    }
    return pcm;
}

QByteArray RustleSound::wav(const QList<qint16> &samples)
{
    const quint32 dataBytes = quint32(samples.size()) * 2;
    QByteArray file;
    file.reserve(44 + int(dataBytes));
    auto u32 = [&file](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        file.append(b, 4);
    };
    auto u16 = [&file](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        file.append(b, 2);
    };
    file.append("RIFF", 4);
    u32(36 + dataBytes);
    file.append("WAVE", 4);
    file.append("fmt ", 4);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(sampleRate);
    u32(sampleRate * 2);
    u16(2);
    u16(16);
    file.append("data", 4);
    u32(dataBytes);
    for (qint16 s : samples)
        u16(quint16(s));
    return file;
}

} // namespace pagerender
