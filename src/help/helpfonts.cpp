// SPDX-License-Identifier: MIT
// Finds the help windows' Ming and sans faces, or the nearest installed ones.
#include "help/helpfonts.h"

#include <QStringList>

#ifdef Q_OS_LINUX
#include <QFile>
#include <sys/mman.h>
#endif

namespace help {

// Builds the help windows' fonts from ordered family lists, in which Qt takes the earlier names
// first, and on Linux lets go of resident pages of mapped font files. The font builders keep no
// state. The release step scans the mappings of the whole process, so it also reaches font files
// that other code mapped.
QFont mingFont(qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
                      QStringLiteral("Noto Serif CJK TC"), QStringLiteral("AR PL UMing TW"),
                      QStringLiteral("Noto Sans CJK TC")});
    // Steers Qt's substitute choice when none of the listed families is found.
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont sansFont(qreal pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Noto Sans CJK TC"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    return font;
}

void releaseFontPages()
{
#ifdef Q_OS_LINUX
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // A line: start-end perms offset device inode path.
    const QByteArray text = maps.readAll();
    for (const QByteArray &line : text.split('\n')) {
        // The first five fields precede the path, so a mapping without a file yields fewer than
        // six and is skipped. Private read-only pages can be dropped because the next access reads
        // them from the file again.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "r--p")
            continue;
        const QByteArray &path = fields.at(5);
        const QByteArray suffix = path.right(4).toLower();
        if (suffix != ".ttf" && suffix != ".ttc" && suffix != ".otf" && suffix != ".otc")
            continue;
        // For example, 7f10a000-7f10c000 gives a length of 0x2000, or 8192 bytes. A missing or
        // malformed half fails its conversion, and the line is passed over.
        const QList<QByteArray> range = fields.at(0).split('-');
        bool startOk = false, endOk = false;
        const quintptr start = range.value(0).toULongLong(&startOk, 16);
        const quintptr end = range.value(1).toULongLong(&endOk, 16);
        if (startOk && endOk && end > start)
            madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
    }
#endif
}

} // namespace help
