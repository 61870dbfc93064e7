#include "host/AppContext.h"

#include "host/StartupError.h"

#include <QResource>

#include <functional>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#endif

namespace {

constexpr std::size_t ContextStackSize = 8 * 1024 * 1024;

#ifdef Q_OS_WIN
// The thread routine in the system's calling convention.
DWORD WINAPI runWork(LPVOID work)
{
    (*static_cast<const std::function<void()> *>(work))();
    return 0;
}
#endif

// Keeps the calling thread on the processor it runs on for the life of the object, so that a
// thread it starts begins there too. The caller only waits for that thread: on one processor
// the hand-over both ways is a switch on the spot, where an idle second processor must first
// be woken (a few hundred microseconds on a virtual machine, twice, on the way to the window).
// Linux only: a new thread there inherits its creator's processors (on Windows it gets the
// process's). Without an answer from the system nothing is pinned.
class OnThisProcessor
{
public:
    OnThisProcessor()
    {
#ifdef Q_OS_LINUX
        const int cpu = sched_getcpu();
        if (cpu < 0 || cpu >= CPU_SETSIZE || pthread_getaffinity_np(pthread_self(), sizeof(m_before), &m_before) != 0)
            return;
        cpu_set_t here;
        CPU_ZERO(&here);
        CPU_SET(cpu, &here);
        m_pinned = pthread_setaffinity_np(pthread_self(), sizeof(here), &here) == 0;
#endif
    }
    ~OnThisProcessor()
    {
#ifdef Q_OS_LINUX
        if (m_pinned)
            pthread_setaffinity_np(pthread_self(), sizeof(m_before), &m_before);
#endif
    }
    OnThisProcessor(const OnThisProcessor &) = delete;
    OnThisProcessor &operator=(const OnThisProcessor &) = delete;

private:
#ifdef Q_OS_LINUX
    cpu_set_t m_before;
    bool m_pinned = false;
#endif
};

// A bare system thread with the given stack, joined before returning; false when it cannot
// start. Not a QThread: that sets up thread data and an event dispatcher that this one piece
// of work never uses, most of a millisecond on the way to the window.
bool runOnThread(const std::function<void()> &work, std::size_t stackSize)
{
    const OnThisProcessor pinned;
#ifdef Q_OS_WIN
    HANDLE thread = CreateThread(nullptr, stackSize, &runWork, const_cast<std::function<void()> *>(&work),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
#else
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, stackSize) == 0 &&
                         pthread_create(
                             &thread, &attributes,
                             [](void *argument) -> void * {
                                 (*static_cast<const std::function<void()> *>(argument))();
                                 return nullptr;
                             },
                             const_cast<std::function<void()> *>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_join(thread, nullptr);
    return started;
#endif
}

} // namespace

AppContext AppContext::build()
{
    AppContext context;
    context.config = AppConfig::get();
    const QString icon = context.config.appIconResource(context.config.defaultIconColour);
    // Read as a resource, not through a file object: no QObject is made on this thread.
    const QResource resource(icon);
    static const QByteArray pngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    if (resource.isValid())
        context.defaultIconPng = resource.uncompressedData();
    if (!context.defaultIconPng.startsWith(pngSignature))
        throw std::runtime_error(QStringLiteral("the default window icon %1 is missing").arg(icon).toStdString());
    return context;
}

QImage AppContext::defaultIcon() const
{
    // The format named: left to guess, the reader asks every image plugin.
    return QImage::fromData(defaultIconPng, "PNG");
}

AppContext AppContext::buildOnThread()
{
    std::optional<AppContext> context;
    std::optional<QString> failure;
    const std::function<void()> work = [&] {
        try {
            context = build();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
    };
    if (!runOnThread(work, ContextStackSize))
        throw StartupError(QStringLiteral("unable to create thread with 8MiB stack"));
    if (failure)
        throw StartupError(QStringLiteral("the generated application context failed during its creation: %1").arg(*failure));
    return std::move(*context);
}
