// SPDX-License-Identifier: MIT
// The PCM WAV reader: the RIFF chunks walked, checked and the samples copied out.
#include "wavdata.h"

#include <QtEndian>

namespace audio {

namespace {

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

} // namespace

std::optional<WavData> WavData::parse(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    const char *data = bytes.constData();
    const qint64 size = bytes.size();
    qint64 at = 12;
    bool haveFormat = false;
    quint16 channels = 0, bits = 0;
    quint32 rate = 0;
    while (at + 8 <= size) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 length = le32(data + at + 4);
        const qint64 body = at + 8;
        if (id == "fmt ") {
            if (length < 16 || body + 16 > size)
                return std::nullopt;
            if (le16(data + body) != 1) // PCM only
                return std::nullopt;
            channels = le16(data + body + 2);
            rate = le32(data + body + 4);
            bits = le16(data + body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || channels < 1 || channels > 2 || rate < 8000 || rate > 96000
                || (bits != 8 && bits != 16))
                return std::nullopt;
            // A writer that streamed the file may leave the length open: the
            // samples then run to the end of what is there.
            const qint64 end = std::min(size, body + length);
            const int frame = channels * bits / 8;
            const qint64 usable = (end - body) / frame * frame;
            if (usable <= 0)
                return std::nullopt;
            WavData wav;
            wav.format.channels = channels;
            wav.format.sampleRate = int(rate);
            wav.format.sample = bits == 8 ? backends::PcmFormat::Sample::UInt8
                                          : backends::PcmFormat::Sample::Int16;
            wav.samples = bytes.mid(body, usable);
            return wav;
        }
        // Chunks are padded to an even length.
        at = body + length + (length & 1);
    }
    return std::nullopt;
}

qint64 WavData::durationUSecs() const
{
    return format.durationForBytes(samples.size());
}

} // namespace audio
