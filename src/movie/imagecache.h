// SPDX-License-Identifier: MIT
// Decoded images kept by asset and size, the least recently used dropped once the budget is spent.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <future>
#include <list>
#include <utility>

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
    // Starts decoding an image on a thread of its own; image() then takes
    // that picture, waiting for it if need be, instead of decoding it again.
    void decodeAhead(const QString &path, const QSize &size);
    bool contains(const QString &path, const QSize &size) const;
    // What a picture of that size takes once decoded.
    static qint64 bytesFor(const QSize &size) { return qint64(size.width()) * size.height() * 4; }
    // From now on the cache holds these pictures and, besides them, no more
    // than `spare` bytes of pictures drawn that were not asked for here (a
    // jump across the book, a print). Every other picture is let go at once.
    // A new list replaces the one before.
    void keepOnly(const QList<std::pair<QString, QSize>> &pictures, qint64 spare);
    // Whether the last keepOnly() named that picture (any picture before the first).
    bool wants(const QString &path, const QSize &size) const;
    void setBudget(qint64 bytes);
    qint64 budget() const { return m_budget; }
    qint64 bytesUsed() const { return m_used; }
    int count() const { return int(m_entries.size()); }
    // How many pictures decoded ahead were then asked for at that size.
    int decodedAhead() const { return m_decodedAhead; }
    // How many pictures were decoded when asked for, with no decode ahead to take.
    int decodedWhenAsked() const { return m_decodedWhenAsked; }
    void clear();

private:
    struct Entry
    {
        QString key;
        QImage image;
    };
    static QString keyOf(const QString &path, const QSize &size);
    static QImage decode(const QString &path, const QSize &size);
    QImage keep(const QString &key, const QImage &image);
    void trim();

    qint64 m_budget;
    qint64 m_used = 0;
    int m_decodedAhead = 0;
    int m_decodedWhenAsked = 0;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    // Assets that would not decode: tried once, not again at every paint.
    QSet<QString> m_unreadable;
    // Pictures being decoded ahead, by key.
    QHash<QString, std::shared_future<QImage>> m_pending;
    // The pictures keepOnly() asked for: the budget lets the others go first.
    QSet<QString> m_wanted;
};

} // namespace movie
