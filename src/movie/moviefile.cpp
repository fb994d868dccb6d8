// SPDX-License-Identifier: MIT
// The movie file: the resource container checked before Qt maps it, the manifest and asset paths.
#include "moviefile.h"

#include "imagecache.h"
#include "logging.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QResource>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace movie {

namespace {

std::atomic_int nextRoot {1};

// The binary resource container as rcc writes it: a header ("qres", the
// version, the offsets of the tree, data and names sections, and from
// version 3 the flags of the compressions used), then the sections. The
// tree is an array of fixed-size nodes, node 0 the root directory; a
// directory names a range of child nodes, a file an entry in the data
// section (a 32-bit length, then the bytes); every node names an entry in
// the names section (a 16-bit length in UTF-16 units, a 32-bit hash, the
// units). All numbers are big-endian. Qt follows the offsets without
// looking, so they are checked here first.
class ContainerCheck
{
public:
    ContainerCheck(const uchar *data, qint64 size)
        : m_data(data)
        , m_size(size)
    { }

    QString problem()
    {
        if (!m_data || m_size < 20)
            return QStringLiteral("too short for a movie file");
        if (memcmp(m_data, "qres", 4) != 0)
            return QStringLiteral("not a movie file");
        const quint32 version = be32(4);
        if (version < 1 || version > 3)
            return QStringLiteral("unknown version %1 of the movie container").arg(version);
        const qint64 header = version >= 3 ? 24 : 20;
        if (m_size < header)
            return QStringLiteral("the movie file's header is cut short");
        if (version >= 3 && (be32(20) & ~quint32(zlibFlag | zstdFlag)) != 0)
            return QStringLiteral("the movie file uses an unknown compression");
        const qint64 tree = be32(8);
        const qint64 data = be32(12);
        const qint64 names = be32(16);
        for (qint64 at : {tree, data, names}) {
            if (at < header || at >= m_size)
                return QStringLiteral("a section of the movie file lies outside it");
        }
        // Each section runs to the start of the next one, the last to the end.
        m_tree = section(tree, {data, names});
        m_dataSection = section(data, {tree, names});
        m_names = section(names, {tree, data});
        m_nodeSize = version >= 2 ? 22 : 14;
        return walkTree();
    }

private:
    struct Section
    {
        qint64 begin = 0;
        qint64 end = 0;
        bool holds(qint64 offset, qint64 length) const
        {
            return offset >= 0 && length >= 0 && offset <= end - begin
                && length <= end - begin - offset;
        }
    };

    static constexpr quint16 zlibFlag = 0x01;
    static constexpr quint16 directoryFlag = 0x02;
    static constexpr quint16 zstdFlag = 0x04;

    quint32 be32(qint64 at) const { return qFromBigEndian<quint32>(m_data + at); }
    quint16 be16(qint64 at) const { return qFromBigEndian<quint16>(m_data + at); }

    Section section(qint64 begin, std::initializer_list<qint64> others) const
    {
        qint64 end = m_size;
        for (qint64 other : others) {
            if (other > begin)
                end = std::min(end, other);
        }
        return {begin, end};
    }

    QString walkTree()
    {
        const qint64 nodeCount = (m_tree.end - m_tree.begin) / m_nodeSize;
        if (nodeCount < 1)
            return QStringLiteral("the movie file holds nothing");
        // Every node is reached once, from its one parent: no cycles, no
        // shared children, so the walk ends and so does any lookup.
        std::vector<bool> seen(size_t(nodeCount), false);
        std::vector<qint64> pending {0};
        seen[0] = true;
        while (!pending.empty()) {
            const qint64 node = pending.back();
            pending.pop_back();
            const qint64 at = m_tree.begin + node * m_nodeSize;
            const qint64 nameOffset = be32(at);
            if (!m_names.holds(nameOffset, 6)
                || !m_names.holds(nameOffset + 6, 2 * qint64(be16(m_names.begin + nameOffset))))
                return QStringLiteral("a name in the movie file lies outside its section");
            const quint16 flags = be16(at + 4);
            if (flags & ~(zlibFlag | directoryFlag | zstdFlag))
                return QStringLiteral("an entry of the movie file is of no known kind");
            if (node == 0 && !(flags & directoryFlag))
                return QStringLiteral("the movie file's root is no folder");
            if (flags & directoryFlag) {
                const qint64 count = be32(at + 6);
                const qint64 first = be32(at + 10);
                if (first < 1 || count > nodeCount - first)
                    return QStringLiteral("a folder of the movie file lies outside it");
                for (qint64 child = first; child < first + count; ++child) {
                    if (seen[size_t(child)])
                        return QStringLiteral("the movie file's folders overlap");
                    seen[size_t(child)] = true;
                    pending.push_back(child);
                }
            } else {
                const qint64 dataOffset = be32(at + 10);
                if (!m_dataSection.holds(dataOffset, 4))
                    return QStringLiteral("an entry of the movie file lies outside it");
                const qint64 length = be32(m_dataSection.begin + dataOffset);
                // Compressed data starts with its expanded size.
                if (!m_dataSection.holds(dataOffset + 4, length)
                    || ((flags & (zlibFlag | zstdFlag)) && length < 4))
                    return QStringLiteral("an entry of the movie file lies outside it");
            }
        }
        return {};
    }

    const uchar *m_data;
    qint64 m_size;
    Section m_tree;
    Section m_dataSection;
    Section m_names;
    qint64 m_nodeSize = 22;
};

#ifdef Q_OS_LINUX
// The file a mapped range of this process comes from, and where in it the
// range starts, as /proc/self/maps tells: "begin-end perms offset
// major:minor inode path".
struct MappedOrigin
{
    QByteArray path;
    qint64 offset = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

MappedOrigin mappedOrigin(const uchar *data, qint64 size)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const auto begin = quintptr(data);
    const auto end = begin + quintptr(size);
    for (QByteArray line = maps.readLine(); !line.isEmpty(); line = maps.readLine()) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        QList<QByteArray> words;
        for (const QByteArray &field : fields) {
            if (!field.isEmpty())
                words << field;
        }
        if (words.size() < 6)
            continue;
        const qsizetype dash = words.at(0).indexOf('-');
        bool ok1 = false;
        bool ok2 = false;
        const quintptr from = words.at(0).left(dash).toULongLong(&ok1, 16);
        const quintptr to = words.at(0).mid(dash + 1).toULongLong(&ok2, 16);
        if (!ok1 || !ok2 || begin < from || begin >= to)
            continue;
        // The whole range in one mapping of a file, or no origin at all.
        if (end > to || !words.at(5).startsWith('/'))
            return {};
        const qsizetype colon = words.at(3).indexOf(':');
        bool ok3 = false;
        bool ok4 = false;
        bool ok5 = false;
        bool ok6 = false;
        const quint64 offset = words.at(2).toULongLong(&ok3, 16);
        const uint major = words.at(3).left(colon).toUInt(&ok4, 16);
        const uint minor = words.at(3).mid(colon + 1).toUInt(&ok5, 16);
        const quint64 inode = words.at(4).toULongLong(&ok6);
        if (!ok3 || !ok4 || !ok5 || !ok6 || inode == 0)
            return {};
        MappedOrigin origin;
        // The rest of the line, spaces in the name included.
        origin.path = line.mid(line.indexOf('/')).chopped(line.endsWith('\n') ? 1 : 0);
        origin.offset = qint64(offset + (begin - from));
        origin.device = makedev(major, minor);
        origin.inode = ino_t(inode);
        return origin;
    }
    return {};
}

// Copies size bytes of the file in, from offset, to out's position: with
// copy_file_range, or sendfile where the two files do not allow that.
// The count of bytes copied; short when the copy broke off.
qint64 kernelCopy(int in, qint64 offset, int out, qint64 size, int *error)
{
    qint64 done = 0;
    bool useSendfile = false;
    while (done < size) {
        const size_t chunk = size_t(std::min<qint64>(size - done, 1 << 30));
        ssize_t n;
        if (!useSendfile) {
            loff_t from = offset + done;
            n = copy_file_range(in, &from, out, nullptr, chunk, 0);
            if (n < 0 && done == 0
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP
                    || errno == EBADF)) {
                useSendfile = true;
                continue;
            }
        } else {
            off_t from = off_t(offset + done);
            n = sendfile(out, in, &from, chunk);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : 0;
            break;
        }
        done += n;
    }
    return done;
}
#endif

} // namespace

bool MovieFile::writeBytes(int fd, const uchar *data, qint64 size, QString *error)
{
    auto fail = [&](int code) {
        if (error)
            *error = code ? QString::fromLocal8Bit(strerror(code))
                          : QStringLiteral("the file could not take every byte");
        return false;
    };
    qint64 done = 0;
#ifdef Q_OS_LINUX
    if (const MappedOrigin origin = mappedOrigin(data, size); origin.offset >= 0) {
        // The same file as the one mapped, not another one put at its path since.
        const int in = ::open(origin.path.constData(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (in >= 0 && fstat(in, &info) == 0 && info.st_dev == origin.device
            && info.st_ino == origin.inode && origin.offset + size <= info.st_size) {
            int code = 0;
            done = kernelCopy(in, origin.offset, fd, size, &code);
            if (done > 0 && done < size) {
                ::close(in);
                return fail(code);
            }
        }
        if (in >= 0)
            ::close(in);
    }
#endif
#ifdef Q_OS_UNIX
    // Not mapped, or no kernel copy between these files: written from memory.
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(std::min<qint64>(size - done, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : 0);
        done += n;
    }
    return true;
#else
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return fail(0);
    if (file.write(reinterpret_cast<const char *>(data), size) != size) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
#endif
}

// The stage is 800 x 600 at 8 frames a second; sizes and rates far from
// that are a broken manifest, and would overflow the pixel sizes and the
// frame arithmetic of the player.
QString MovieFile::stageProblem(const QJsonObject &manifest)
{
    const QJsonValue stageValue = manifest.value(QLatin1String("stage"));
    if (stageValue.isUndefined())
        return {};
    const QJsonObject stage = stageValue.toObject();
    if (!stageValue.isObject())
        return QStringLiteral("the manifest's stage is no object");
    auto inRange = [&](const char *key, double lowest, double highest) {
        const QJsonValue v = stage.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        const double n = v.toDouble(std::numeric_limits<double>::quiet_NaN());
        return n >= lowest && n <= highest; // false for NaN and for non-numbers
    };
    if (!inRange("width", 1, 4096) || !inRange("height", 1, 4096))
        return QStringLiteral("the stage size is out of bounds");
    if (!inRange("frameRate", 1, 120))
        return QStringLiteral("the frame rate is out of bounds");
    return {};
}

QString MovieFile::containerProblem(const uchar *data, qint64 size)
{
    return ContainerCheck(data, size).problem();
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
    if (file->m_size <= 0)
        return fail(QStringLiteral("the file is empty"));
    uchar *data = file->m_file->map(0, file->m_size);
    if (!data)
        return fail(file->m_file->errorString());
    if (const QString problem = containerProblem(data, file->m_size); !problem.isEmpty()) {
        file->m_file->unmap(data);
        return fail(problem);
    }
    if (!QResource::registerResource(data, file->m_root)) {
        file->m_file->unmap(data);
        return fail(QStringLiteral("not a movie file"));
    }
    // Only a registered mapping is undone by the destructor.
    file->m_data = data;
    file->m_cache = std::make_unique<ImageCache>();
    // The destructor waits for the cache's decodes before the mapping goes.
    file->m_cache->setAfterDecode([movie = file.get()] { movie->releaseReadPages(); });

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
    if (const QString problem = stageProblem(file->m_manifest); !problem.isEmpty())
        return fail(problem);
    file->readSmallerCopies();
    return file;
}

void MovieFile::readSmallerCopies()
{
    // "smallerCopies": {"picture": [{"file": "copy", "width": w, "height": h}, ...]}.
    // A copy that is not in the movie, or whose size makes no sense, is passed over, so
    // the picture itself is drawn instead.
    const QJsonObject all = m_manifest.value(QLatin1String("smallerCopies")).toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        QList<Copy> copies;
        for (const QJsonValue value : it.value().toArray()) {
            const QJsonObject o = value.toObject();
            const QSize size(o.value(QLatin1String("width")).toInt(),
                             o.value(QLatin1String("height")).toInt());
            const QString path = assetPath(o.value(QLatin1String("file")).toString());
            if (!path.isEmpty() && size.width() > 0 && size.height() > 0 && size.width() <= 16384
                && size.height() <= 16384)
                copies.append({path, size});
        }
        std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
            return qint64(a.size.width()) * a.size.height()
                < qint64(b.size.width()) * b.size.height();
        });
        if (!copies.isEmpty())
            m_copies.insert(it.key(), copies);
    }
}

QString MovieFile::picturePath(const QString &name, const QSize &size) const
{
    if (size.isValid()) {
        for (const Copy &copy : m_copies.value(name)) {
            if (copy.size.width() >= size.width() && copy.size.height() >= size.height())
                return copy.path;
        }
    }
    return assetPath(name);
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
    {
        const std::shared_lock lock(m_pathsLock);
        if (const auto found = m_paths.constFind(name); found != m_paths.constEnd())
            return *found;
    }
    QString path = QLatin1Char(':') + m_root + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path))
        path.clear();
    const std::unique_lock lock(m_pathsLock);
    m_paths.insert(name, path);
    return path;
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
    const QString path = picturePath(name, size);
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
    const QString path = picturePath(name, size);
    if (!path.isEmpty() && size.isValid())
        m_cache->prefetch(path, size);
}

void MovieFile::keepOnly(const QList<std::pair<QString, QSize>> &pictures, qint64 spare) const
{
    QList<std::pair<QString, QSize>> paths;
    paths.reserve(pictures.size());
    for (const auto &[name, size] : pictures) {
        if (const QString path = picturePath(name, size); !path.isEmpty())
            paths.append({path, size});
    }
    m_cache->keepOnly(paths, spare);
}

void MovieFile::decodeAhead(const QString &name, const QSize &size) const
{
    const QString path = picturePath(name, size);
    if (!path.isEmpty() && size.isValid())
        m_cache->decodeAhead(path, size);
}

} // namespace movie
