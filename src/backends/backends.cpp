// SPDX-License-Identifier: MIT
// Finding and loading the audio and network module, once, on first use or ahead of it.
#include "backends.h"

#include <QLoggingCategory>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#else
#include <QCoreApplication>
#include <QLibrary>
#endif

namespace backends {

namespace {

Q_LOGGING_CATEGORY(lcBackends, "tarquel.backends")

constexpr const char entryName[] = "ebook_backends_api";

const Api *load()
{
    QString why;
    EbookBackendsEntry entry = nullptr;
#ifdef Q_OS_UNIX
    // By its bare name: the loader looks in the folders the executable names
    // for itself (its own folder), never in the current one. The module stays
    // loaded to the end: its streams are torn down after the event loop.
    if (void *handle = dlopen(EBOOK_BACKENDS_FILE, RTLD_NOW | RTLD_LOCAL)) {
        entry = reinterpret_cast<EbookBackendsEntry>(dlsym(handle, entryName));
        if (!entry)
            why = QString::fromLocal8Bit(dlerror());
    } else {
        why = QString::fromLocal8Bit(dlerror());
    }
#else
    static QLibrary library(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                            + QStringLiteral(EBOOK_BACKENDS_FILE));
    entry = reinterpret_cast<EbookBackendsEntry>(library.resolve(entryName));
    if (!entry)
        why = library.errorString();
#endif
    const Api *found = entry ? entry() : nullptr;
    if (found && found->version != apiVersion) {
        why = QStringLiteral("it is of another build (version %1, not %2)")
                  .arg(found->version)
                  .arg(apiVersion);
        found = nullptr;
    }
    if (!found)
        qCWarning(lcBackends) << "no sound and no downloads: cannot load" << EBOOK_BACKENDS_FILE
                              << why;
    return found;
}

struct Loader
{
    std::once_flag once;
    const Api *api = nullptr;
    std::mutex threadMutex;
    std::thread thread;

    const Api *get()
    {
        std::call_once(once, [this] { api = load(); });
        return api;
    }
    ~Loader()
    {
        // A preload still under way at the end is waited for, not cut off
        // inside the dynamic loader.
        const std::lock_guard lock(threadMutex);
        if (thread.joinable())
            thread.join();
    }
};

Loader &loader()
{
    static Loader instance;
    return instance;
}

} // namespace

const Api *api()
{
    return loader().get();
}

void preload()
{
    Loader &l = loader();
    const std::lock_guard lock(l.threadMutex);
    if (l.thread.joinable())
        return;
    try {
        l.thread = std::thread([&l] { l.get(); });
    } catch (const std::system_error &) {
        // No thread to be had: the first sound or download loads it.
    }
}

} // namespace backends
