// SPDX-License-Identifier: MIT
// The print labels: the open spread, a list of pages or a chapter, one sheet per frame.
#pragma once

#include "movie/printjob.h"

#include <QString>
#include <functional>
#include <memory>

namespace book {

class BookRoot;

// The print labels: the open spread, a list of pages and ranges, or a
// chapter, each sheet one frame of all_book, then the cover sheet if asked.
// The book is put back as it was whatever happened to the job.
class BookPrinter
{
public:
    static constexpr qreal sheetScale = 102;

    explicit BookPrinter(BookRoot &root);

    void printCurrent();
    void printPages();
    void printChapter();

    // The part of all_book a sheet shows, in its own coordinates.
    QRectF sheetArea() const;

private:
    struct Label
    {
        QString text;
        bool visible = false;
        bool exists = false;
    };
    struct Saved
    {
        int frame = 1;
        bool allBookVisible = true;
        bool regionLines = false;
        bool topCover = false;
        bool bottomCover = false;
        Label left, right;
    };

    void run(const std::function<void()> &addSheets);
    void rebuildPages();
    void hideAids();
    void addSpreadOf(double page);
    void addFrame(int frame);
    void addCover();
    void paintSheet(QPainter &painter, const QSizeF &printable) const;
    bool isPage(double page) const;
    void showError(const QString &text);
    Label label(const QString &name) const;
    void setLabel(const QString &name, const QString &text, bool visible);

    BookRoot &m_root;
    std::unique_ptr<movie::PrintJob> m_job;
    int m_lastFrame = 0;
    QString m_suffix;
};

} // namespace book
