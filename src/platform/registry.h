// SPDX-License-Identifier: MIT
// The few registry operations the book needs, shaped like advapi32's ANSI calls.
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

namespace platform {

// The platform library's one logging category, "tarquel.platform".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// Result codes of the registry calls, after the advapi32 error codes they stand for.
enum class RegResult {
    Success, // ERROR_SUCCESS
    NotFound, // ERROR_FILE_NOT_FOUND: no such key or value
    MoreData, // ERROR_MORE_DATA: the caller's buffer is too small
    AccessDenied, // ERROR_ACCESS_DENIED
    Error, // anything else, a bad handle included
};

// Value types with the numbers Windows gives them; a value of any other number is kept as it is.
enum class RegType : quint32 {
    RegNone = 0,
    RegSz = 1,
    RegExpandSz = 2,
    RegBinary = 3,
    RegDword = 4,
    RegMultiSz = 7,
    RegQword = 11,
};

enum class RegRoot { LocalMachine, CurrentUser };

// An open key; 0 is the null handle that every call but open and create refuses.
using RegKey = quintptr;
inline constexpr RegKey nullRegKey = 0;

// The few registry operations the book needs, shaped like advapi32's ANSI calls: key paths and
// value names are bytes in the system code page, subkeys separated by backslashes, and both are
// compared without regard to letter case.
class Registry
{
public:
    virtual ~Registry() = default;

    // RegOpenKeyExA for reading: a missing key is not created and *key is left untouched.
    virtual RegResult openKey(RegRoot root, const QByteArray &subKey, RegKey *key) = 0;

    // RegCreateKeyExA: opens the key for reading and writing, creating it and its parents.
    virtual RegResult createKey(RegRoot root, const QByteArray &subKey, RegKey *key) = 0;

    // RegQueryValueExA. With data null only *type and *size are filled in. Otherwise *size is
    // the buffer's size on entry and the data's size on return; a buffer that is too small gets
    // MoreData and the size it needs.
    virtual RegResult queryValue(RegKey key, const QByteArray &valueName, RegType *type, char *data,
                                 quint32 *size)
        = 0;

    // RegSetValueExA: stores exactly size bytes; a string's terminating NUL is the caller's.
    virtual RegResult setValue(RegKey key, const QByteArray &valueName, RegType type,
                               const char *data, quint32 size)
        = 0;

    // RegCloseKey.
    virtual RegResult closeKey(RegKey key) = 0;
};

// The registry every caller in the process goes through.
Registry &registry();

// Puts another implementation in place of the process's own; nullptr puts it back.
void setRegistry(Registry *replacement);

// Makes registry() a hive kept in the given file; an empty path puts the process's own back.
// A registry set by setRegistry() still comes first.
void setRegistryHivePath(const QString &path);

// The process's own registry: advapi32 on Windows, the per-user hive file elsewhere.
Registry &systemRegistry();

} // namespace platform
