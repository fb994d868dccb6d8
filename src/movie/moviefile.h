// SPDX-License-Identifier: MIT
// A movie file: a mapped Qt binary resource holding a movie.json manifest and its assets.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <shared_mutex>
#include <utility>

namespace movie {

class ImageCache;

// A movie file: a Qt binary resource holding a movie.json manifest and its
// assets. The file is mapped, not read, so assets cost nothing until used.
// A movie file carries data only; its behaviour is the runtime of its kind.
class MovieFile
{
public:
    ~MovieFile();
    MovieFile(const MovieFile &) = delete;
    MovieFile &operator=(const MovieFile &) = delete;

    // Nullptr and a reason when the file is missing or not a movie.
    static std::shared_ptr<MovieFile> open(const QString &path, QString *error = nullptr);

    // Why the bytes are no movie container that Qt can map safely; empty
    // when they are one. Every offset is checked against the size, so any
    // bytes at all may be given.
    static QString containerProblem(const uchar *data, qint64 size);
    // Writes the bytes to the file open for writing at fd, from its current
    // position. Bytes that lie in a mapped file (a resource of the program)
    // are copied by the kernel from that file, so they are neither read into
    // this process nor copied through it; other bytes are written as usual.
    // False and a reason when not every byte was written.
    static bool writeBytes(int fd, const uchar *data, qint64 size, QString *error = nullptr);
    // Why the manifest's stage cannot be played (a size or rate far out of
    // bounds); empty when it can.
    static QString stageProblem(const QJsonObject &manifest);

    const QString &filePath() const { return m_filePath; }
    // What every asset path of this movie starts with (":/movie-3/").
    QString resourcePrefix() const { return QLatin1Char(':') + m_root + QLatin1Char('/'); }
    const QJsonObject &manifest() const { return m_manifest; }
    QString kind() const;
    double frameRate() const;

    // Resource path of an asset (":/movie-3/pages/page1.png"), usable by Qt
    // classes that read files; empty when the movie lacks it.
    QString assetPath(const QString &name) const;
    QByteArray readAsset(const QString &name) const;
    QSize imageSize(const QString &name) const;
    // The image decoded at (about) the size it is drawn, from the cache. A picture the
    // movie also carries in smaller copies is read from the smallest copy at least that
    // size, and from the picture itself when no copy is large enough.
    QImage image(const QString &name, const QSize &size) const;
    // Decodes an image at a size ahead of its use, on a thread of the
    // cache's while the caller goes on, and keeps it, unless the pictures
    // last kept (keepOnly) leave it out: it was asked for before they changed.
    void prefetch(const QString &name, const QSize &size) const;
    // Decodes an image ahead on a thread of the cache's, kept only once it
    // is drawn at that size.
    void decodeAhead(const QString &name, const QSize &size) const;
    // Keeps these pictures (asset names and drawn sizes) decoded, and of the
    // others no more than `spare` bytes; see ImageCache::keepOnly.
    void keepOnly(const QList<std::pair<QString, QSize>> &pictures, qint64 spare) const;
    ImageCache &imageCache() const { return *m_cache; }
    // Lets the system drop the file's pages from memory once what was read
    // from them is decoded; they come back from the page cache when needed.
    void releaseReadPages() const;
    // The resource path the picture is decoded from at that size: the
    // cache knows it by this path.
    QString picturePath(const QString &name, const QSize &size) const;

private:
    MovieFile() = default;
    void readSmallerCopies();

    struct Copy
    {
        QString path;
        QSize size;
    };

    QString m_filePath;
    QString m_root;
    std::unique_ptr<QFile> m_file;
    uchar *m_data = nullptr;
    qint64 m_size = 0;
    QJsonObject m_manifest;
    std::unique_ptr<ImageCache> m_cache;
    // By picture, its smaller copies, the smallest first.
    QHash<QString, QList<Copy>> m_copies;
    // Each asset's path once looked up, or empty when it has none: every
    // stripe of every frame asks for the pictures it draws, and a look in
    // the resources takes their one global lock.
    mutable std::shared_mutex m_pathsLock;
    mutable QHash<QString, QString> m_paths;
};

} // namespace movie
