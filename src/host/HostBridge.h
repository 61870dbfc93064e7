#pragma once

#include "host/dispatch/CommandReply.h"
#include "host/dispatch/HostEvent.h"

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>

#include <functional>

#include "host/services/HostServices.h"

class CommandDispatcher;
class HostEvents;
class QObject;

// The application layer's way into the host: named commands (`invoke`), host events
// (`listen`), the host's built-in parts (`service<HttpService>()` and the like) and the test
// whether it runs inside the native host. The host creates one bridge at start and hands it
// to the page factory; it is also reachable as current().
class HostBridge
{
public:
    HostBridge(CommandDispatcher &dispatcher, HostEvents &events, const HostServices *services = nullptr);
    ~HostBridge();
    HostBridge(const HostBridge &) = delete;
    HostBridge &operator=(const HostBridge &) = delete;

    // The bridge of the running host; null outside it (headless tests of the application).
    static HostBridge *current();
    // True when the application layer runs inside the native host.
    static bool isNativeHost();

    // Calls a command. The future resolves with the success value (null for none) or fails
    // with a CommandError carrying the failure text unchanged. Never retried.
    QFuture<QJsonValue> invoke(const QString &name, const QJsonObject &args = {}) const;
    // The same, answered through `done` exactly once on `context`'s thread (not at all once
    // `context` is gone). An event-loop command called on the GUI thread answers before
    // this returns.
    void invoke(const QString &name, const QJsonObject &args, QObject *context,
                std::function<void(const CommandReply &reply)> done) const;

    // Subscribes to a host event for as long as `context` lives.
    QMetaObject::Connection listen(const QString &event, QObject *context,
                                   std::function<void(const HostEvent &event)> handler) const;

    // A built-in part of the host (SqlHostService, FsService, HttpService, OpenerService);
    // null when the host has none of that kind.
    template <class T> T *service() const { return m_services ? m_services->find<T>() : nullptr; }

    CommandDispatcher &dispatcher() const { return m_dispatcher; }
    HostEvents &events() const { return m_events; }

private:
    CommandDispatcher &m_dispatcher;
    HostEvents &m_events;
    const HostServices *m_services;
};
