// SPDX-License-Identifier: MIT
// Atomic, checked file replacement, and setting an unreadable file aside.
#pragma once

#include <QByteArray>
#include <QString>

namespace movie {

// Replaces the file at `path` with `bytes` at once: written unbuffered with
// every write checked, synced, then put in the old file's place, and the
// folder synced so that the new name holds. A full disk fails the write
// itself, so a failure before the new file takes the old one's place leaves
// the old file as it was; false then, with the reason in `error`. False too
// when the folder cannot be synced: the new file is in place, but a crash
// could still bring the old one back.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Moves a file that cannot be read out of the way, as
// "<path>.unreadable-<time>" (a number added when that is taken), so that
// nothing is ever written over it. The new name, or empty when it stays.
QString moveAside(const QString &path);

} // namespace movie
