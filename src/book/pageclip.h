#pragma once

#include "bookmanifest.h"
#include "movie/imageclip.h"

namespace book {

// One page of the book, `page0` to `page49`, drawn from its picture.
class PageClip : public movie::ImageClip
{
public:
    PageClip(std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest, int page);
    int page() const { return m_page; }

    static QString nameOf(int page) { return QStringLiteral("page%1").arg(page); }

private:
    int m_page;
};

} // namespace book
