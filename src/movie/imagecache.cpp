#include "imagecache.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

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
    QImage image = decode(path, size);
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
    // The newest entry always stays, even when it alone exceeds the budget.
    while (m_used > m_budget && m_entries.size() > 1) {
        const Entry &last = m_entries.back();
        m_used -= last.image.sizeInBytes();
        m_index.remove(last.key);
        m_entries.pop_back();
    }
}

void ImageCache::clear()
{
    m_entries.clear();
    m_index.clear();
    m_unreadable.clear();
    m_used = 0;
}

} // namespace movie
