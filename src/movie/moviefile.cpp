#include "moviefile.h"

#include "imagecache.h"
#include "logging.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QResource>
#include <atomic>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace movie {

namespace {
std::atomic_int nextRoot {1};
}

std::shared_ptr<MovieFile> MovieFile::open(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        qCWarning(lcMovie) << "cannot load movie" << path << ":" << why;
        return nullptr;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("no such file"));

    std::shared_ptr<MovieFile> file(new MovieFile);
    file->m_filePath = info.absoluteFilePath();
    file->m_root = QStringLiteral("/movie-%1").arg(nextRoot++);
    // Mapped by us, so that pages already decoded can be let go again.
    file->m_file = std::make_unique<QFile>(file->m_filePath);
    if (!file->m_file->open(QIODevice::ReadOnly))
        return fail(file->m_file->errorString());
    file->m_size = file->m_file->size();
    file->m_data = file->m_file->map(0, file->m_size);
    if (!file->m_data || !QResource::registerResource(file->m_data, file->m_root))
        return fail(QStringLiteral("not a movie file"));
    file->m_cache = std::make_unique<ImageCache>();

    QFile manifest(QLatin1Char(':') + file->m_root + QStringLiteral("/movie.json"));
    if (!manifest.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the movie has no manifest"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(manifest.readAll(), &parseError);
    if (!doc.isObject())
        return fail(QStringLiteral("broken manifest: ") + parseError.errorString());
    file->m_manifest = doc.object();
    if (file->kind().isEmpty())
        return fail(QStringLiteral("the manifest names no kind"));
    return file;
}

MovieFile::~MovieFile()
{
    if (m_cache)
        m_cache->clear();
    if (m_data) {
        QResource::unregisterResource(m_data, m_root);
        m_file->unmap(m_data);
    }
}

QString MovieFile::kind() const
{
    return m_manifest.value(QLatin1String("kind")).toString();
}

double MovieFile::frameRate() const
{
    return m_manifest.value(QLatin1String("stage"))
        .toObject()
        .value(QLatin1String("frameRate"))
        .toDouble(8);
}

QString MovieFile::assetPath(const QString &name) const
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return {};
    const QString path = QLatin1Char(':') + m_root + QLatin1Char('/') + name;
    return QFileInfo::exists(path) ? path : QString();
}

QByteArray MovieFile::readAsset(const QString &name) const
{
    QFile f(assetPath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QSize MovieFile::imageSize(const QString &name) const
{
    return QImageReader(assetPath(name)).size();
}

QImage MovieFile::image(const QString &name, const QSize &size) const
{
    const QString path = assetPath(name);
    if (path.isEmpty())
        return {};
    const bool decode = !m_cache->contains(path, size);
    QImage image = m_cache->image(path, size);
    if (decode)
        releaseReadPages();
    return image;
}

void MovieFile::releaseReadPages() const
{
#ifdef Q_OS_LINUX
    if (m_data)
        madvise(m_data, size_t(m_size), MADV_DONTNEED);
#endif
}

void MovieFile::prefetch(const QString &name, const QSize &size) const
{
    const QString path = assetPath(name);
    if (!path.isEmpty() && !m_cache->contains(path, size)) {
        m_cache->image(path, size);
        releaseReadPages();
    }
}

} // namespace movie
