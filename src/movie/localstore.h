// SPDX-License-Identifier: MIT
// A local store of the player: named data per user, flushed atomically, never written over unread.
#pragma once

#include "jsonwriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace movie {

// A persistent local store of the player (a "shared object"): named data
// per user that outlives the run. Each flush replaces the file atomically,
// so a crash leaves the old or the new content, never a torn file. A file
// that cannot be read is moved aside; if even that fails, it is never
// written over.
class LocalStore
{
public:
    LocalStore(const QString &directory, const QString &name);

    const QString &name() const { return m_name; }
    QString filePath() const { return m_path; }

    const QJsonObject &data() const { return m_data; }
    QJsonValue value(const QString &key) const { return m_data.value(key); }
    void setValue(const QString &key, const QJsonValue &value);
    // The same with the value's text in the file already written, as the
    // store's writer would write it (one level in): the next flush copies
    // it instead of writing the value out again.
    void setValue(const QString &key, const QJsonValue &value, QByteArray text);
    void clear();

    // Writes the store to disk now; false when it could not, and then the
    // file on disk is the one before.
    bool flush();

    // The default folder: per user, under the platform's data location.
    static QString defaultDirectory();
    // Store names become file names: anything but letters, digits, '_' and
    // '-' is replaced, so no name can reach outside the folder.
    static QString fileNameFor(const QString &name);

private:
    void load();
    // What the file holds now, when it is small enough to keep a copy of.
    void noteOnDisk(const QByteArray &bytes);
    bool diskHolds(const QByteArray &bytes) const;

    QString m_name;
    QString m_directory;
    QString m_path;
    QJsonObject m_data;
    WrittenMembers m_written; // members of m_data whose text is known
    QByteArray m_text; // the last text written, its room kept for the next
    bool m_keptOff = false; // an unreadable file that could not be moved aside
    // A small file's bytes as last read or written, with its size and time
    // then: writing the same bytes again over an untouched file is skipped.
    QByteArray m_onDisk;
    QDateTime m_onDiskTime;
};

} // namespace movie
