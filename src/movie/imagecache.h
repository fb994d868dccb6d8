#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <list>

namespace movie {

// Decoded images kept by (asset, size), least recently used dropped first
// once the budget in bytes is spent. Pages are decoded at exactly the size
// they are drawn, so they go to the screen pixel for pixel, and a
// full-screen book holds a few spreads, never the whole book.
class ImageCache
{
public:
    explicit ImageCache(qint64 budgetBytes = 40ll * 1024 * 1024);

    QImage image(const QString &path, const QSize &size);
    bool contains(const QString &path, const QSize &size) const;
    void setBudget(qint64 bytes);
    qint64 budget() const { return m_budget; }
    qint64 bytesUsed() const { return m_used; }
    int count() const { return int(m_entries.size()); }
    void clear();

private:
    struct Entry
    {
        QString key;
        QImage image;
    };
    static QString keyOf(const QString &path, const QSize &size);
    static QImage decode(const QString &path, const QSize &size);
    void trim();

    qint64 m_budget;
    qint64 m_used = 0;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    // Assets that would not decode: tried once, not again at every paint.
    QSet<QString> m_unreadable;
};

} // namespace movie
