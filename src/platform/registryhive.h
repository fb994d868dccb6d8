// SPDX-License-Identifier: MIT
// The registry kept in one text file per user, written whole and atomically under a lock.
#pragma once

#include "registry.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace platform {

// The registry kept in one text file per user. Every call reads the file afresh, and every
// change is written back whole and atomically under a lock file beside it, so two books running
// at once never lose each other's values. A file that cannot be parsed is renamed aside before
// anything new is written, never overwritten; so is an empty file or one over 1 MB.
//
// The file holds one section per key and one line per value with its type and raw bytes:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Tarquel\B19980712007]
//   "soundOn" = REG_SZ 31 00 ; "1"
//
// Text after ';' and lines starting with '#' are for people and ignored on reading. In key and
// value names '%', '"' and bytes outside printable ASCII are written as %XX.
class RegistryHive : public Registry
{
public:
    // A value that goes into the hive when its file is first created, as a book's installer
    // would have put it into the registry on Windows.
    struct Seed
    {
        RegRoot root = RegRoot::LocalMachine;
        QByteArray subKey;
        QByteArray valueName;
        RegType type = RegType::RegSz;
        QByteArray data;
    };

    // An empty path means defaultPath(), looked up again at every call.
    explicit RegistryHive(const QString &path = {});

    // Values written only by the write that creates the file; an existing file, even one
    // without them, is never seeded.
    void setSeeds(const QList<Seed> &seeds) { m_seeds = seeds; }
    // Creates the file with the seeds when there is none yet. Success when the file exists
    // afterwards, whoever made it.
    RegResult createIfMissing();

    // The per-user file: <generic config folder>/tarquel/registry.hive.
    static QString defaultPath();

    // The file this hive is kept in.
    QString path() const;

    RegResult openKey(RegRoot root, const QByteArray &subKey, RegKey *key) override;
    RegResult createKey(RegRoot root, const QByteArray &subKey, RegKey *key) override;
    RegResult queryValue(RegKey key, const QByteArray &valueName, RegType *type, char *data,
                         quint32 *size) override;
    RegResult setValue(RegKey key, const QByteArray &valueName, RegType type, const char *data,
                       quint32 size) override;
    RegResult closeKey(RegKey key) override;

private:
    struct OpenKey
    {
        RegRoot root = RegRoot::LocalMachine;
        QList<QByteArray> path;
        bool writable = false;
    };

    RegKey addHandle(RegRoot root, const QList<QByteArray> &path, bool writable);
    // path(), cleared of what killed writers left there the first time it is used.
    QString filePath();

    QString m_path;
    QList<Seed> m_seeds;
    QSet<QString> m_tidied;
    QElapsedTimer m_heldUp; // since a wait for the lock ran out
    QHash<RegKey, OpenKey> m_openKeys;
    RegKey m_nextHandle = 1;
};

} // namespace platform
