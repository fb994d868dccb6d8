#include "imagecache.h"

#include <QImageReader>

namespace movie {

ImageCache::ImageCache(qint64 budgetBytes)
    : m_budget(budgetBytes)
{ }

QString ImageCache::keyOf(const QString &path, const QSize &size)
{
    return path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
}

QImage ImageCache::decode(const QString &path, const QSize &size)
{
    QImageReader reader(path);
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
    QImage image = decode(path, size);
    if (image.isNull())
        return image;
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
    m_used = 0;
}

} // namespace movie
