#pragma once

#include "bookmanifest.h"
#include "movie/clip.h"
#include "movie/moviefile.h"

#include <memory>

namespace movie {
class Player;
}

namespace book {

class AllBook;

// The book movie's root timeline: frame 1 double-page mode, frame 2
// single-page mode, and one labelled frame per operation the shell calls.
class BookMovie : public movie::Clip
{
public:
    static constexpr int frameCount = 41;
    static constexpr int soundOnVolume = 80;

    BookMovie(movie::Player &player, std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest);
    ~BookMovie() override;

    const BookManifest &manifest() const { return m_manifest; }
    AllBook *allBook() const;

    // Sends a command to the host.
    void fscommand(const QString &command, const QString &args = {});

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    void defineLabel(const QString &label, Action action);
    void defineLabels();
    void frame1();
    void initialize();
    void mute();
    void soundOn();

    movie::Player &m_player;
    std::shared_ptr<movie::MovieFile> m_file;
    BookManifest m_manifest;
    bool m_initialized = false;
};

// Makes the player build book movies from files of kind "book".
void registerBookRuntime();

} // namespace book
