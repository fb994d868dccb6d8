// SPDX-License-Identifier: MIT
// Where the reader is, kept for the next start, and the turn back to it; turns asked by the shell.
#pragma once

#include "movie/clip.h"

#include <QString>
#include <optional>

namespace book {

class BookRoot;

// Where the reader is: an open spread (by the page box number it shows) or a single page with
// its zoom step. Crosses the bridge as text: "double 13", "single 12 2".
struct Place
{
    bool single = false;
    int page = 1;
    int zoom = 0;

    QString toText() const;
    // Nothing for text that names no page of this book.
    static std::optional<Place> fromText(const QString &text, int pageCount);
    bool operator==(const Place &) const = default;
};

// Keeps the root variable `readingPlace` at the place the reader last had open, and, once per
// start, turns the book to the place the shell put into `resumePlace` as soon as the front
// cover has finished opening. The cover still opens as always; the turn that follows is the
// one a jump of that distance plays.
//
// It also turns an open book to the page the shell puts into `turnToPage` (a manager's row),
// as a contents link does, once the turn under way has ended; a closed book ignores it.
class ReadingPlace : public movie::Clip
{
public:
    explicit ReadingPlace(BookRoot &root);

private:
    void tick();
    void follow();
    void resume(const Place &place);
    void turnToRequestedPage();

    BookRoot &m_root;
    bool m_coverOpening = false;
    bool m_used = false;
    int m_zoomWanted = 0;
};

} // namespace book
