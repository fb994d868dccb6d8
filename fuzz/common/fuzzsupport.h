// SPDX-License-Identifier: MIT
#pragma once

// What every fuzz target shares: a Qt application of the kind the code under
// test needs, a scratch folder for the files it opens, a resource packer for
// movie files made on the fly, and a way to stop on a broken promise.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzzing {

enum class AppKind { Core, Gui, Widgets };

// Starts the application once (offscreen platform, Qt's test locations so no
// real user's files are touched) and silences Qt's messages unless
// FUZZ_VERBOSE is set: every broken input would log, and logging is slow.
void startApplication(int *argc, char ***argv, AppKind kind);

// A folder of this process's own, on tmpfs when there is one: stores and
// hives sync every write, which costs nothing there.
QString scratchDir();
// Empties the scratch folder.
void clearScratch();
// Writes bytes to a file in the scratch folder and returns its path.
QString writeScratch(const QString &name, const QByteArray &data);
QByteArray readFile(const QString &path);

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Splits an input into parts at a separator line, so one input can carry
// several files or several commands.
QList<QByteArray> splitParts(const QByteArray &input, const QByteArray &separator);

// A Qt binary resource (the movie file format) holding the given files,
// paths relative to its root ("movie.json", "pages/p.png").
QByteArray packResources(const QList<QPair<QString, QByteArray>> &files);

// A property of the code that must hold for every input: abort so that the
// fuzzer keeps the input as a crash.
[[noreturn]] void broken(const char *what, const QString &detail = {});
inline void require(bool holds, const char *what, const QString &detail = {})
{
    if (!holds)
        broken(what, detail);
}

} // namespace fuzzing
