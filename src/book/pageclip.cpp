// SPDX-License-Identifier: MIT
// One page of the book: its picture, the contents page's links and the strokes drawn on it.
#include "pageclip.h"

#include "bookroot.h"
#include "markerline.h"
#include "markerlines.h"
#include "movie/keycodes.h"
#include "movie/player.h"

#include <QPainter>
#include <cmath>

namespace book {

namespace {

constexpr int linkDepth = -16384;

// A line of the contents page: releasing it turns to the piece.
class ContentsLink : public movie::Clip
{
public:
    ContentsLink(const QString &name, const QRectF &area)
        : Clip(name)
    {
        setHitArea(area);
    }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        if (!isHovered())
            return;
        const QRectF r = bounds();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd9, 0xb2, 0x5f, 55));
        painter.drawRoundedRect(r, 3, 3);
    }

private:
};

} // namespace

PageClip::PageClip(std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest, int page,
                   BookRoot *root)
    : ImageClip(nameOf(page), std::move(file), manifest.pages.value(page), manifest.pageSize)
    , m_page(page)
    , m_root(root)
{
    if (!root || page != contentsPage)
        return;
    // The links lie at timeline depths, below the marker lines (depth 1 on).
    int number = 1;
    for (const ContentsEntry &entry : manifest.contents) {
        auto *link = attachNew<ContentsLink>(linkDepth + number,
                                             QStringLiteral("link%1").arg(number), entry.rect);
        const int target = entry.page;
        link->onRelease = [root, target] {
            root->followContentsLink(target);
        };
        // Under the pointer, the link's pages are made ready for the click.
        link->onRollOver = [root, target] {
            root->expectPage(target);
        };
        link->onRollOut = [root] {
            root->expectPage(std::nullopt);
        };
        ++number;
    }
}

void PageClip::onLoad()
{
    setVariable(QStringLiteral("count"), 0);
    if (!m_root)
        return;
    player()->addPointerListener(this,
                                 {[this] { pointerDown(); }, [this] { pointerMoved(); },
                                  [this] {
                                      pointerUp();
                                  }});
    // A printed page shows no marker lines.
    if (m_root->variable(QStringLiteral("printer")).toBool())
        return;
    for (const MarkerLines::Line &line : m_root->markerLines().savedLinesOf(name()))
        paintLine(line[0], line[1], line[2], line[3]);
}

bool PageClip::takesStrokes() const
{
    if (!m_root || !isShownOnStage())
        return false;
    const Clip *view = m_root->readingView();
    for (const Clip *c = parent(); c; c = c->parent()) {
        if (c == view)
            return true;
    }
    return false;
}

QPointF PageClip::pointerOnPage() const
{
    bool invertible = false;
    const QTransform toPage = stageTransform().inverted(&invertible);
    if (!invertible)
        return {-1, -1};
    const QPointF at = toPage.map(player()->pointerPos());
    // The player measures in twips; rounding there keeps 104 from reading
    // as 104.00000000000001.
    return {std::round(at.x() * 20) / 20, std::round(at.y() * 20) / 20};
}

bool PageClip::contains(const QPointF &at) const
{
    const QSizeF s = size();
    return at.x() >= 0 && at.x() <= s.width() && at.y() >= 0 && at.y() <= s.height();
}

MarkerLine *PageClip::newLine()
{
    const int count = lineCount() + 1;
    setVariable(QStringLiteral("count"), count);
    return attachNew<MarkerLine>(count, QStringLiteral("line%1").arg(count));
}

MarkerLine *PageClip::currentLine() const
{
    return dynamic_cast<MarkerLine *>(child(QStringLiteral("line%1").arg(lineCount())));
}

void PageClip::paintLine(const movie::Value &x1, const movie::Value &y1, const movie::Value &x2,
                         const movie::Value &y2)
{
    const double left = x1.toNumber(), top = y1.toNumber(), right = x2.toNumber();
    // A line whose numbers are unreadable has no place to be drawn.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right))
        return;
    MarkerLine *line = newLine();
    line->setPos(left, top);
    line->storeEnds(x1, y1, x2, y2);
    if (right - left >= 0) {
        line->setWidth(right - left);
    } else {
        line->setPos(right, top);
        line->setWidth(left - right);
    }
}

void PageClip::pointerDown()
{
    if (!m_root->markerLines().isOn() || player()->isKeyDown(movie::keycode::Control)
        || !takesStrokes())
        return;
    const QPointF at = pointerOnPage();
    if (!contains(at))
        return;
    setVariable(QStringLiteral("paint"), true);
    setVariable(QStringLiteral("lastX"), at.x());
    setVariable(QStringLiteral("lastY"), at.y());
    setVariable(QStringLiteral("currentX"), at.x());
    setVariable(QStringLiteral("currentY"), at.y());
    newLine()->setPos(at.x(), at.y());
}

void PageClip::pointerMoved()
{
    if (!variable(QStringLiteral("paint")).toBool())
        return;
    const QPointF at = pointerOnPage();
    MarkerLine *line = currentLine();
    // Outside the page the bar keeps its last extent.
    if (!line || !contains(at))
        return;
    const double lastX = variable(QStringLiteral("lastX")).toNumber();
    const double lastY = variable(QStringLiteral("lastY")).toNumber();
    setVariable(QStringLiteral("currentX"), at.x());
    // Lines are always horizontal.
    setVariable(QStringLiteral("currentY"), lastY);
    if (at.x() < lastX) {
        line->setPos(at.x(), line->y());
        line->setWidth(lastX - at.x());
    } else {
        // Back at or right of the start after going left: the bar starts at
        // the start point again, as the line that is reported does.
        line->setPos(lastX, line->y());
        line->setWidth(at.x() - lastX);
    }
    player()->updateAfterEvent();
}

void PageClip::pointerUp()
{
    if (!variable(QStringLiteral("paint")).toBool())
        return;
    setVariable(QStringLiteral("paint"), false);
    MarkerLine *line = currentLine();
    if (!line)
        return;
    const movie::Value x1 = variable(QStringLiteral("lastX")),
                       y1 = variable(QStringLiteral("lastY")),
                       x2 = variable(QStringLiteral("currentX")),
                       y2 = variable(QStringLiteral("currentY"));
    line->storeEnds(x1, y1, x2, y2);
    m_root->fscommand(QStringLiteral("savePoint"), name() + QLatin1Char(',') + line->endsText());
}

} // namespace book
