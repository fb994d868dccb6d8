// SPDX-License-Identifier: MIT
// The player's print job, and one on any paged device: a printer or a PDF file.
#pragma once

#include <QPainter>
#include <QSizeF>
#include <functional>
#include <memory>

class QPagedPaintDevice;

namespace movie {

// The player's print job: start (the reader chooses a printer or cancels),
// add sheets, send. Sheets are painted straight onto the paged device, so
// they come out at its own resolution, never as an enlarged screen bitmap.
class PrintJob
{
public:
    // Paints one sheet; the painter is in points (1/72 inch) from the top
    // left of the printable area, whose size in points it is given.
    using Sheet = std::function<void(QPainter &painter, const QSizeF &printable)>;

    virtual ~PrintJob() = default;
    virtual bool start() = 0;
    virtual bool addPage(const Sheet &sheet) = 0;
    // Ends the job; false when its output could not be written.
    virtual bool send() = 0;
    virtual int pageCount() const = 0;
};

using PrintJobFactory = std::function<std::unique_ptr<PrintJob>()>;

// A print job on any paged device: a printer, or a PDF writer in tests and
// for the command line. `ask` stands for the print dialog; without it the
// job starts at once.
class PagedPrintJob : public PrintJob
{
public:
    explicit PagedPrintJob(QPagedPaintDevice &device, std::function<bool()> ask = {});
    ~PagedPrintJob() override;

    bool start() override;
    bool addPage(const Sheet &sheet) override;
    bool send() override;
    int pageCount() const override { return m_pages; }

private:
    QPagedPaintDevice &m_device;
    std::function<bool()> m_ask;
    QPainter m_painter;
    bool m_started = false;
    bool m_failed = false;
    int m_pages = 0;
};

} // namespace movie
