// SPDX-License-Identifier: MIT
// Finding and loading the audio and network module, once, on first use or ahead of it.
#include "backends.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#else
#include <QLibrary>
#endif

namespace backends {

namespace {

Q_LOGGING_CATEGORY(lcBackends, "tarquel.backends")

constexpr const char entryName[] = "ebook_backends_api";

// The module lies beside the executable that loads it.
const Api *load(const QString &folder)
{
    const QString file = folder + QLatin1Char('/') + QStringLiteral(EBOOK_BACKENDS_FILE);
    QString why;
    EbookBackendsEntry entry = nullptr;
    if (folder.isEmpty()) {
        why = QStringLiteral("no program folder to look in");
    } else {
#ifdef Q_OS_UNIX
        // It stays loaded to the end: its streams are torn down after the event loop.
        if (void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL)) {
            entry = reinterpret_cast<EbookBackendsEntry>(dlsym(handle, entryName));
            if (!entry)
                why = QString::fromLocal8Bit(dlerror());
        } else {
            why = QString::fromLocal8Bit(dlerror());
        }
#else
        static QLibrary library;
        library.setFileName(file);
        entry = reinterpret_cast<EbookBackendsEntry>(library.resolve(entryName));
        if (!entry)
            why = library.errorString();
#endif
    }
    const Api *found = entry ? entry() : nullptr;
    if (found && found->version != apiVersion) {
        why = QStringLiteral("it is of another build (version %1, not %2)")
                  .arg(found->version)
                  .arg(apiVersion);
        found = nullptr;
    }
    if (!found)
        qCWarning(lcBackends) << "no sound and no downloads: cannot load" << file << why;
    return found;
}

struct Loader
{
    std::once_flag once;
    const Api *api = nullptr;
    std::mutex threadMutex;
    std::thread thread;

    // `folder` is found on the caller's thread: the application's own path
    // is kept without a lock.
    const Api *get(const QString &folder)
    {
        std::call_once(once, [this, &folder] { api = load(folder); });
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

QString programFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

const Api *api()
{
    return loader().get(programFolder());
}

void preload()
{
    Loader &l = loader();
    const std::lock_guard lock(l.threadMutex);
    if (l.thread.joinable())
        return;
    try {
        l.thread = std::thread([&l, folder = programFolder()] { l.get(folder); });
    } catch (const std::system_error &) {
        // No thread to be had: the first sound or download loads it.
    }
}

} // namespace backends
