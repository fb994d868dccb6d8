#pragma once

#include "bookmanifest.h"
#include "movie/imageclip.h"

namespace book {

class BookMovie;

// One page of the book, `page0` to `page49`, drawn from its picture. The
// contents page carries the links to the pieces.
class PageClip : public movie::ImageClip
{
public:
    PageClip(std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest, int page,
             BookMovie *root = nullptr);
    int page() const { return m_page; }

    static constexpr int contentsPage = 1;
    static QString nameOf(int page) { return QStringLiteral("page%1").arg(page); }

private:
    int m_page;
};

} // namespace book
