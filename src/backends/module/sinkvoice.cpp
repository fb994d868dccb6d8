// SPDX-License-Identifier: MIT
// Voices on Qt audio sinks, each playing from a buffer the sink owns.
#include "sinkvoice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QPointer>
#include <algorithm>
#include <atomic>

namespace backends::module {

namespace {

// Plays PCM samples held in memory through the default audio output. startVoice() builds a
// SinkVoice, which translates the format for Qt, opens a read-only buffer on the samples, moves it
// to the starting frame and lets the sink pull from there. The voice holds its sink only weakly,
// and the sink lives on after the voice until the event loop deletes it; liveSinks therefore
// counts sinks that still exist, not voices still held.
std::atomic<int> liveSinks = 0;

QAudioFormat qtFormat(const PcmFormat &format)
{
    QAudioFormat qt;
    qt.setSampleRate(format.sampleRate);
    qt.setChannelCount(format.channels);
    switch (format.sample) {
    case PcmFormat::Sample::UInt8:
        qt.setSampleFormat(QAudioFormat::UInt8);
        break;
    case PcmFormat::Sample::Int16:
        qt.setSampleFormat(QAudioFormat::Int16);
        break;
    case PcmFormat::Sample::Int32:
        qt.setSampleFormat(QAudioFormat::Int32);
        break;
    case PcmFormat::Sample::Float:
        qt.setSampleFormat(QAudioFormat::Float);
        break;
    // The sample format stays unset, which makes the resulting QAudioFormat invalid.
    case PcmFormat::Sample::Unknown:
        break;
    }
    return qt;
}

// The sink has no parent and its buffer is its child sharing the samples:
// both go together, only ever by deleteLater(), never inside a destructor
// while the back end may still call into the sink.
class SinkVoice final : public PcmVoice
{
public:
    SinkVoice(const PcmFormat &format, const QByteArray &samples, qint64 from, qreal volume,
              std::function<void()> ended)
        : m_sink(new QAudioSink(QMediaDevices::defaultAudioOutput(), qtFormat(format)))
    {
        ++liveSinks;
        // Tied to the sink's end rather than the voice's, and without touching the voice: by then
        // the voice is usually gone.
        QObject::connect(m_sink, &QObject::destroyed, [] { --liveSinks; });
        auto *buffer = new QBuffer(m_sink);
        buffer->setData(samples);
        buffer->open(QIODevice::ReadOnly);
        // At least 1, because the next line divides by it and an unknown format may have frames of
        // no bytes.
        const qint64 frame = std::max(1, format.bytesPerFrame());
        // Rounded down to a whole frame so that channels and sample bytes stay aligned: with
        // 4-byte frames, 10 becomes 8. A negative start plays from 0, one past the end leaves
        // nothing to play.
        buffer->seek(std::clamp<qint64>(from - from % frame, 0, samples.size()));
        m_sink->setVolume(volume);
        if (ended) {
            // Queued, so it may come after the voice is gone: the flag says so.
            QObject::connect(
                m_sink, &QAudioSink::stateChanged, m_sink,
                [alive = m_alive, ended = std::move(ended)](QAudio::State state) {
                    // Idle is what a sink reports once the buffer has run out. Nothing here limits
                    // the callback to one call, so the receiver must bear a second.
                    if (*alive && (state == QAudio::IdleState || state == QAudio::StoppedState))
                        ended();
                },
                Qt::QueuedConnection);
        }
        m_sink->start(buffer);
    }

    ~SinkVoice() override
    {
        *m_alive = false;
        if (QAudioSink *sink = m_sink.data()) {
            // Disconnected first: stop() reports its state change at once.
            QObject::disconnect(sink, &QAudioSink::stateChanged, nullptr, nullptr);
            sink->stop();
            sink->deleteLater();
        }
    }

    bool started() const override
    {
        // An idle sink counts as started, so a very short sound that has already run out is no
        // failure.
        return m_sink && m_sink->error() == QAudio::NoError
            && m_sink->state() != QAudio::StoppedState;
    }

    QString error() const override
    {
        if (!m_sink)
            return QStringLiteral("no stream");
        switch (m_sink->error()) {
        case QAudio::NoError:
            // An empty text means no fault; a sink that stopped without an error is still
            // reported.
            return m_sink->state() == QAudio::StoppedState ? QStringLiteral("stopped") : QString();
        case QAudio::OpenError:
            return QStringLiteral("the device cannot be opened");
        case QAudio::IOError:
            return QStringLiteral("the device cannot be written");
        case QAudio::UnderrunError:
            return QStringLiteral("underrun");
        case QAudio::FatalError:
            return QStringLiteral("the device is not usable");
        }
        return QStringLiteral("unknown");
    }

    State state() const override
    {
        if (!m_sink)
            return State::Stopped;
        switch (m_sink->state()) {
        case QAudio::ActiveState:
            return State::Active;
        case QAudio::SuspendedState:
            return State::Suspended;
        case QAudio::IdleState:
            return State::Idle;
        case QAudio::StoppedState:
            break;
        }
        return State::Stopped;
    }

    void setVolume(qreal volume) override
    {
        if (m_sink)
            m_sink->setVolume(volume);
    }
    void suspend() override
    {
        if (m_sink)
            m_sink->suspend();
    }
    void resume() override
    {
        if (m_sink)
            m_sink->resume();
    }

private:
    QPointer<QAudioSink> m_sink;
    // Shared with the state-change lambda, whose own reference keeps the flag readable after the
    // voice is destroyed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

bool canPlay(const PcmFormat &format)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    return !device.isNull() && device.isFormatSupported(qtFormat(format));
}

std::unique_ptr<PcmVoice> startVoice(const PcmFormat &format, const QByteArray &samples,
                                     qint64 from, qreal volume, std::function<void()> ended)
{
    return std::make_unique<SinkVoice>(format, samples, from, volume, std::move(ended));
}

int streamCount()
{
    return liveSinks;
}

} // namespace backends::module
