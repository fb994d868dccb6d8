// SPDX-License-Identifier: MIT
// Narration played through a Qt audio sink from a buffer the sink owns.
#pragma once

#include "narrationoutput.h"

#include <QPointer>

class QAudioSink;

namespace audio {

// Plays narration through a Qt audio sink from a buffer that the sink
// itself owns, so nothing it reads can be unmapped or freed under it. A
// sink is only ever stopped and handed to deleteLater(), never deleted
// while the audio backend may still call into it.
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
    QPointer<QAudioSink> m_sink;
    bool m_silent = false;
};

} // namespace audio
