// SPDX-License-Identifier: MIT
// The page composer: lines, figures moved on when they do not fit, headings kept with their text.
#include "pagecomposer.h"

#include "bookfonts.h"
#include "bookstyle.h"

#include <cmath>

namespace pagerender {

namespace {

// Slack for rounding errors in the sums of line pitches: a line that ends exactly on frameBottom
// still fits. In snapToGrid it counts in grid steps, elsewhere in page units.
constexpr qreal eps = 0.01;
constexpr qreal captionGap = 4;
// Fixed, so a caption has room for one line only; addFigure reports any that is too wide for that.
constexpr qreal captionHeight = 12;
// Left clear above and below a figure, except at the head of a page, where placeFigure uses a
// smaller gap above.
constexpr qreal figureSpace = 0.35 * style::linePitch;

// Rounds y down the page to the next grid line, so text after a figure or title returns to the
// common grid. A y that is 2.005 steps below frameTop stays on step 2, while 2.02 goes on to step
// 3.
qreal snapToGrid(qreal y)
{
    const qreal steps = std::ceil((y - style::frameTop) / style::linePitch - eps);
    return style::frameTop + steps * style::linePitch;
}

// Places blocks on an open-ended run of pages; the caller checks the count.
class Flow
{
public:
    // Keeps a reference to `piece`, which must outlive the Flow. A page exists from here on, so
    // m_pages.back() can be used by the other methods.
    Flow(const Piece &piece, const QString &bookTitle)
        : m_piece(piece)
        , m_bookTitle(bookTitle)
    {
        startPage();
        m_pages.back().opening = true;
        m_pages.back().runningHead.clear();
        // The text starts below the title block, so the opening page does not count as empty: a
        // page break right after the title moves on, and a figure too tall for the remaining space
        // goes to the next page instead of being reported.
        m_y = snapToGrid(style::frameTop + style::titleBlockHeight);
    }

    // The room is tested line by line, so a paragraph may split over pages after any of its lines.
    void addParagraph(const QString &text)
    {
        const qreal width = style::textFrame(pageIndex()).width();
        const LineBreaker breaker(BookFonts::serif(style::bodySize), width);
        for (const TextLine &line : breaker.breakParagraph(text, style::paragraphIndent)) {
            if (m_y + style::linePitch > style::frameBottom + eps)
                nextPage();
            place(PlacedLine::Role::Body, style::bodySize, m_y, line);
            m_y += style::linePitch;
        }
    }

    // The four slots tested are one for a single-line heading, one for the space around it and two
    // for text. The heading sits 0.45 of a pitch below m_y, and the extra pitch added at the end
    // keeps the text after it on the grid.
    void addHeading(const QString &text)
    {
        // The heading and at least two lines of what follows share a page.
        if (m_y + 4 * style::linePitch > style::frameBottom + eps)
            nextPage();
        // The heading's star ornament takes the first few units of the line.
        const qreal width = style::textFrame(pageIndex()).width() - style::headingIndent;
        const LineBreaker breaker(BookFonts::serif(style::headingSize, true), width);
        const QList<TextLine> lines = breaker.breakParagraph(text, 0, false);
        const qreal top = m_y + 0.45 * style::linePitch;
        for (const TextLine &line : lines) {
            place(PlacedLine::Role::Heading, style::headingSize, top, line);
            m_y += style::linePitch;
        }
        m_y += style::linePitch;
    }

    void addFigure(const Block &figure)
    {
        // The check runs before the figure is placed or queued. It does not stop the flow;
        // flowPiece reports the problem after the layout is done.
        const qreal captionWidth = BookFonts::metrics(BookFonts::sans(style::captionSize))
                                       .horizontalAdvance(figure.text);
        if (captionWidth > style::textFrame(pageIndex()).width())
            m_problem
                = QStringLiteral("line %1: the caption is wider than the page").arg(figure.line);
        // While other figures wait, a new one joins the queue even if it would fit here; otherwise
        // it would overtake them and break the order of the source.
        if (!m_pending.isEmpty() || !placeFigure(figure))
            m_pending.append(figure);
    }

    // On an empty page this does nothing, so two page breaks in a row leave no blank page.
    void newPage()
    {
        if (!pageIsEmpty())
            nextPage();
    }

    // Call once, after the last block: it places the waiting figures, adds the end mark and closes
    // the last page.
    void finish()
    {
        // This ends because nextPage places at least one waiting figure: on an empty page
        // placeFigure accepts even one that is too tall.
        while (!m_pending.isEmpty())
            nextPage();
        // The end mark needs a whole free line. On a full page it is left out rather than given a
        // page of its own.
        if (m_y + style::linePitch <= style::frameBottom + eps) {
            PageSpec &page = m_pages.back();
            page.hasEndMark = true;
            page.endMark
                = QPointF(style::textFrame(page.index).center().x(), m_y + style::linePitch / 2);
            m_y += style::linePitch;
        }
        close();
    }

    QList<PageSpec> pages() const { return m_pages; }
    bool figureTooTall() const { return m_figureTooTall; }
    QString problem() const { return m_problem; }

private:
    int pageIndex() const { return m_pages.back().index; }
    bool pageIsEmpty() const { return m_y <= style::frameTop + eps; }

    // The full height a figure takes, with space above and below. With a caption, a height of 100
    // gives 100 + 4 + 12 = 116 plus twice figureSpace.
    static qreal figureExtent(const Block &figure)
    {
        qreal extent = figureSpace + figure.height + figureSpace;
        if (!figure.text.isEmpty())
            extent += captionGap + captionHeight;
        return extent;
    }

    // Returns false, with nothing changed, when the figure should wait for the next page.
    bool placeFigure(const Block &figure)
    {
        // At the head of a page 4 units replace the usual space above, so the next line takes one
        // figureSpace off the extent and puts this gap in.
        const qreal before = pageIsEmpty() ? 4 : figureSpace;
        const qreal extent = figureExtent(figure) - figureSpace + before;
        if (m_y + extent > style::frameBottom + eps) {
            if (pageIsEmpty())
                m_figureTooTall = true; // never fits: placed anyway, and reported
            else
                return false;
        }
        const QRectF frame = style::textFrame(pageIndex());
        PlacedFigure placed;
        placed.name = figure.figure;
        placed.caption = figure.text;
        placed.rect = QRectF(frame.left(), m_y + before, frame.width(), figure.height);
        qreal bottom = placed.rect.bottom();
        if (!figure.text.isEmpty()) {
            placed.captionRect
                = QRectF(frame.left(), bottom + captionGap, frame.width(), captionHeight);
            bottom = placed.captionRect.bottom();
        }
        m_pages.back().figures.append(placed);
        m_y = snapToGrid(bottom + figureSpace);
        return true;
    }

    // The baseline starts at the left edge of the frame for headings too; the painter adds the
    // heading indent when it draws.
    void place(PlacedLine::Role role, qreal size, qreal top, const TextLine &line)
    {
        const QRectF frame = style::textFrame(pageIndex());
        PlacedLine placed;
        placed.role = role;
        placed.baseline
            = QPointF(frame.left(), top + PageComposer::baselineOffset(size, style::linePitch));
        placed.line = line;
        m_pages.back().lines.append(placed);
    }

    void startPage()
    {
        PageSpec page;
        page.kind = PageSpec::Kind::Text;
        // The size is read before the page is appended, so the first page gets firstPage itself
        // and the third firstPage + 2.
        page.index = m_piece.firstPage + int(m_pages.size());
        page.pieceNumber = m_piece.number;
        page.pieceTitle = m_piece.title;
        // Even pages carry the book title and odd ones the piece title; composePiece follows the
        // same rule for the pages it fills up.
        page.runningHead = page.index % 2 == 0 ? m_bookTitle : m_piece.title;
        m_pages.append(page);
        m_y = style::frameTop;
    }

    // Must run after the last change to m_y on a page, since startPage resets m_y and the height
    // used would be lost.
    void close()
    {
        m_pages.back().used = (m_y - style::frameTop) / (style::frameBottom - style::frameTop);
    }

    void nextPage()
    {
        close();
        startPage();
        // Figures that did not fit lead the new page.
        while (!m_pending.isEmpty()) {
            // Figures leave the queue from the front, and the first that does not fit stops the
            // loop, so order is kept. It gets its turn at the head of a later page.
            if (!placeFigure(m_pending.front()))
                break;
            m_pending.removeFirst();
        }
    }

    const Piece &m_piece;
    QString m_bookTitle;
    QList<PageSpec> m_pages;
    QList<Block> m_pending;
    qreal m_y = 0;
    bool m_figureTooTall = false;
    QString m_problem;
};

} // namespace

PageComposer::PageComposer(const QString &bookTitle, const QStringList &knownFigures)
    : m_bookTitle(bookTitle)
    , m_knownFigures(knownFigures)
{ }

// Returns the distance from the top of a slot to the baseline. For size 10.2 in a pitch of 17 that
// is 3.4 + 8.976 = 12.376.
qreal PageComposer::baselineOffset(qreal size, qreal pitch)
{
    // The ideographic em box (0.88 above the baseline, 0.12 below) sits centred in its slot.
    return (pitch - size) / 2 + 0.88 * size;
}

// Covers 0 to 99 and falls back to ordinary digits outside that range. A leading one is dropped
// before the ten: 7 gives 七, 10 gives 十, 12 gives 十二, 20 gives 二十 and 45 gives 四十五.
QString PageComposer::chineseNumber(int n)
{
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    if (n < 0 || n > 99)
        return QString::number(n);
    if (n < 10)
        return digits.at(n);
    const int tens = n / 10;
    const int ones = n % 10;
    QString text = tens == 1 ? QString() : QString(digits.at(tens));
    text += QChar(0x5341); // 十
    if (ones != 0)
        text += digits.at(ones);
    return text;
}

// `problem` is written only when something is wrong, so pass it in empty and test it afterwards.
// An unknown figure returns no pages, while a wide caption or tall figure still returns the
// layout. The page count is not compared with the piece's range here; composePiece does that.
QList<PageSpec> PageComposer::flowPiece(const Piece &piece, QString *problem) const
{
    Flow flow(piece, m_bookTitle);
    for (const Block &block : piece.blocks) {
        switch (block.kind) {
        case Block::Kind::Paragraph:
            flow.addParagraph(block.text);
            break;
        case Block::Kind::Heading:
            flow.addHeading(block.text);
            break;
        case Block::Kind::Figure:
            if (!m_knownFigures.contains(block.figure)) {
                *problem = QStringLiteral("%1:%2: unknown figure \"%3\"")
                               .arg(piece.file)
                               .arg(block.line)
                               .arg(block.figure);
                return {};
            }
            flow.addFigure(block);
            break;
        case Block::Kind::NewPage:
            flow.newPage();
            break;
        }
    }
    flow.finish();
    if (!flow.problem().isEmpty())
        *problem = QStringLiteral("%1:%2").arg(piece.file, flow.problem());
    else if (flow.figureTooTall())
        *problem = QStringLiteral("piece %1 (%2): a figure is taller than a page")
                       .arg(piece.number)
                       .arg(piece.file);
    return flow.pages();
}

// Appends to `pages` only once the piece is known to fit, and then adds exactly the pages
// firstPage to lastPage, which composeBook relies on.
bool PageComposer::composePiece(const Piece &piece, QList<PageSpec> *pages, QString *error) const
{
    QString problem;
    const QList<PageSpec> composed = flowPiece(piece, &problem);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // Both ends count: pages 5 to 8 make 4.
    const int available = piece.lastPage - piece.firstPage + 1;
    if (composed.size() > available) {
        // A rough figure for the message: each figure on a surplus page counts as six lines, so
        // one such page with 10 lines and a figure adds 16.
        int excessLines = 0;
        for (qsizetype k = available; k < composed.size(); ++k)
            excessLines
                += int(composed.at(k).lines.size()) + int(composed.at(k).figures.size()) * 6;
        *error = QStringLiteral("piece %1 \"%2\" (%3) overflows pages %4-%5: it needs %6 pages, "
                                "about %7 lines too many")
                     .arg(piece.number)
                     .arg(piece.title, piece.file)
                     .arg(piece.firstPage)
                     .arg(piece.lastPage)
                     .arg(composed.size())
                     .arg(excessLines);
        return false;
    }
    pages->append(composed);
    // Pages a piece leaves unused stay plain paper with the running head.
    for (int index = piece.firstPage + int(composed.size()); index <= piece.lastPage; ++index) {
        PageSpec page;
        page.index = index;
        page.pieceNumber = piece.number;
        page.pieceTitle = piece.title;
        page.runningHead = index % 2 == 0 ? m_bookTitle : piece.title;
        pages->append(page);
    }
    return true;
}

bool PageComposer::composeContents(const BookInfo &book, PageSpec *page, QString *error) const
{
    page->index = 1;
    page->kind = PageSpec::Kind::Contents;
    const QRectF frame = style::textFrame(1);
    const qreal top = 122;
    // Lines are 17 units apart until the list would run past the frame, then closer, down to 13;
    // below that the contents are refused.
    const qreal pitch = std::min<qreal>(17, (style::frameBottom - top) / qreal(book.pieces.size()));
    if (pitch < 13) {
        *error = QStringLiteral("the contents of %1 pieces do not fit on one page")
                     .arg(book.pieces.size());
        return false;
    }
    // Has to be the size paintContents draws with, or the width test below would measure something
    // else than what is painted.
    const QFontMetricsF fm = BookFonts::metrics(BookFonts::serif(10.2));
    for (qsizetype k = 0; k < book.pieces.size(); ++k) {
        const Piece &piece = book.pieces.at(k);
        // Number column, title, leaders and the page number must share one line.
        if (fm.horizontalAdvance(piece.title) > frame.width() - 2 * 10.2 - 48) {
            *error = QStringLiteral("the contents line of piece %1 \"%2\" is too long")
                         .arg(piece.number)
                         .arg(piece.title);
            return false;
        }
        ContentsEntry entry;
        entry.page = piece.firstPage;
        entry.number = piece.number;
        entry.title = piece.title;
        const qreal lineTop = top + qreal(k) * pitch;
        // The rectangle reaches 6 units past the frame on each side and is one pitch high, so
        // neighbouring entries touch without a gap. Like the baseline, it is in page units.
        entry.rect = QRectF(frame.left() - 6, lineTop, frame.width() + 12, pitch);
        entry.baseline = lineTop + baselineOffset(10.2, pitch);
        page->contents.append(entry);
    }
    page->used = (top + qreal(book.pieces.size()) * pitch - style::frameTop)
        / (style::frameBottom - style::frameTop);
    return true;
}

// Builds the pages in book order: endpaper, contents, pieces, endpaper. On failure `pages` may
// hold part of the book, so use it only when this returns true.
bool PageComposer::composeBook(const BookInfo &book, int pageCount, QList<PageSpec> *pages,
                               QString *error) const
{
    pages->clear();
    PageSpec front;
    front.index = 0;
    front.kind = PageSpec::Kind::Endpaper;
    pages->append(front);

    PageSpec contents;
    if (!composeContents(book, &contents, error))
        return false;
    pages->append(contents);

    for (const Piece &piece : book.pieces) {
        if (!composePiece(piece, pages, error))
            return false;
    }

    PageSpec back;
    back.index = pageCount - 1;
    back.kind = PageSpec::Kind::Endpaper;
    pages->append(back);

    // Position and page number must agree. If one piece ends on page 5 and the next starts on 7,
    // the page at position 6 has index 7 and the book is refused; overlaps and pieces out of order
    // show up the same way.
    for (qsizetype k = 0; k < pages->size(); ++k) {
        if (pages->at(k).index != int(k) || pages->size() != pageCount) {
            *error = QStringLiteral("the pieces do not cover pages 2 to %1 exactly")
                         .arg(pageCount - 2);
            return false;
        }
    }
    return true;
}

} // namespace pagerender
