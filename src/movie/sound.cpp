#include "sound.h"

#include <QSoundEffect>
#include <QUrl>

namespace movie {

EffectSoundOutput::EffectSoundOutput() = default;
EffectSoundOutput::~EffectSoundOutput() = default;

void EffectSoundOutput::play(const QString &path, int volume)
{
    const QUrl url = path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path)
                                                       : QUrl::fromLocalFile(path);
    QSoundEffect *effect = nullptr;
    for (auto &e : m_effects) {
        if (e->source() == url && !e->isPlaying()) {
            effect = e.get();
            break;
        }
    }
    if (!effect) {
        if (m_effects.size() >= 4)
            m_effects.erase(m_effects.begin());
        m_effects.push_back(std::make_unique<QSoundEffect>());
        effect = m_effects.back().get();
        effect->setSource(url);
    }
    effect->setVolume(volume / 100.0);
    effect->play();
}

void EffectSoundOutput::setVolume(int volume)
{
    for (auto &e : m_effects)
        e->setVolume(volume / 100.0);
}

} // namespace movie
