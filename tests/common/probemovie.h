// SPDX-License-Identifier: MIT
// A stand-in for the book's movie that tells a test what the shell asked of it.
#pragma once

#include "movie/clip.h"
#include "movie/player.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace probe {

// What the probe does when the shell reaches it; any hook may be left empty.
struct Hooks
{
    // A labelled frame was played.
    std::function<void(const QString &label)> label;
    // The shell set a variable; called before the probe keeps the value.
    std::function<void(const QString &name, const movie::Value &value)> set;
    // An answer in place of the probe's own value of a variable, or none.
    std::function<std::optional<movie::Value>(const QString &name)> get;
};

// The root of a probe movie (kind "probe"): 41 frames, labels where the test puts them.
class ProbeRoot : public movie::Clip
{
public:
    // Puts each label on a frame of its own, from `firstFrame` on.
    explicit ProbeRoot(Hooks hooks, const QStringList &labels = {}, int firstFrame = 5)
        : Clip({}, 41)
        , m_hooks(std::move(hooks))
    {
        int frame = firstFrame;
        for (const QString &label : labels)
            placeLabel(label, frame++);
    }

    void placeLabel(const QString &label, int frame)
    {
        setFrameLabel(label, frame);
        setFrameAction(frame, [this, label] {
            if (m_hooks.label)
                m_hooks.label(label);
        });
    }

    movie::Value get(const QString &name) const override
    {
        if (m_hooks.get) {
            if (std::optional<movie::Value> answer = m_hooks.get(name))
                return *answer;
        }
        return Clip::get(name);
    }
    bool set(const QString &name, const movie::Value &value) override
    {
        if (m_hooks.set)
            m_hooks.set(name, value);
        return Clip::set(name, value);
    }

private:
    Hooks m_hooks;
};

// Every probe movie the player opens from now on gets the root `make` builds.
inline void registerProbe(std::function<std::unique_ptr<ProbeRoot>(movie::Player &player)> make)
{
    movie::Player::registerRuntime(
        QStringLiteral("probe"),
        [make = std::move(make)](movie::Player &player, std::shared_ptr<movie::MovieFile>) {
            return make(player);
        });
}

} // namespace probe
