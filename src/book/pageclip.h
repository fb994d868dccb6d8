// SPDX-License-Identifier: MIT
// One page of the book drawn from its picture, taking marker-line strokes; contents links.
#pragma once

#include "bookmanifest.h"
#include "markerline.h"
#include "movie/imageclip.h"

namespace book {

class BookRoot;
class MarkerLine;

// One page of the book, `page0` to `page49`, drawn from its picture. The
// contents page carries the links to the pieces.
class PageClip
    : public movie::ImageClip
    , public LinedPage
{
public:
    PageClip(std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest, int page,
             BookRoot *root = nullptr);
    int page() const { return m_page; }
    BookRoot *root() const override { return m_root; }

    static constexpr int contentsPage = 1;
    static QString nameOf(int page) { return QStringLiteral("page%1").arg(page); }

    // Marker lines. A page takes strokes while it belongs to the view on
    // show: the spread in double-page mode, the single view in single-page
    // mode.
    bool takesStrokes() const override;
    // The pointer in this page's coordinates, to the player's twentieth of
    // a pixel.
    QPointF pointerOnPage() const override;
    // Draws one saved line.
    void paintLine(const movie::Value &x1, const movie::Value &y1, const movie::Value &x2,
                   const movie::Value &y2);
    int lineCount() const { return variable(QStringLiteral("count")).toInt(); }

protected:
    void onLoad() override;

private:
    MarkerLine *newLine();
    MarkerLine *currentLine() const;
    bool contains(const QPointF &at) const;
    void pointerDown();
    void pointerMoved();
    void pointerUp();

    int m_page;
    BookRoot *m_root;
};

} // namespace book
