// SPDX-License-Identifier: MIT
// The JSON text of a local store, written in one pass into one buffer.
#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace movie {

// The same bytes as QJsonDocument(object).toJson(QJsonDocument::Indented),
// several times faster: each value is appended once to a buffer that grows
// at the end, where Qt's writer inserts into the middle of its output.
// sizeHint, the length of the last text written, saves growing the buffer.
QByteArray toIndentedJson(const QJsonObject &object, qsizetype sizeHint = 0);

} // namespace movie
