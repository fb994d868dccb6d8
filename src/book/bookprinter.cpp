// SPDX-License-Identifier: MIT
// The print labels: checking the request, laying out the sheets and putting the book back.
#include "bookprinter.h"

#include "allbook.h"
#include "bookroot.h"
#include "geometry.h"
#include "movie/player.h"
#include "movie/textclip.h"
#include "pagebox.h"
#include "pageclip.h"
#include "turnanimation.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace book {

namespace {

const QString printerVar = QStringLiteral("printer");
const QString incorrect = QStringLiteral(" Is Incorrect");

bool isNumber(double n)
{
    return !std::isnan(n);
}

} // namespace

BookPrinter::BookPrinter(BookRoot &root)
    : m_root(root)
{ }

QRectF BookPrinter::sheetArea() const
{
    const QSizeF cover = m_root.manifest().coverSize;
    return geometry::bookArea.united(QRectF(geometry::backCoverPos, cover))
        .united(QRectF(geometry::frontCoverPos, cover));
}

bool BookPrinter::isPage(double page) const
{
    return page >= 0 && page < m_root.manifest().pageCount;
}

void BookPrinter::showError(const QString &text)
{
    m_root.fscommand(QStringLiteral("showError"), text);
}

BookPrinter::Label BookPrinter::label(const QString &name) const
{
    Label l;
    const movie::Clip *clip = m_root.allBook()->child(name);
    if (!clip)
        return l;
    l.exists = true;
    l.visible = clip->isVisible();
    if (const auto *text
        = dynamic_cast<const movie::TextClip *>(clip->child(QStringLiteral("page"))))
        l.text = text->text();
    return l;
}

void BookPrinter::setLabel(const QString &name, const QString &text, bool visible)
{
    movie::Clip *clip = m_root.allBook()->child(name);
    if (!clip)
        return;
    clip->setVisible(visible);
    if (auto *field = dynamic_cast<movie::TextClip *>(clip->child(QStringLiteral("page"))))
        field->setText(text);
}

// Forward and back: the pages on show are built anew, with or without their
// marker lines as `printer` says. The last frame steps back instead, so the
// book never ends up elsewhere.
void BookPrinter::rebuildPages()
{
    AllBook *book = m_root.allBook();
    const int frame = book->currentFrame();
    book->gotoAndStop(frame < book->totalFrames() ? frame + 1 : frame - 1);
    book->gotoAndStop(frame);
}

void BookPrinter::hideAids()
{
    m_root.hideBookMark();
    m_root.hideNoteButtons();
    m_root.allBook()->setRegionLinesVisible(false);
}

void BookPrinter::run(const std::function<void()> &addSheets)
{
    AllBook *book = m_root.allBook();
    if (!book)
        return;
    Saved saved;
    saved.frame = book->currentFrame();
    saved.allBookVisible = book->isVisible();
    saved.regionLines = book->regionLinesVisible();
    if (const movie::Clip *top = book->child(QStringLiteral("top_page")))
        saved.topCover = top->isVisible();
    if (const movie::Clip *bottom = book->child(QStringLiteral("bottom_page")))
        saved.bottomCover = bottom->isVisible();
    saved.left = label(QStringLiteral("leftPageNumber"));
    saved.right = label(QStringLiteral("rightPageNumber"));
    const int slash = saved.right.text.indexOf(QLatin1Char('/'));
    // A closed book shows no labels: the suffix is then the one the spreads carry.
    m_suffix = slash >= 0 ? saved.right.text.mid(slash)
                          : QStringLiteral("/%1").arg(m_root.manifest().pageCount - 2);

    m_root.setVariable(printerVar, true);
    rebuildPages();
    // Stepping off the last spread makes its labels anew: they keep their texts.
    for (const auto &[name, l] : {std::pair(QStringLiteral("leftPageNumber"), saved.left),
                                  std::pair(QStringLiteral("rightPageNumber"), saved.right)}) {
        if (l.exists)
            setLabel(name, l.text, l.visible);
    }
    hideAids();

    m_job = m_root.player().newPrintJob();
    // The player stands still while the print dialog is up, as it would
    // under a modal print job: no frame runs between the sheets.
    movie::Clock &clock = m_root.player().clock();
    const bool running = clock.isRunning();
    if (running)
        clock.stop();
    const bool started = m_job && m_job->start();
    if (running)
        clock.start();
    if (started) {
        book->setScale(sheetScale, sheetScale);
        m_lastFrame = 0;
        addSheets();
        if (m_root.variable(QStringLiteral("coverPrint")).toText() == QLatin1String("1"))
            addCover();
        m_job->send();
    }

    // Afterwards, in every case.
    m_job.reset();
    book->setScale(100, 100);
    m_root.setVariable(printerVar, false);
    if (book->currentFrame() != saved.frame)
        book->gotoAndStop(saved.frame);
    rebuildPages();
    book->setVisible(saved.allBookVisible);
    const auto restore = [this, saved] {
        AllBook *shown = m_root.allBook();
        if (m_root.isSingleMode()) {
            m_root.showBookMark();
            m_root.showSingleNote();
        } else {
            m_root.showBookMark();
            m_root.showNote1();
            m_root.showNote2();
        }
        for (const auto &[name, l] : {std::pair(QStringLiteral("leftPageNumber"), saved.left),
                                      std::pair(QStringLiteral("rightPageNumber"), saved.right)}) {
            if (l.exists)
                setLabel(name, l.text, l.visible);
        }
        shown->setRegionLinesVisible(saved.regionLines);
        // Both covers as they were: a closed book keeps the cover it lies on,
        // an open one shows neither.
        if (movie::Clip *top = shown->child(QStringLiteral("top_page")))
            top->setVisible(saved.topCover);
        if (movie::Clip *bottom = shown->child(QStringLiteral("bottom_page")))
            bottom->setVisible(saved.bottomCover);
    };
    restore();
    // The frame scripts of the rebuilt frame run after this label and clear
    // the tabs and note buttons again: they are put back once those have run.
    m_root.player().defer(&m_root, restore);
}

void BookPrinter::addFrame(int frame)
{
    AllBook *book = m_root.allBook();
    book->gotoAndStop(frame);
    // Aids made anew on this frame start as their frame makes them.
    hideAids();
    // The cover sheet shows both covers; a spread neither, even when the
    // book lay closed on one.
    for (const char *name : {"bottom_page", "top_page"}) {
        if (movie::Clip *cover = book->child(QString::fromLatin1(name)))
            cover->setVisible(frame == 1);
    }
    m_job->addPage(
        [this](QPainter &painter, const QSizeF &printable) { paintSheet(painter, printable); });
    m_lastFrame = frame;
}

void BookPrinter::addSpreadOf(double page)
{
    const int k = int(std::floor(page));
    const int frame = AllBook::frameOfPage(k);
    if (frame == m_lastFrame)
        return;
    const int left = k % 2 == 0 ? k : k - 1;
    const int right = left + 1;
    const int last = m_root.manifest().pageCount - 2;
    m_root.allBook()->gotoAndStop(frame);
    setLabel(QStringLiteral("leftPageNumber"), QString::number(left) + m_suffix,
             left >= 1 && left <= last);
    setLabel(QStringLiteral("rightPageNumber"), QString::number(right) + m_suffix,
             right >= 1 && right <= last);
    addFrame(frame);
}

void BookPrinter::addCover()
{
    addFrame(1);
}

void BookPrinter::paintSheet(QPainter &painter, const QSizeF &printable) const
{
    AllBook *book = m_root.allBook();
    // Whatever is not the book itself stays off the paper: a turn caught
    // half-way and the marker lines drawn on the pages.
    std::vector<movie::Clip *> hidden;
    for (movie::Clip *c : book->children()) {
        if (!c->isVisible())
            continue;
        if (dynamic_cast<TurnAnimation *>(c)) {
            hidden.push_back(c);
            continue;
        }
        if (dynamic_cast<PageClip *>(c) == nullptr)
            continue;
        for (movie::Clip *line : c->children()) {
            if (line->isVisible() && line->name().startsWith(QLatin1String("line"))) {
                hidden.push_back(line);
            }
        }
    }
    for (movie::Clip *c : hidden)
        c->hide();
    const bool visible = book->isVisible();
    book->show();

    // The book at its print scale, shrunk only if the paper is smaller, and
    // centred on the printable area.
    const QRectF area = sheetArea();
    const qreal scale = sheetScale / 100;
    const QSizeF size = area.size() * scale;
    const qreal fit
        = std::min({1.0, printable.width() / size.width(), printable.height() / size.height()});
    painter.save();
    painter.translate((printable.width() - size.width() * fit) / 2,
                      (printable.height() - size.height() * fit) / 2);
    painter.scale(fit, fit);
    painter.translate(-area.left() * scale, -area.top() * scale);
    painter.translate(-book->x(), -book->y());
    painter.setClipRect(QRectF(book->x() + area.left() * scale, book->y() + area.top() * scale,
                               size.width(), size.height()));
    book->paint(painter, movie::PaintContext {});
    painter.restore();

    book->setVisible(visible);
    for (movie::Clip *c : hidden)
        c->show();
}

void BookPrinter::printCurrent()
{
    run([this] {
        const int v = m_root.pageBox() ? m_root.pageBox()->number() : 0;
        const int frame
            = std::clamp(AllBook::frameOfPage(v), AllBook::firstSpread, AllBook::lastSpread);
        // The spread on screen keeps its labels; another one (a closed book,
        // the single view on another page) carries its own page numbers.
        if (frame == m_root.allBook()->currentFrame())
            addFrame(frame);
        else
            addSpreadOf(AllBook::leftPageOf(frame));
    });
}

void BookPrinter::printPages()
{
    run([this] {
        QString list = m_root.variable(QStringLiteral("pagePrint")).toText();
        list.remove(QLatin1Char(' '));
        for (const QString &item : list.split(QLatin1Char(','))) {
            const QStringList parts = item.split(QLatin1Char('-'));
            const QString a = parts.value(0);
            const bool ranged = parts.size() > 1;
            const QString b = parts.value(1);
            const double x = movie::Value(a).toNumber();
            const double y = ranged ? movie::Value(b).toNumber() : std::nan("");
            if (!isNumber(x) && !isNumber(y)) {
                showError(ranged ? a + QLatin1Char('-') + b + incorrect : a + incorrect);
                continue;
            }
            // A page the book does not have names no frame of it.
            if (isNumber(x) && !isPage(x)) {
                showError(a + incorrect);
                continue;
            }
            if (ranged && isNumber(x) && isNumber(y)) {
                if (!isPage(y)) {
                    showError(b + incorrect);
                    continue;
                }
                for (double page = x; page <= y; ++page)
                    addSpreadOf(page);
            } else if (isNumber(x)) {
                addSpreadOf(x);
            } else {
                showError(a + incorrect);
            }
        }
    });
}

void BookPrinter::printChapter()
{
    run([this] {
        const QList<int> &chapters = m_root.manifest().chapters;
        const double c = m_root.variable(QStringLiteral("chapterPrint")).toNumber();
        const bool entry = isNumber(c) && c == std::floor(c) && c >= 0 && c < chapters.size();
        const double nan = std::nan("");
        const double first = entry ? chapters.at(int(c)) : nan;
        double last = nan;
        if (c == chapters.size() - 1)
            last = m_root.pageBox()->variable(QStringLiteral("totalPage")).toNumber();
        else if (isNumber(c) && c == std::floor(c) && c + 1 >= 0 && c + 1 < chapters.size())
            last = chapters.at(int(c) + 1) - 1;
        if (!isNumber(first) && !isNumber(last)) {
            showError(QStringLiteral("Chapter  Is Incorrect"));
            return;
        }
        if (!isNumber(first) || !isNumber(last))
            return;
        for (double page = first; page <= last; ++page)
            addSpreadOf(page);
    });
}

} // namespace book
