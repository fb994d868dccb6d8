#pragma once

#include "bookmanifest.h"
#include "movie/clip.h"
#include "movie/moviefile.h"

#include <memory>

namespace book {

// The double-page book: frame 1 the closed front cover, 2 to 26 the
// spreads, 27 the closed back cover.
class AllBook : public movie::Clip
{
public:
    static constexpr int frameCount = 27;

    AllBook(std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest);

    // Page numbers of the spread on a frame (0 on the covers' frames).
    static int rightPageOf(int frame) { return (frame - 1) * 2 - 1; }
    static int leftPageOf(int frame) { return (frame - 1) * 2 - 2; }
    static int frameOfPage(int page) { return page / 2 + 2; }

private:
    std::shared_ptr<movie::MovieFile> m_file;
    BookManifest m_manifest;
};

} // namespace book
