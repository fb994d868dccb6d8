// SPDX-License-Identifier: MIT
// The decoded-image cache: its budget, the PNG check before decoding and the assets that failed.
#include "imagecache.h"
#include "pngscaler.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <iterator>
#include <system_error>

namespace movie {

ImageCache::ImageCache(qint64 budgetBytes)
    : m_budget(budgetBytes)
{ }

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
    return m_index.contains(keyOf(path, size));
}

QImage ImageCache::image(const QString &path, const QSize &size)
{
    const QString key = keyOf(path, size);
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        m_entries.splice(m_entries.begin(), m_entries, found.value());
        return m_entries.front().image;
    }
    if (m_unreadable.contains(key))
        return {};
    if (auto pending = m_pending.find(key); pending != m_pending.end()) {
        const QImage image = pending->get();
        m_pending.erase(pending);
        ++m_decodedAhead;
        return keep(key, image);
    }
    // Decoded ahead at another size than the one drawn: not wanted after all.
    const QString prefix = path + QLatin1Char('@');
    for (auto other = m_pending.begin(); other != m_pending.end();) {
        if (other.key().startsWith(prefix))
            other = m_pending.erase(other);
        else
            ++other;
    }
    ++m_decodedWhenAsked;
    return keep(key, decode(path, size));
}

void ImageCache::keepOnly(const QList<std::pair<QString, QSize>> &pictures, qint64 spare)
{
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
        entry = m_entries.erase(entry);
    }
    setBudget(bytes);
}

bool ImageCache::wants(const QString &path, const QSize &size) const
{
    return m_wanted.isEmpty() || m_wanted.contains(keyOf(path, size));
}

void ImageCache::decodeAhead(const QString &path, const QSize &size)
{
    const QString key = keyOf(path, size);
    if (m_index.contains(key) || m_pending.contains(key) || m_unreadable.contains(key))
        return;
    try {
        m_pending.insert(key, std::async(std::launch::async, [path, size] {
                                  return decode(path, size);
                              }).share());
    } catch (const std::system_error &) {
        // No thread to be had: decoded when drawn, as any other picture.
    }
}

QImage ImageCache::keep(const QString &key, const QImage &image)
{
    if (image.isNull()) {
        m_unreadable.insert(key);
        return image;
    }
    m_entries.push_front({key, image});
    m_index.insert(key, m_entries.begin());
    m_used += image.sizeInBytes();
    trim();
    return image;
}

void ImageCache::setBudget(qint64 bytes)
{
    m_budget = bytes;
    trim();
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
    m_pending.clear();
    m_entries.clear();
    m_index.clear();
    m_unreadable.clear();
    m_wanted.clear();
    m_used = 0;
}

} // namespace movie
