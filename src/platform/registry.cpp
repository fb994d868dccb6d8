// SPDX-License-Identifier: MIT
// The registry every caller goes through: a test's stand-in, a hive at a path, or the system's.
#include "registry.h"

#include "registryhive.h"

#include <memory>

namespace platform {

Q_LOGGING_CATEGORY(lcPlatform, "tarquel.platform")

namespace {

Registry *g_replacement = nullptr;
std::unique_ptr<RegistryHive> g_hiveAtPath;

} // namespace

Registry &registry()
{
    if (g_replacement)
        return *g_replacement;
    if (g_hiveAtPath)
        return *g_hiveAtPath;
    return systemRegistry();
}

void setRegistry(Registry *replacement)
{
    g_replacement = replacement;
}

void setRegistryHivePath(const QString &path)
{
    if (path.isEmpty())
        g_hiveAtPath.reset();
    else
        g_hiveAtPath = std::make_unique<RegistryHive>(path);
}

} // namespace platform
