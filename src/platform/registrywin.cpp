// SPDX-License-Identifier: MIT
// The registry on Windows, through advapi32's ANSI calls.
#include "registry.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform {

namespace {

// Passes each registry operation straight to its advapi32 call and turns the Windows error code
// into a RegResult. A RegKey here is the HKEY itself, cast to an integer and back, so no table of
// open keys is kept and each opened key has to be closed through closeKey().
HKEY rootKey(RegRoot root)
{
    return root == RegRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

HKEY handleOf(RegKey key)
{
    return reinterpret_cast<HKEY>(key);
}

// Codes without a RegResult of their own, such as ERROR_INVALID_HANDLE, become Error.
RegResult resultOf(LONG error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return RegResult::Success;
    case ERROR_FILE_NOT_FOUND:
        return RegResult::NotFound;
    case ERROR_MORE_DATA:
        return RegResult::MoreData;
    case ERROR_ACCESS_DENIED:
        return RegResult::AccessDenied;
    default:
        return RegResult::Error;
    }
}

// The registry itself, through advapi32's ANSI calls so that names and data cross in the
// system code page exactly as the callers converted them.
class RegistryWin final : public Registry
{
public:
    RegResult openKey(RegRoot root, const QByteArray &subKey, RegKey *key) override
    {
        HKEY opened = nullptr;
        const LONG error = RegOpenKeyExA(rootKey(root), subKey.constData(), 0, KEY_READ, &opened);
        // *key is written only on success, so a failed open leaves the caller's handle as it was.
        if (error == ERROR_SUCCESS)
            *key = reinterpret_cast<RegKey>(opened);
        return resultOf(error);
    }

    RegResult createKey(RegRoot root, const QByteArray &subKey, RegKey *key) override
    {
        HKEY created = nullptr;
        // Non-volatile, so the key outlasts a restart. Read access is asked for along with write,
        // so the same handle can also be queried.
        const LONG error = RegCreateKeyExA(rootKey(root), subKey.constData(), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                                           &created, nullptr);
        if (error == ERROR_SUCCESS)
            *key = reinterpret_cast<RegKey>(created);
        return resultOf(error);
    }

    RegResult queryValue(RegKey key, const QByteArray &valueName, RegType *type, char *data,
                         quint32 *size) override
    {
        DWORD valueType = REG_NONE;
        // A null size is passed on as null rather than as a pointer to 0.
        DWORD byteCount = size ? DWORD(*size) : 0;
        const LONG error
            = RegQueryValueExA(handleOf(key), valueName.constData(), nullptr, &valueType,
                               reinterpret_cast<LPBYTE>(data), size ? &byteCount : nullptr);
        // With ERROR_MORE_DATA, byteCount holds the size needed: for a value of 10 bytes and a
        // buffer of 4, *size becomes 10. After other errors *type and *size are left alone.
        if (error == ERROR_SUCCESS || error == ERROR_MORE_DATA) {
            if (type)
                *type = RegType(valueType);
            if (size)
                *size = quint32(byteCount);
        }
        return resultOf(error);
    }

    RegResult setValue(RegKey key, const QByteArray &valueName, RegType type, const char *data,
                       quint32 size) override
    {
        return resultOf(RegSetValueExA(handleOf(key), valueName.constData(), 0, DWORD(type),
                                       reinterpret_cast<const BYTE *>(data), DWORD(size)));
    }

    RegResult closeKey(RegKey key) override { return resultOf(RegCloseKey(handleOf(key))); }
};

} // namespace

Registry &systemRegistry()
{
    // Built at the first call and shared by all callers; it has no state of its own.
    static RegistryWin registry;
    return registry;
}

} // namespace platform
