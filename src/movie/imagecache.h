// SPDX-License-Identifier: MIT
// Decoded images kept by asset and size, the least recently used dropped once the budget is spent.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

namespace movie {

// Decoded images kept by (asset, size), least recently used dropped first
// once the budget in bytes is spent. Pages are decoded at exactly the size
// they are drawn, so they go to the screen pixel for pixel, and a
// full-screen book holds a few spreads, never the whole book.
//
// Every call may come from any thread: the stage is painted on a worker
// while the cache's own threads decode pictures ahead and keep them.
class ImageCache
{
public:
    explicit ImageCache(qint64 budgetBytes = 40ll * 1024 * 1024);
    ~ImageCache();
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    QImage image(const QString &path, const QSize &size);
    // Starts decoding an image on a thread of the cache's; image() then takes
    // that picture, waiting for it if need be, instead of decoding it again.
    void decodeAhead(const QString &path, const QSize &size);
    // The same, and the picture goes into the cache as soon as it is decoded,
    // if keepOnly() still names it then: what the next turns need is made
    // ready without anyone asking for it, and without holding up the thread
    // that paints.
    void prefetch(const QString &path, const QSize &size);
    // Waits until every decode started ahead has finished (tests, benchmarks).
    void waitForDecodes();
    // Runs on the decoding thread after each decode ahead (the movie lets go
    // of the file pages it read).
    void setAfterDecode(std::function<void()> afterDecode)
    {
        m_afterDecode = std::move(afterDecode);
    }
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
    qint64 budget() const;
    qint64 bytesUsed() const;
    int count() const;
    // How many pictures decoded ahead were then asked for at that size.
    int decodedAhead() const;
    // How many pictures were decoded when asked for, with no decode ahead to take.
    int decodedWhenAsked() const;
    void clear();

private:
    struct Entry
    {
        QString key;
        QImage image;
        bool ahead = false; // prefetched, not asked for yet
    };
    static QString keyOf(const QString &path, const QSize &size);
    static QImage decode(const QString &path, const QSize &size);
    // The members below are the lock's.
    QImage keep(const QString &key, const QImage &image, bool ahead = false);
    bool isWanted(const QString &key) const { return m_wanted.isEmpty() || m_wanted.contains(key); }
    // Kept, being decoded, or found unreadable: nothing to decode ahead.
    bool isKnown(const QString &key) const
    {
        return m_index.contains(key) || m_pending.contains(key) || m_unreadable.contains(key);
    }
    void trim();
    void startDecode(const QString &key, const QString &path, const QSize &size, bool keepWhenDone);

    mutable std::mutex m_lock;
    qint64 m_budget;
    qint64 m_used = 0;
    int m_decodedAhead = 0;
    int m_decodedWhenAsked = 0;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    // Assets that would not decode: tried once, not again at every paint.
    QSet<QString> m_unreadable;
    // Pictures being decoded ahead, by key; the ticket tells a decode from
    // a later one of the same picture.
    struct Pending
    {
        std::shared_future<QImage> result;
        quint64 ticket;
    };
    QHash<QString, Pending> m_pending;
    quint64 m_tickets = 0;
    // Decodes let go before they started (the reader moved on): not done.
    QSet<quint64> m_letGo;
    // The pictures keepOnly() asked for: the budget lets the others go first.
    QSet<QString> m_wanted;
    std::function<void()> m_afterDecode;
    // Last, so that it is gone first: its threads use everything above.
    QThreadPool m_decoders;
};

} // namespace movie
