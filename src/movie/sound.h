#pragma once

#include <QString>
#include <memory>
#include <vector>

class QSoundEffect;

namespace movie {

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
};

// Plays through Qt Multimedia, a few effects at once.
class EffectSoundOutput : public SoundOutput
{
public:
    EffectSoundOutput();
    ~EffectSoundOutput() override;
    void play(const QString &path, int volume) override;
    void setVolume(int volume) override;

private:
    std::vector<std::unique_ptr<QSoundEffect>> m_effects;
};

} // namespace movie
