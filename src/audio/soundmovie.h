// SPDX-License-Identifier: MIT
// The guided-reading sound movie: a narration with a small panel and its timed commands.
#pragma once

#include "narrationoutput.h"
#include "wavdata.h"

#include "movie/clip.h"
#include "movie/moviefile.h"

#include <memory>
#include <vector>

namespace movie {
class Player;
}

namespace audio {

// The guided-reading sound movie of a chapter: a narration with a small
// panel (title, play/pause, elapsed time, presenter switch). Its manifest
// names the moments at which it sends its commands; the narration's own
// timeline, stepped by the movie's clock, decides when they are due.
//
// The shell relies on the root variable "playSound" and the root frame
// label "showPlayer": with "playSound" at "true", "showPlayer" starts the
// narration from its beginning.
class SoundMovie : public movie::Clip
{
public:
    struct Cue
    {
        int frame; // of the narration timeline, from 1
        QString command;
        QString args;
    };

    ~SoundMovie() override;
    // Nullptr when the manifest or the narration is not usable.
    static std::unique_ptr<SoundMovie> create(movie::Player &player,
                                              std::shared_ptr<movie::MovieFile> file);
    static void registerRuntime();

    QString title() const { return m_title; }
    bool isNarrating() const;
    int elapsedSeconds() const;
    int durationSeconds() const;
    // "00:05 / 01:12"
    QString timeText() const;
    const std::vector<Cue> &cues() const { return m_cues; }
    NarrationOutput &output() { return *m_output; }

    // The panel's buttons.
    void togglePlay();
    void togglePresenter();
    // The window is going: silence at once, send nothing more.
    void halt();

    QRectF bounds() const override;

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    SoundMovie(movie::Player &player, std::shared_ptr<movie::MovieFile> file, WavData wav);
    void showPlayer();
    void startFromTop();
    void fireDueCues();
    void finish();
    void send(const QString &command, const QString &args);

    movie::Player &m_player;
    std::shared_ptr<movie::MovieFile> m_file;
    WavData m_wav;
    std::unique_ptr<NarrationOutput> m_output;
    movie::Clip *m_timeline = nullptr;
    std::vector<Cue> m_cues;
    size_t m_nextCue = 0;
    QString m_title;
    double m_rate = 8;
    bool m_halted = false;
};

} // namespace audio
