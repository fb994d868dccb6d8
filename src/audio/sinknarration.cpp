// SPDX-License-Identifier: MIT
// Narration through the audio module's voices, and the factory that tests may replace.
#include "sinknarration.h"

#include <algorithm>

namespace audio {

namespace {

// Built on first use, so it is ready however early a caller sets it; it stays empty until
// setFactory fills it.
NarrationOutput::Factory &factory()
{
    static NarrationOutput::Factory f;
    return f;
}

} // namespace

std::unique_ptr<NarrationOutput> NarrationOutput::create()
{
    // An empty std::function tests false; calling it would throw.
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
    // Cleared on each attempt, so an earlier failure does not outlast a start that works.
    m_silent = false;
    const backends::Api *api = backends::api();
    if (!api || !api->canPlay(wav.format)) {
        m_silent = true;
        return false;
    }
    // The voice takes a byte offset: 500000 µs of 16-bit stereo at 44100 Hz gives 88200. A
    // negative time starts at byte 0.
    auto voice
        = api->startVoice(wav.format, wav.samples,
                          wav.format.bytesForDuration(std::max<qint64>(0, fromUSecs)), 1.0, {});
    // A voice that failed to start is dropped here; m_voice stays empty, so pause and resume do
    // nothing.
    if (!voice->started()) {
        m_silent = true;
        return false;
    }
    m_voice = std::move(voice);
    return true;
}

void SinkNarration::pause()
{
    if (m_voice)
        m_voice->suspend();
}

void SinkNarration::resume()
{
    if (m_voice)
        m_voice->resume();
}

void SinkNarration::stop()
{
    // m_silent is left alone: after a failed start, state() still says "silent".
    m_voice.reset();
}

QString SinkNarration::state() const
{
    if (m_silent)
        return QStringLiteral("silent");
    if (!m_voice)
        return QStringLiteral("stopped");
    switch (m_voice->state()) {
    case backends::PcmVoice::State::Suspended:
        return QStringLiteral("paused");
    case backends::PcmVoice::State::Stopped:
        return QStringLiteral("stopped");
    // Idle counts as playing too.
    case backends::PcmVoice::State::Active:
    case backends::PcmVoice::State::Idle:
        break;
    }
    return QStringLiteral("playing");
}

} // namespace audio
