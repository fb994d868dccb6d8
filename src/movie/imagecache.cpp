// SPDX-License-Identifier: MIT
// The decoded-image cache: its budget, the PNG check before decoding and the assets that failed.
#include "imagecache.h"
#include "pngscaler.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <iterator>
#include <memory>

namespace movie {

ImageCache::ImageCache(qint64 budgetBytes)
    : m_budget(budgetBytes)
{
    // A few at a time: enough for the pictures of a turn either way, while
    // the painting threads keep the rest of the machine.
    m_decoders.setMaxThreadCount(3);
}

ImageCache::~ImageCache()
{
    m_decoders.waitForDone();
}

QString ImageCache::keyOf(const QString &path, const QSize &size)
{
    return path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
}

namespace {

// A PNG chunk whose length runs past the end of the file is a broken file;
// the decoder would still reserve and clear that length (up to 2 GB) before
// it finds out, so such a file is refused before it is decoded.
bool pngChunksFit(QIODevice &file)
{
    const qint64 size = file.size();
    qint64 at = 8; // the signature
    while (at + 12 <= size) {
        if (!file.seek(at))
            return false;
        const QByteArray head = file.read(8);
        if (head.size() != 8)
            return false;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        if (qint64(length) > size - at - 12)
            return false;
        if (head.mid(4) == "IEND")
            return true;
        at += 12 + qint64(length);
    }
    return true; // what is missing at the end the decoder reports itself
}

} // namespace

QImage ImageCache::decode(const QString &path, const QSize &size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.peek(8) == QByteArray("\x89PNG\r\n\x1a\n", 8) && !pngChunksFit(file))
        return {};
    file.seek(0);
    // A page shrunk as it is read: the full-size picture is never held.
    if (std::optional<QImage> scaled = decodePngScaled(file, size))
        return *scaled;
    file.seek(0);
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    QImage image;
    if (size.isValid() && full.isValid() && size.width() < full.width()) {
        // JPEG decoders scale while decoding; others decode then scale.
        if (reader.format() == "jpeg") {
            reader.setScaledSize(size);
            image = reader.read();
        } else {
            image = reader.read().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    } else {
        image = reader.read();
    }
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied
        && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return image;
}

bool ImageCache::contains(const QString &path, const QSize &size) const
{
    const std::lock_guard lock(m_lock);
    return m_index.contains(keyOf(path, size));
}

QImage ImageCache::image(const QString &path, const QSize &size)
{
    const QString key = keyOf(path, size);
    std::shared_future<QImage> ahead;
    {
        const std::lock_guard lock(m_lock);
        auto found = m_index.find(key);
        if (found != m_index.end()) {
            Entry &entry = *found.value();
            if (entry.ahead) {
                entry.ahead = false;
                ++m_decodedAhead;
            }
            m_entries.splice(m_entries.begin(), m_entries, found.value());
            return entry.image;
        }
        if (m_unreadable.contains(key))
            return {};
        if (auto pending = m_pending.find(key); pending != m_pending.end()) {
            ahead = pending->result;
            m_pending.erase(pending);
            ++m_decodedAhead;
        } else {
            // Decoded ahead at another size than the one drawn: not wanted
            // after all (a decode still running finishes on its own).
            const QString prefix = path + QLatin1Char('@');
            for (auto other = m_pending.begin(); other != m_pending.end();) {
                if (other.key().startsWith(prefix))
                    other = m_pending.erase(other);
                else
                    ++other;
            }
            ++m_decodedWhenAsked;
        }
    }
    // Decoded without the lock: other threads paint from the cache meanwhile.
    const QImage image = ahead.valid() ? ahead.get() : decode(path, size);
    const std::lock_guard lock(m_lock);
    // Another thread may have asked for the same picture meanwhile.
    if (auto found = m_index.find(key); found != m_index.end()) {
        m_entries.splice(m_entries.begin(), m_entries, found.value());
        return m_entries.front().image;
    }
    return keep(key, image);
}

void ImageCache::keepOnly(const QList<std::pair<QString, QSize>> &pictures, qint64 spare)
{
    // The pictures let go are freed on a thread of the cache's: giving a
    // large buffer back to the system stops every thread of the program for
    // a moment, and this is called as a turn starts, before its first frame.
    std::vector<QImage> letGo;
    {
        const std::lock_guard lock(m_lock);
        m_wanted.clear();
        qint64 bytes = std::max<qint64>(spare, 0);
        for (const auto &[path, size] : pictures) {
            const QString key = keyOf(path, size);
            if (!m_wanted.contains(key)) {
                m_wanted.insert(key);
                bytes += bytesFor(size);
            }
        }
        for (auto entry = m_entries.begin(); entry != m_entries.end();) {
            if (m_wanted.contains(entry->key)) {
                ++entry;
                continue;
            }
            m_used -= entry->image.sizeInBytes();
            m_index.remove(entry->key);
            letGo.push_back(std::move(entry->image));
            entry = m_entries.erase(entry);
        }
        // Nor is what is still being decoded ahead kept, unless named; what
        // has not started yet is not decoded at all.
        for (auto pending = m_pending.begin(); pending != m_pending.end();) {
            if (m_wanted.contains(pending.key())) {
                ++pending;
            } else {
                m_letGo.insert(pending->ticket);
                pending = m_pending.erase(pending);
            }
        }
        m_budget = bytes;
        trim();
    }
    if (!letGo.empty())
        m_decoders.start([images = std::move(letGo)]() mutable { images.clear(); });
}

bool ImageCache::wants(const QString &path, const QSize &size) const
{
    const std::lock_guard lock(m_lock);
    return isWanted(keyOf(path, size));
}

void ImageCache::decodeAhead(const QString &path, const QSize &size)
{
    const QString key = keyOf(path, size);
    const std::lock_guard lock(m_lock);
    if (!isKnown(key))
        startDecode(key, path, size, false);
}

void ImageCache::prefetch(const QString &path, const QSize &size)
{
    const QString key = keyOf(path, size);
    const std::lock_guard lock(m_lock);
    if (!isKnown(key) && isWanted(key))
        startDecode(key, path, size, true);
}

void ImageCache::startDecode(const QString &key, const QString &path, const QSize &size,
                             bool keepWhenDone)
{
    auto promise = std::make_shared<std::promise<QImage>>();
    const quint64 ticket = ++m_tickets;
    m_pending.insert(key, {promise->get_future().share(), ticket});
    m_decoders.start([this, promise, ticket, key, path, size, keepWhenDone] {
        {
            // Nothing waits for a decode let go: only its entry held it.
            const std::lock_guard lock(m_lock);
            if (m_letGo.remove(ticket)) {
                promise->set_value({});
                return;
            }
        }
        const QImage image = decode(path, size);
        promise->set_value(image);
        if (m_afterDecode)
            m_afterDecode();
        const std::lock_guard lock(m_lock);
        // Let go while it ran: no mark is left.
        m_letGo.remove(ticket);
        if (!keepWhenDone)
            return;
        // Only while it is still the decode asked for: image() may have
        // taken it, or keepOnly() let it go, meanwhile.
        auto pending = m_pending.find(key);
        if (pending == m_pending.end() || pending->ticket != ticket)
            return;
        m_pending.erase(pending);
        if (!m_index.contains(key))
            keep(key, image, true);
    });
}

void ImageCache::waitForDecodes()
{
    m_decoders.waitForDone();
}

QImage ImageCache::keep(const QString &key, const QImage &image, bool ahead)
{
    if (image.isNull()) {
        m_unreadable.insert(key);
        return image;
    }
    m_entries.push_front({key, image, ahead});
    m_index.insert(key, m_entries.begin());
    m_used += image.sizeInBytes();
    trim();
    return image;
}

qint64 ImageCache::budget() const
{
    const std::lock_guard lock(m_lock);
    return m_budget;
}

qint64 ImageCache::bytesUsed() const
{
    const std::lock_guard lock(m_lock);
    return m_used;
}

int ImageCache::count() const
{
    const std::lock_guard lock(m_lock);
    return int(m_entries.size());
}

int ImageCache::decodedAhead() const
{
    const std::lock_guard lock(m_lock);
    return m_decodedAhead;
}

int ImageCache::decodedWhenAsked() const
{
    const std::lock_guard lock(m_lock);
    return m_decodedWhenAsked;
}

void ImageCache::trim()
{
    // The least recently used go first; the pictures keepOnly() named never
    // do, and the newest entry always stays, even when it alone exceeds the
    // budget.
    auto entry = m_entries.end();
    while (m_used > m_budget && m_entries.size() > 1 && entry != std::next(m_entries.begin())) {
        --entry;
        if (m_wanted.contains(entry->key))
            continue;
        m_used -= entry->image.sizeInBytes();
        m_index.remove(entry->key);
        entry = m_entries.erase(entry);
    }
}

void ImageCache::clear()
{
    // Waits for the decodes still running: they read the movie's pages.
    m_decoders.waitForDone();
    const std::lock_guard lock(m_lock);
    m_pending.clear();
    m_letGo.clear();
    m_entries.clear();
    m_index.clear();
    m_unreadable.clear();
    m_wanted.clear();
    m_used = 0;
}

} // namespace movie
