// SPDX-License-Identifier: MIT
// The single-page view: one page, larger, with its label, page buttons and region lines.
#pragma once

#include "bookmanifest.h"
#include "movie/clip.h"
#include "movie/moviefile.h"

#include <memory>

namespace movie {
class TextClip;
}

namespace book {

class BookRoot;

// The single view `single` (symbol `banner`): one page, larger, with its
// label and region lines; placed by root frame 2.
class SingleView : public movie::Clip
{
public:
    // Half the size of the page buttons on the view's edges.
    static constexpr qreal pageButtonRadius = 14;

    SingleView(BookRoot &root, std::shared_ptr<movie::MovieFile> file,
               const BookManifest &manifest);

    // Shows page p: the page box and the selected page follow.
    void showPage(int page);
    // The view's previous and next buttons (and the arrow keys).
    void previous();
    void next();
    // Pages straight to p, as the page buttons would.
    void goToPage(int page);
    int shownPage() const { return m_shown; }
    QString lastPage() const { return variable(QStringLiteral("lastPage")).toText(); }
    movie::TextClip *pageNumber() const { return m_label; }
    QRectF bounds() const override;

protected:
    void onLoad() override;
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    void attachPage(int page);
    void updateLabel();
    void afterPaging();

    BookRoot &m_root;
    std::shared_ptr<movie::MovieFile> m_file;
    BookManifest m_manifest;
    movie::Clip *m_holder = nullptr;
    movie::TextClip *m_label = nullptr;
    int m_shown = -1;
};

} // namespace book
