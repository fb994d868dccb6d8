// SPDX-License-Identifier: MIT
// The stores and the settings hive written on a file system that is full, or has room for only
// part of the new file: the write must fail, say so, and leave the old file as it was.
#include "movie/localstore.h"
#include "platform/registryhive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/statvfs.h>

using platform::RegistryHive;
using platform::RegKey;
using platform::RegResult;
using platform::RegRoot;
using platform::RegType;

namespace {

const QByteArray bookKey = "SOFTWARE\\Tarquel\\B19980712007";

// A small tmpfs mounted on a folder for the length of one test.
class SmallDisk
{
public:
    ~SmallDisk() { unmount(); }

    // Empty on success, otherwise why it could not be mounted.
    QString mount(const QString &folder, int kilobytes)
    {
        const QByteArray where = QFile::encodeName(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
            != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        m_folder = where;
        return {};
    }

    void unmount()
    {
        if (!m_folder.isEmpty())
            ::umount2(m_folder.constData(), MNT_DETACH);
        m_folder.clear();
    }

    // Takes up the free space until no more than `room` bytes are left.
    bool fill(qint64 room)
    {
        struct statvfs fs = {};
        if (::statvfs(m_folder.constData(), &fs) != 0)
            return false;
        const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
        QFile filler(QFile::decodeName(m_folder) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        for (qint64 left = free - room; left > 0; left -= block.size()) {
            if (filler.write(block.constData(), qMin<qint64>(left, block.size())) <= 0)
                break;
        }
        return ::statvfs(m_folder.constData(), &fs) == 0
            && qint64(fs.f_bavail) * qint64(fs.f_frsize) <= room;
    }

    void emptyFiller() { QFile::remove(QFile::decodeName(m_folder) + QStringLiteral("/filler")); }

private:
    QByteArray m_folder;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

// The folder's files by name, and the filler that takes up the room.
QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeOne(QStringLiteral("filler"));
    names.sort();
    return names;
}

RegResult put(RegistryHive &hive, const QByteArray &name, RegType type, const QByteArray &data)
{
    RegKey key = platform::nullRegKey;
    const RegResult created = hive.createKey(RegRoot::LocalMachine, bookKey, &key);
    if (created != RegResult::Success)
        return created;
    const RegResult set = hive.setValue(key, name, type, data.constData(), quint32(data.size()));
    hive.closeKey(key);
    return set;
}

QByteArray stored(RegistryHive &hive, const QByteArray &name)
{
    RegKey key = platform::nullRegKey;
    if (hive.openKey(RegRoot::LocalMachine, bookKey, &key) != RegResult::Success)
        return "<no key>";
    char buffer[16] = {};
    quint32 size = sizeof buffer;
    const RegResult result = hive.queryValue(key, name, nullptr, buffer, &size);
    hive.closeKey(key);
    return result == RegResult::Success ? QByteArray(buffer, size) : "<no value>";
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_disk = std::make_unique<SmallDisk>();
        const QString refused = m_disk->mount(m_dir->path(), 256);
        if (!refused.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs here (%1); "
                                            "the full-disk cases need root and CAP_SYS_ADMIN")
                                 .arg(refused)));
    }

    void cleanup()
    {
        m_disk.reset();
        m_dir.reset();
    }

    void storeKeepsOldFile_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::newRow("no room at all") << qint64(0);
        QTest::newRow("room for part of the file") << qint64(4096);
    }

    void storeKeepsOldFile()
    {
        QFETCH(qint64, room);
        const QString folder = m_dir->path();
        movie::LocalStore store(folder, QStringLiteral("n_B19980712007"));
        store.setValue(QStringLiteral("note"), QStringLiteral("six notes"));
        QVERIFY(store.flush());
        const QByteArray before = fileBytes(store.filePath());
        const QStringList filesBefore = entries(folder);

        QVERIFY(m_disk->fill(room));
        // Bigger than the room left, so that only part of it could be written.
        QJsonArray notes;
        for (int i = 0; i < 40; ++i)
            notes.append(QStringLiteral("第 %1 則註解，").arg(i).repeated(20));
        store.setValue(QStringLiteral("note"), notes);
        QVERIFY2(!store.flush(), "a write onto a full disk must not look done");
        QCOMPARE(fileBytes(store.filePath()), before);
        QCOMPARE(entries(folder), filesBefore);

        // Once there is room again the same store writes as usual.
        m_disk->emptyFiller();
        QVERIFY(store.flush());
        movie::LocalStore reread(folder, QStringLiteral("n_B19980712007"));
        QCOMPARE(reread.value(QStringLiteral("note")).toArray(), notes);
    }

    void hiveKeepsOldFile_data() { storeKeepsOldFile_data(); }

    void hiveKeepsOldFile()
    {
        QFETCH(qint64, room);
        const QString folder = m_dir->path();
        const QString path = folder + QStringLiteral("/registry.hive");
        RegistryHive hive(path);
        QCOMPARE(put(hive, "soundOn", RegType::RegSz, QByteArray("1", 2)), RegResult::Success);
        const QByteArray before = fileBytes(path);
        const QStringList filesBefore = entries(folder);

        QVERIFY(m_disk->fill(room));
        const QByteArray blob(4000, '\x5a');
        QVERIFY(put(hive, "blob", RegType::RegBinary, blob) != RegResult::Success);
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(entries(folder), filesBefore);
        QCOMPARE(stored(hive, "soundOn"), QByteArray("1", 2));
        // A change whose whole new file fits in the room left is made; with no room at all it
        // fails as the blob did, and the old file stays.
        const RegResult small = put(hive, "soundOn", RegType::RegSz, QByteArray("0", 2));
        if (room == 0) {
            QVERIFY(small != RegResult::Success);
            QCOMPARE(fileBytes(path), before);
            QCOMPARE(stored(hive, "soundOn"), QByteArray("1", 2));
        } else {
            QCOMPARE(small, RegResult::Success);
            QCOMPARE(stored(hive, "soundOn"), QByteArray("0", 2));
        }
        QCOMPARE(entries(folder), filesBefore);

        m_disk->emptyFiller();
        QCOMPARE(put(hive, "soundOn", RegType::RegSz, QByteArray("0", 2)), RegResult::Success);
        QCOMPARE(stored(hive, "soundOn"), QByteArray("0", 2));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SmallDisk> m_disk;
};

QTEST_GUILESS_MAIN(TestFullDisk)

#include "tst_fulldisk.moc"
