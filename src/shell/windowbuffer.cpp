// SPDX-License-Identifier: MIT
// Making the main window's buffer early and paging it in off the GUI thread.
#include "windowbuffer.h"

#include <QBackingStore>
#include <QImage>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace shell {

void prepareWindowBuffer(QWidget *window)
{
    QBackingStore *store = window->backingStore();
    if (!store || !window->windowHandle() || window->size().isEmpty())
        return;
    // The widgets' first paint finds the buffer at this size and keeps it. A buffer made
    // anew holds nothing yet: the whole window is painted into it, as after any resize.
    store->resize(window->size());
    window->update();
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    const QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto &image = *static_cast<const QImage *>(device);
    // A window's buffer is megabytes of fresh shared memory: paged in by the first paint,
    // its faults cost that paint longer than the drawing. The kernel pages it in here
    // without reading or writing a byte of it, so this may run beside any painting. Should
    // the buffer be gone by then, the call fails and nothing else happens.
    const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<quintptr>(image.constBits());
    const quintptr start = first & ~(pageSize - 1);
    const quintptr length = first + quintptr(image.sizeInBytes()) - start;
    QThreadPool::globalInstance()->start(
        [start, length] { madvise(reinterpret_cast<void *>(start), length, MADV_POPULATE_WRITE); });
#endif
}

} // namespace shell
