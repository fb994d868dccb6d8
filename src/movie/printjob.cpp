// SPDX-License-Identifier: MIT
// The print job on a paged device: starting, one painted sheet after another, sending.
#include "printjob.h"

#include "logging.h"

#include <QPagedPaintDevice>

namespace movie {

PagedPrintJob::PagedPrintJob(QPagedPaintDevice &device, std::function<bool()> ask)
    : m_device(device)
    , m_ask(std::move(ask))
{ }

PagedPrintJob::~PagedPrintJob()
{
    // A job dropped unsent (an error half-way) still closes its output.
    if (m_painter.isActive())
        m_painter.end();
}

bool PagedPrintJob::start()
{
    if (m_started)
        return true;
    m_started = !m_ask || m_ask();
    return m_started;
}

bool PagedPrintJob::addPage(const Sheet &sheet)
{
    if (!m_started || m_failed)
        return false;
    if (m_pages == 0) {
        // The painter opens the output at the first sheet: a job with no
        // sheets writes nothing at all.
        if (!m_painter.begin(&m_device)) {
            qCWarning(lcMovie) << "the print output cannot be opened";
            m_failed = true;
            return false;
        }
    } else if (!m_device.newPage()) {
        m_failed = true;
        return false;
    }
    const qreal dpiX = m_device.logicalDpiX(), dpiY = m_device.logicalDpiY();
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.scale(dpiX / 72.0, dpiY / 72.0);
    sheet(m_painter, QSizeF(m_device.width() * 72.0 / dpiX, m_device.height() * 72.0 / dpiY));
    m_painter.restore();
    ++m_pages;
    return true;
}

bool PagedPrintJob::send()
{
    if (!m_painter.isActive())
        return !m_failed && m_pages == 0;
    return m_painter.end() && !m_failed;
}

} // namespace movie
