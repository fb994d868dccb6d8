// SPDX-License-Identifier: MIT
// The JSON text of a local store, written in one pass into one buffer.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringView>

#include <map>

namespace movie {

// The same bytes as QJsonDocument(object).toJson(QJsonDocument::Compact),
// several times faster: each value is appended once to a buffer that grows
// at the end, where Qt's writer inserts into the middle of its output.
// sizeHint, the length of the last text written, saves growing the buffer.
// Without indentation a store is under half the bytes, and a store is
// written and synced whole at every change.
QByteArray toCompactJson(const QJsonObject &object, qsizetype sizeHint = 0);

// The members of an object whose text is already written: the bytes the
// writer would give for the value of the member of that name.
using WrittenMembers = std::map<QString, QByteArray>;

// The same, with the members named in `written` copied from their text
// instead of written out from `object` (whose member of that name the text
// must stand for).
QByteArray toCompactJson(const QJsonObject &object, const WrittenMembers &written,
                         qsizetype sizeHint = 0);

// The same into `out`, emptied first and grown only where its room is short:
// a buffer kept from one text to the next needs no new memory.
void writeCompactJson(QByteArray &out, const QJsonObject &object, const WrittenMembers &written);

// Appends a text as the writer writes it: quoted, escaped, UTF-8.
void appendJsonString(QByteArray &out, QStringView text);

} // namespace movie
