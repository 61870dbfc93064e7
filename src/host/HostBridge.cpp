/*
 * Forwards commands to the dispatcher and subscriptions to the event source, and publishes the
 * latest constructed bridge through one atomic pointer that current() and isNativeHost() read.
 * Both forms of invoke start the same dispatch and differ in delivery: one turns a failed reply
 * into an exception inside the future, the other hands the whole reply to a callback. The bridge
 * keeps only references, so the dispatcher and events must outlive it.
 */
#include "host/HostBridge.h"

#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/CommandError.h"
#include "host/dispatch/HostEvents.h"

#include <QPointer>
#include <QThread>

#include <atomic>

namespace {
std::atomic<HostBridge *> currentBridge{nullptr};
}

HostBridge::HostBridge(CommandDispatcher &dispatcher, HostEvents &events, const HostServices *services)
    : m_dispatcher(dispatcher), m_events(events), m_services(services)
{
    currentBridge.store(this);
}

HostBridge::~HostBridge()
{
    HostBridge *self = this;
    // Clears the pointer only while it still names this bridge; if a second bridge has been
    // constructed since, that one stays published.
    currentBridge.compare_exchange_strong(self, nullptr);
}

HostBridge *HostBridge::current()
{
    return currentBridge.load();
}

bool HostBridge::isNativeHost()
{
    return current() != nullptr;
}

QFuture<QJsonValue> HostBridge::invoke(const QString &name, const QJsonObject &args) const
{
    return m_dispatcher.dispatch(name, args).then([](const CommandReply &reply) {
        if (!reply.ok)
            throw CommandError(reply.error);
        return reply.value;
    });
}

void HostBridge::invoke(const QString &name, const QJsonObject &args, QObject *context,
                        std::function<void(const CommandReply &reply)> done) const
{
    QFuture<CommandReply> future = m_dispatcher.dispatch(name, args);
    // A finished reply is delivered directly only when the caller is already on the context's
    // thread; otherwise the continuation carries it to the target's thread.
    if (future.isFinished() && context && QThread::currentThread() == context->thread()) {
        done(future.result());
        return;
    }
    // Without a context the answer is still delivered, on the GUI thread.
    QObject *target = context ? context : static_cast<QObject *>(&m_dispatcher);
    future.then(target, [done = std::move(done)](const CommandReply &reply) { done(reply); });
}

QMetaObject::Connection HostBridge::listen(const QString &event, QObject *context,
                                           std::function<void(const HostEvent &event)> handler) const
{
    return m_events.listen(event, context, std::move(handler));
}
