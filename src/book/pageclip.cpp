#include "pageclip.h"

namespace book {

PageClip::PageClip(std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest, int page)
    : ImageClip(nameOf(page), std::move(file), manifest.pages.value(page), manifest.pageSize)
    , m_page(page)
{}

} // namespace book
