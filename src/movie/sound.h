// SPDX-License-Identifier: MIT
// The movie's sounds: WAV decoding, the output they go to and the default audio output.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace backends {
class PcmVoice;
}

namespace movie {

// The samples of a WAV file, converted to the machine's byte order, with
// what an audio sink needs to know about them.
struct WavSound
{
    enum class Sample { UInt8, Int16, Int32, Float };
    int sampleRate = 0;
    int channels = 0;
    Sample sample = Sample::Int16;
    QByteArray samples;

    int bytesPerFrame() const;
    qint64 durationUs() const;
};

// Reads a RIFF/WAVE file of integer PCM (8, 16, 24 or 32 bits; 24 bits
// come out as 32) or 32-bit float samples. Anything else, or a file whose
// header does not add up, gives nothing.
std::optional<WavSound> decodeWav(const QByteArray &bytes);

// Where the movie's sounds go. The player owns one; tests put in a silent
// one that only records what was played.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    // Plays a sound file (a resource path) at a volume from 0 to 100.
    virtual void play(const QString &path, int volume) = 0;
    // The global volume changed: sounds still playing follow it.
    virtual void setVolume(int volume) = 0;
    // Stops the sounds whose path starts with `prefix` (all of them when it
    // is empty). The player calls it before it lets a movie file go.
    virtual void stop(const QString &prefix = {}) { Q_UNUSED(prefix) }
};

// Plays through the default audio output, a few sounds at once. Each sound
// is read out of the movie file once and decoded into memory of its own, and
// every sink plays from a buffer it owns, so nothing ever reads the movie
// file behind the player's back, on this thread or any other.
class EffectSoundOutput : public SoundOutput
{
public:
    EffectSoundOutput();
    ~EffectSoundOutput() override;
    void play(const QString &path, int volume) override;
    void setVolume(int volume) override;
    void stop(const QString &prefix = {}) override;

    // Sounds started and not yet let go.
    int voiceCount() const { return int(m_voices.size()); }
    // The last sound could not start: no device, or it refused the sound.
    bool silent() const { return m_silent; }

    // Stops every sound of every output and deletes their streams, for the
    // end of the program, after the event loop: the audio back end is torn
    // down with the application and must find no stream of ours left by then.
    // Runs every deferred delete of the thread.
    static void releaseAll();
    // Devices' streams still there, stopped or not.
    static int sinkCount();

private:
    struct Voice
    {
        QString path;
        quint64 id;
        std::unique_ptr<backends::PcmVoice> voice;
    };
    std::shared_ptr<const WavSound> sound(const QString &path);
    void finished(quint64 id);

    std::vector<Voice> m_voices;
    QHash<QString, std::shared_ptr<const WavSound>> m_sounds;
    quint64 m_lastVoice = 0;
    bool m_silent = false;
};

} // namespace movie
