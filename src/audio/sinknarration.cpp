// SPDX-License-Identifier: MIT
// Narration through a Qt audio sink, and the factory that tests may replace.
#include "sinknarration.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace audio {

namespace {

NarrationOutput::Factory &factory()
{
    static NarrationOutput::Factory f;
    return f;
}

} // namespace

std::unique_ptr<NarrationOutput> NarrationOutput::create()
{
    if (factory())
        return factory()();
    return std::make_unique<SinkNarration>();
}

void NarrationOutput::setFactory(Factory f)
{
    factory() = std::move(f);
}

SinkNarration::~SinkNarration()
{
    stop();
}

bool SinkNarration::start(const WavData &wav, qint64 fromUSecs)
{
    stop();
    m_silent = false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(wav.format)) {
        m_silent = true;
        return false;
    }
    auto *sink = new QAudioSink(device, wav.format);
    // The buffer is the sink's child and shares the samples: both go
    // together, and only when the sink is deleted.
    auto *buffer = new QBuffer(sink);
    buffer->setData(wav.samples);
    buffer->open(QIODevice::ReadOnly);
    const qint64 from = wav.format.bytesForDuration(std::max<qint64>(0, fromUSecs));
    buffer->seek(std::min<qint64>(from - from % std::max(1, wav.format.bytesPerFrame()),
                                  wav.samples.size()));
    sink->start(buffer);
    if (sink->error() != QAudio::NoError) {
        sink->stop();
        sink->deleteLater();
        m_silent = true;
        return false;
    }
    m_sink = sink;
    return true;
}

void SinkNarration::pause()
{
    if (m_sink)
        m_sink->suspend();
}

void SinkNarration::resume()
{
    if (m_sink)
        m_sink->resume();
}

void SinkNarration::stop()
{
    if (QAudioSink *sink = m_sink.data()) {
        m_sink = nullptr;
        sink->stop();
        sink->deleteLater();
    }
}

QString SinkNarration::state() const
{
    if (m_silent)
        return QStringLiteral("silent");
    if (!m_sink)
        return QStringLiteral("stopped");
    switch (m_sink->state()) {
    case QAudio::SuspendedState:
        return QStringLiteral("paused");
    case QAudio::StoppedState:
        return QStringLiteral("stopped");
    default:
        return QStringLiteral("playing");
    }
}

} // namespace audio
