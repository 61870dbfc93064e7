#pragma once

#include "app/core/AppError.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>

#include <functional>
#include <optional>

class HostBridge;
class QTimer;

// The application's end of the bridge's line protocol: one JSON request a line through
// `wa_bridge_send`, answered by "response" lines matched by id; "event" lines go to the
// listeners, "log" lines to the debug log. Requests fail with an AppError whose code is the
// bridge's or one of "timeout", "bridge_exit", "bridge_send", "error".
class BridgeClient : public QObject
{
    Q_OBJECT
public:
    using Resolve = std::function<void(const QJsonValue &result)>;
    using Reject = std::function<void(const AppError &error)>;
    using Listener = std::function<void(const QJsonObject &event)>;

    static constexpr int DefaultTimeoutMs = 60000;

    // `host` null: every request fails with "bridge_send" (no host to talk to).
    explicit BridgeClient(HostBridge *host, QObject *parent = nullptr);
    ~BridgeClient() override;

    // The time-out of a command: "status" 15 s, "ping", "start", "stop" 30 s, else 60 s.
    static int timeoutFor(const QString &cmd);

    // Request numbers grow for the life of the process, not of one client: after a reload the
    // bridge may still answer a request of the previous page, which must not settle a new one.
    // Exactly one of `resolve` and `reject` is called, never before this returns for a
    // time-out or a response, at once for a failed send.
    void request(const QString &cmd, const QJsonObject &args, int timeoutMs, Resolve resolve, Reject reject);
    // The request line: {"id":n,"cmd":"..."} followed by the arguments.
    static QString requestLine(qint64 id, const QString &cmd, const QJsonObject &args);

    // The host commands, answered at once.
    void getInfo(Resolve resolve, Reject reject);
    void startBridge(const std::optional<QString> &browser, Resolve resolve, Reject reject);
    void stopBridge(Resolve resolve, Reject reject);

    // Every bridge event and, at the bridge's exit, {"type": "exit"}. Returns the listener's id.
    int onBridgeEvent(Listener listener);
    void removeListener(int id);

    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Pending
    {
        Resolve resolve;
        Reject reject;
        QTimer *timer = nullptr;
    };

    bool subscribe();
    void invokeHost(const QString &name, const QJsonObject &args, Resolve resolve, Reject reject);
    void handleLine(const QString &text);
    void handleExit();
    void settle(qint64 id, const std::function<void(Pending &)> &how);
    void notify(const QJsonObject &event, bool quiet);

    HostBridge *m_host;
    std::optional<bool> m_subscribed;
    QHash<qint64, Pending> m_pending;
    QMap<int, Listener> m_listeners;   // in the order they were added
    int m_nextListener = 1;
};
