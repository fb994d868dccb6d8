// SPDX-License-Identifier: MIT
// Parses the player's variable and target paths.
#include "path.h"

namespace movie {

namespace {

// Slash, dot and colon separate alike, so "/EBookNote/notes:3.content" becomes EBookNote, notes, 3
// and content; `lastIsMember` decides whether the last part is taken off as the member.
std::optional<Path> split(const QString &text, bool lastIsMember)
{
    Path path;
    QString rest = text.trimmed();
    if (rest.isEmpty())
        return std::nullopt;

    QStringList parts;
    QString current;
    for (QChar c : rest) {
        if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char(':')) {
            // A leading or doubled separator adds no empty part, and "/" alone leaves the list
            // empty.
            if (!current.isEmpty())
                parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        parts << current;

    if (!parts.isEmpty()) {
        const QString &first = parts.first();
        if (first == QLatin1String("_root")) {
            parts.removeFirst();
        } else if (first.startsWith(QLatin1String("_level"))) {
            bool ok = false;
            // The prefix is six characters long, so "_level20" gives 20; a bare "_level" fails the
            // conversion and the whole path with it.
            const int level = first.mid(6).toInt(&ok);
            if (!ok || level < 0)
                return std::nullopt;
            path.level = level;
            parts.removeFirst();
        }
    }

    if (lastIsMember) {
        // "/" or "_root" alone names no value, yet is a valid target: level 0 with no objects.
        if (parts.isEmpty())
            return std::nullopt;
        path.member = parts.takeLast();
    }
    path.objects = parts;
    return path;
}

} // namespace

std::optional<Path> Path::variable(const QString &text)
{
    return split(text, true);
}

std::optional<Path> Path::target(const QString &text)
{
    return split(text, false);
}

} // namespace movie
