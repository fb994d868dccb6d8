// SPDX-License-Identifier: MIT
// Narration played through a voice of the audio module, from samples the voice shares.
#pragma once

#include "narrationoutput.h"

namespace audio {

// Plays narration through a voice of the audio module, which shares the
// samples, so nothing it reads can be unmapped or freed under it.
class SinkNarration : public NarrationOutput
{
public:
    SinkNarration() = default;
    ~SinkNarration() override;

    bool start(const WavData &wav, qint64 fromUSecs) override;
    void pause() override;
    void resume() override;
    void stop() override;
    QString state() const override;

private:
    std::unique_ptr<backends::PcmVoice> m_voice;
    bool m_silent = false;
};

} // namespace audio
