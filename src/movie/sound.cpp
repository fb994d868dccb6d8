// SPDX-License-Identifier: MIT
// The movie's sounds: the WAV decoder and the effect output playing a few sounds at once.
#include "sound.h"

#include "backends/backends.h"
#include "logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <type_traits>

namespace movie {

namespace {

constexpr quint16 formatPcm = 1;
constexpr quint16 formatFloat = 3;
constexpr quint16 formatExtensible = 0xfffe;
constexpr int maxVoices = 4;

// Byte by byte, so no wider read of the buffer is ever made.
template<typename T>
T readLe(const QByteArray &bytes, qsizetype at)
{
    std::make_unsigned_t<T> value = 0;
    for (qsizetype i = qsizetype(sizeof(T)) - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return T(value);
}

backends::PcmFormat pcmFormat(const WavSound &sound)
{
    backends::PcmFormat format;
    format.sampleRate = sound.sampleRate;
    format.channels = sound.channels;
    switch (sound.sample) {
    case WavSound::Sample::UInt8:
        format.sample = backends::PcmFormat::Sample::UInt8;
        break;
    case WavSound::Sample::Int16:
        format.sample = backends::PcmFormat::Sample::Int16;
        break;
    case WavSound::Sample::Int32:
        format.sample = backends::PcmFormat::Sample::Int32;
        break;
    case WavSound::Sample::Float:
        format.sample = backends::PcmFormat::Sample::Float;
        break;
    }
    return format;
}

std::vector<EffectSoundOutput *> &outputs()
{
    static std::vector<EffectSoundOutput *> all;
    return all;
}

} // namespace

int WavSound::bytesPerFrame() const
{
    switch (sample) {
    case Sample::UInt8:
        return channels;
    case Sample::Int16:
        return 2 * channels;
    case Sample::Int32:
    case Sample::Float:
        return 4 * channels;
    }
    return 0;
}

qint64 WavSound::durationUs() const
{
    const int frame = bytesPerFrame();
    if (frame <= 0 || sampleRate <= 0)
        return 0;
    return samples.size() / frame * 1000000 / sampleRate;
}

std::optional<WavSound> decodeWav(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;

    quint16 tag = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
    bool haveFormat = false;
    std::optional<QByteArray> data;
    // Chunks in any order; unknown ones (LIST, fact, cue) are passed over,
    // odd sizes are padded to even. A chunk that claims more than the file
    // holds is cut at its end, as a truncated download would be.
    qint64 at = 12;
    while (at + 8 <= bytes.size() && !data) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = readLe<quint32>(bytes, at + 4);
        at += 8;
        const qint64 available = std::min<qint64>(size, bytes.size() - at);
        if (id == "fmt ") {
            if (available < 16)
                return std::nullopt;
            tag = readLe<quint16>(bytes, at);
            channels = readLe<quint16>(bytes, at + 2);
            rate = int(std::min<quint32>(readLe<quint32>(bytes, at + 4), INT_MAX));
            blockAlign = readLe<quint16>(bytes, at + 12);
            bits = readLe<quint16>(bytes, at + 14);
            if (tag == formatExtensible) {
                // The real format is the first two bytes of the sub-format GUID.
                if (available < 26)
                    return std::nullopt;
                tag = readLe<quint16>(bytes, at + 24);
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return std::nullopt;
            data = bytes.mid(at, available);
        }
        at += size + (size & 1);
    }
    if (!data)
        return std::nullopt;

    WavSound sound;
    sound.sampleRate = rate;
    sound.channels = channels;
    if (tag == formatPcm && bits == 8)
        sound.sample = WavSound::Sample::UInt8;
    else if (tag == formatPcm && bits == 16)
        sound.sample = WavSound::Sample::Int16;
    else if (tag == formatPcm && (bits == 24 || bits == 32))
        sound.sample = WavSound::Sample::Int32;
    else if (tag == formatFloat && bits == 32)
        sound.sample = WavSound::Sample::Float;
    else
        return std::nullopt;
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000
        || blockAlign != channels * bits / 8)
        return std::nullopt;

    // Whole frames only: a cut-off last frame would shift every channel.
    const qsizetype frames = data->size() / blockAlign;
    const int inBytes = bits / 8;
    const qsizetype count = frames * channels;
    sound.samples.resize(count * (bits == 24 ? 4 : inBytes));
    const char *in = data->constData();
    char *out = sound.samples.data();
    for (qsizetype i = 0; i < count; ++i) {
        const char *s = in + i * inBytes;
        switch (bits) {
        case 8:
            out[i] = s[0];
            break;
        case 16:
            reinterpret_cast<qint16 *>(out)[i] = qFromLittleEndian<qint16>(s);
            break;
        case 24: {
            const quint32 v = quint32(quint8(s[0])) << 8 | quint32(quint8(s[1])) << 16
                | quint32(quint8(s[2])) << 24;
            reinterpret_cast<qint32 *>(out)[i] = qint32(v);
            break;
        }
        case 32:
            // Float samples are moved as their bit pattern.
            reinterpret_cast<quint32 *>(out)[i] = qFromLittleEndian<quint32>(s);
            break;
        }
    }
    return sound;
}

EffectSoundOutput::EffectSoundOutput()
{
    outputs().push_back(this);
}

EffectSoundOutput::~EffectSoundOutput()
{
    stop();
    auto &all = outputs();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::shared_ptr<const WavSound> EffectSoundOutput::sound(const QString &path)
{
    auto it = m_sounds.constFind(path);
    if (it != m_sounds.constEnd())
        return it.value();
    // Read while the movie file is certainly mapped; the decoded copy is ours.
    std::shared_ptr<const WavSound> decoded;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (auto wav = decodeWav(file.readAll()))
            decoded = std::make_shared<const WavSound>(std::move(*wav));
    }
    if (!decoded)
        qCWarning(lcMovie) << "not a sound this player can play:" << path;
    m_sounds.insert(path, decoded);
    return decoded;
}

void EffectSoundOutput::play(const QString &path, int volume)
{
    const std::shared_ptr<const WavSound> wav = sound(path);
    if (!wav || wav->samples.isEmpty())
        return;
    const backends::Api *api = backends::api();
    if (!api) {
        m_silent = true;
        return;
    }

    if (int(m_voices.size()) >= maxVoices)
        m_voices.erase(m_voices.begin());

    // The voice's end is told on the event loop, and never once it is let
    // go, which this output does before it goes itself.
    const quint64 id = ++m_lastVoice;
    auto voice = api->startVoice(pcmFormat(*wav), wav->samples, 0, volume / 100.0,
                                 [this, id] { finished(id); });
    if (!voice->started()) {
        // No device, or the device refused the format: nothing to hear.
        if (!m_silent)
            qCInfo(lcMovie) << "sounds are not heard:" << path << voice->error();
        m_silent = true;
        return;
    }
    m_voices.push_back({path, id, std::move(voice)});
    m_silent = false;
}

void EffectSoundOutput::finished(quint64 id)
{
    auto it = std::find_if(m_voices.begin(), m_voices.end(),
                           [id](const Voice &v) { return v.id == id; });
    if (it != m_voices.end())
        m_voices.erase(it);
}

void EffectSoundOutput::setVolume(int volume)
{
    for (const Voice &v : m_voices)
        v.voice->setVolume(volume / 100.0);
}

void EffectSoundOutput::stop(const QString &prefix)
{
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        if (it->path.startsWith(prefix))
            it = m_voices.erase(it);
        else
            ++it;
    }
    for (auto it = m_sounds.begin(); it != m_sounds.end();) {
        if (it.key().startsWith(prefix))
            it = m_sounds.erase(it);
        else
            ++it;
    }
}

void EffectSoundOutput::releaseAll()
{
    for (EffectSoundOutput *output : outputs())
        output->stop();
    // Outside the event loop deleteLater() alone would never run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int EffectSoundOutput::sinkCount()
{
    const backends::Api *api = backends::api();
    return api ? api->streamCount() : 0;
}

} // namespace movie
