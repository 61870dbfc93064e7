/*
 * Finds, loads and caches plugin libraries, then looks up symbols in them. A call to resolve takes
 * the shared state's mutex, reuses the library cached under that name or tries the search folders
 * in turn, and returns the symbol's address. Failures leave their text in the shared state, where
 * lastError reads it under the same mutex.
 */
#include "host/config/PluginLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <map>
#include <memory>
#include <mutex>

namespace {

struct Loaded
{
    std::mutex mutex;
    std::map<QString, std::unique_ptr<QLibrary>> libraries; // never unloaded: objects outlive callers
    QString lastError;
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}

} // namespace

QStringList PluginLibrary::searchPaths()
{
    QStringList paths;
    // applicationDirPath needs an application object, so without one these two folders are left
    // out.
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath();
        paths << here + QStringLiteral("/plugins") << here + QStringLiteral("/../lib/quvenda/plugins");
    }
#ifdef QUVENDA_PLUGIN_BUILD_DIR
    // Tests and benchmarks live in folders of their own across the build tree.
    paths << QStringLiteral(QUVENDA_PLUGIN_BUILD_DIR);
#endif
    return paths;
}

void *PluginLibrary::resolve(const QString &name, const char *symbol)
{
    Loaded &state = loaded();
    const std::lock_guard lock(state.mutex);
    auto found = state.libraries.find(name);
    if (found == state.libraries.end()) {
        QStringList tried;
        std::unique_ptr<QLibrary> library;
        for (const QString &folder : searchPaths()) {
            auto candidate = std::make_unique<QLibrary>(QDir(folder).filePath(name));
            if (candidate->load()) {
                library = std::move(candidate);
                break;
            }
            tried << candidate->errorString();
        }
        if (!library) {
            state.lastError = QStringLiteral("plugin %1 not found: %2").arg(name, tried.join(QStringLiteral("; ")));
            return nullptr;
        }
        // Only a loaded library is cached, so a failed search is repeated on the next call.
        found = state.libraries.emplace(name, std::move(library)).first;
    }
    void *address = reinterpret_cast<void *>(found->second->resolve(symbol));
    // A later success does not clear the text, so it is meaningful only right after a null result.
    if (!address)
        state.lastError = found->second->errorString();
    return address;
}

QString PluginLibrary::lastError()
{
    Loaded &state = loaded();
    const std::lock_guard lock(state.mutex);
    return state.lastError;
}
