// SPDX-License-Identifier: MIT
// The book's marker-line file, in the movie's own XML shape.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace shell {

// The book's marker-line file, in the movie's own XML shape: a root
// `Paint_Data`, a `Pages` element per page (attribute `Name`), an `XYData`
// per line with `Last_X`, `Last_Y`, `Current_X`, `Current_Y`, and no white
// space between elements, since the movie reads it by position.
class MarkerLineFile
{
public:
    // The four numbers as the movie wrote them.
    struct Line
    {
        QString x1, y1, x2, y2;
        bool sameAs(const Line &other) const;
    };
    struct Page
    {
        QString name;
        QList<Line> lines;
    };
    // One command of the movie: the page clip's name and the line.
    struct Command
    {
        QString page;
        Line line;
    };

    explicit MarkerLineFile(const QString &path);

    // "m_" and the book identifier, beside the movie's stores.
    static QString pathFor(const QString &directory, const QString &bookId);
    // "page12,104,233.5,260,233.5"; nothing when it is not one page clip's
    // name and four finite numbers.
    static std::optional<Command> parseCommand(const QString &args);

    QString path() const { return m_path; }
    const QList<Page> &pages() const { return m_pages; }
    int lineCount() const;

    // Reads the file as it is now. A file that cannot be parsed is moved
    // aside, never overwritten, and the lines start empty; one that cannot
    // be opened is left alone and writing stays refused. False in both cases.
    bool load();
    bool isWritable() const { return m_writable; }

    void add(const Command &command);
    // Takes away the first line of that page with the same four numbers;
    // false when there is none.
    bool remove(const Command &command);

    QByteArray toXml() const;
    // Replaces the file atomically; false, with the reason, when it could not.
    bool save(QString *error = nullptr) const;

private:
    QString m_path;
    QList<Page> m_pages;
    bool m_writable = true;
};

} // namespace shell
