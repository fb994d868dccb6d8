#pragma once

#include "bookmanifest.h"
#include "movie/clip.h"
#include "movie/moviefile.h"

#include <memory>

namespace book {

class BookMovie;

// The double-page book: frame 1 the closed front cover, 2 to 26 the
// spreads, 27 the closed back cover.
class AllBook : public movie::Clip
{
public:
    static constexpr int frameCount = 27;
    static constexpr int firstSpread = 2;
    static constexpr int lastSpread = frameCount - 1;

    AllBook(BookMovie &root, std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest);

    // Page numbers of the spread on a frame.
    static int rightPageOf(int frame) { return (frame - 1) * 2 - 1; }
    static int leftPageOf(int frame) { return (frame - 1) * 2 - 2; }
    static int frameOfPage(int page) { return page / 2 + 2; }
    // What the page box shows on a frame: 0 on the front cover, else the right page.
    static int pageBoxValueOf(int frame);

    // Turns to the spread on frame t, from wherever the book stands.
    void turnTo(int frame);
    void setRegionLinesVisible(bool visible);
    bool regionLinesVisible() const;

private:
    void placePages();
    void frame1();
    void frame2();
    void frame26();
    void frame27();
    void afterTurn();

    BookMovie &m_root;
    std::shared_ptr<movie::MovieFile> m_file;
    BookManifest m_manifest;
};

} // namespace book
