// SPDX-License-Identifier: MIT
// What the book asks of its audio devices and of the network, and the module that answers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace backends {

// How a buffer of PCM samples is laid out: interleaved frames of `channels`
// samples each.
struct PcmFormat
{
    enum class Sample { Unknown, UInt8, Int16, Int32, Float };

    int sampleRate = 0;
    int channels = 0;
    Sample sample = Sample::Unknown;

    bool isValid() const { return sampleRate > 0 && channels > 0 && sample != Sample::Unknown; }
    int bytesPerSample() const
    {
        switch (sample) {
        case Sample::UInt8:
            return 1;
        case Sample::Int16:
            return 2;
        case Sample::Int32:
        case Sample::Float:
            return 4;
        case Sample::Unknown:
            break;
        }
        return 0;
    }
    int bytesPerFrame() const { return channels * bytesPerSample(); }
    // Whole frames only, as the audio output counts them.
    qint64 bytesForDuration(qint64 uSecs) const
    {
        return isValid() ? bytesPerFrame() * (uSecs * sampleRate / 1000000) : 0;
    }
    qint64 durationForBytes(qint64 bytes) const
    {
        return isValid() ? bytes / bytesPerFrame() * 1000000 / sampleRate : 0;
    }
};

// One buffer of samples playing through the default audio output. The
// samples are the voice's own, shared with the caller's copy. Letting the
// voice go stops it; the device's stream is torn down later, on the event
// loop, never under the audio back end's feet.
class PcmVoice
{
public:
    enum class State { Active, Suspended, Stopped, Idle };

    virtual ~PcmVoice() = default;
    // False when nothing is heard: no device, or it refused the samples.
    virtual bool started() const = 0;
    virtual QString error() const = 0;
    virtual State state() const = 0;
    // From 0 to 1.
    virtual void setVolume(qreal volume) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

// The internet transfer control's work on the wire: one HTTP request at a
// time, as platform::Inet describes it. State changes are handed to the
// callback given when the engine is made, on the thread that made it, in
// their order, each one after the call that caused it has returned.
class InetEngine
{
public:
    virtual ~InetEngine() = default;
    // Empty once the request is under way; otherwise why it was refused.
    virtual QString execute(const QString &url, const QString &operation) = 0;
    virtual bool stillExecuting() const = 0;
    virtual QString header(const QString &name) const = 0;
    virtual QByteArray chunk(int size) = 0;
    virtual qint64 takeBody(const QString &path) = 0;
    virtual qint64 skipChunk(int size) = 0;
    virtual void cancel() = 0;
    virtual int responseCode() const = 0;
    virtual QString responseInfo() const = 0;
    virtual void setRequestTimeout(int ms) = 0;
};

// What the module offers. Its layout is checked by `version`: a module
// from another build is not used.
struct Api
{
    int version;
    // The default output can take samples of this format.
    bool (*canPlay)(const PcmFormat &format);
    // Starts the samples from byte `from` (cut to a whole frame). `ended`,
    // when given, is called on the event loop once the samples have played
    // out or the device stopped, and never after the voice is let go. Never
    // null: a voice that could not start says so with started().
    std::unique_ptr<PcmVoice> (*startVoice)(const PcmFormat &format, const QByteArray &samples,
                                            qint64 from, qreal volume, std::function<void()> ended);
    // Devices' streams of every voice, let go or not, not yet torn down.
    int (*streamCount)();

    std::unique_ptr<InetEngine> (*makeInet)(std::function<void(short)> stateChanged);
    // An address of this machine (127.0.0.0/8, ::1, or either written inside an IPv6 form).
    bool (*isLoopback)(const QString &host);
    // Whether a network connection exists, as far as the system can tell; yes
    // when it cannot tell.
    bool (*internetConnected)();
};

constexpr int apiVersion = 1;

// The module, loaded on first use; a load begun by preload() is waited for.
// Null when it cannot be loaded (said once in the log): sounds are not heard
// and nothing is downloaded, the book reads on.
const Api *api();
// Begins loading the module on a thread of its own and returns at once, so
// that the first sound or download finds it there. Loading it costs a start
// some milliseconds that the first painted page should not wait for.
void preload();

} // namespace backends

// The module's one entry point.
extern "C" {
using EbookBackendsEntry = const backends::Api *(*)();
}
