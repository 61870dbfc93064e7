/*
 * Turns calls into numbered JSON lines for the bridge and routes the lines that come back. A
 * request is filed in m_pending with its own timer before it is sent; a response, the time-out, a
 * refused send or the bridge's exit then all end it through settle, and the first to arrive wins.
 * Starting, stopping and asking about the bridge itself go through invokeHost instead, where the
 * host's own reply is the answer and no timer runs. The host's signals are subscribed to once, at
 * the first request or start.
 */
#include "app/whatsapp/BridgeClient.h"

#include "app/i18n/Translator.h"
#include "host/HostBridge.h"
#include "host/dispatch/HostEvents.h"
#include "host/sql/WholeNumber.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

#include <atomic>

Q_LOGGING_CATEGORY(lcWaBridge, "quvenda.whatsapp.bridge")

namespace {

// Shared by all clients of the process, so two of them never hand out the same number.
std::atomic<qint64> nextRequestId{1};

} // namespace

BridgeClient::BridgeClient(HostBridge *host, QObject *parent) : QObject(parent), m_host(host) {}

BridgeClient::~BridgeClient()
{
    // Callers are going away with this client: nothing is answered any more.
    for (Pending &pending : m_pending)
        delete pending.timer;
}

int BridgeClient::timeoutFor(const QString &cmd)
{
    if (cmd == QLatin1String("status"))
        return 15000;
    if (cmd == QLatin1String("ping") || cmd == QLatin1String("start") || cmd == QLatin1String("stop"))
        return 30000;
    return DefaultTimeoutMs;
}

QString BridgeClient::requestLine(qint64 id, const QString &cmd, const QJsonObject &args)
{
    // Put together as text so that id comes first, as QJsonObject would sort the keys. With id 7
    // and "ping", {"cmd":"ping"} loses its opening brace and the line is {"id":7,"cmd":"ping"}.
    QJsonObject head{{QStringLiteral("cmd"), cmd}};
    const QString cmdText = QString::fromUtf8(QJsonDocument(head).toJson(QJsonDocument::Compact));
    QString line = QStringLiteral("{\"id\":%1,").arg(id) + cmdText.mid(1);
    QJsonObject rest = args;
    // The line's own id and cmd must stand; the same keys among the arguments would appear twice.
    rest.remove(QStringLiteral("id"));
    rest.remove(QStringLiteral("cmd"));
    if (!rest.isEmpty()) {
        // The closing brace goes and the arguments come without their opening one:
        // {"id":7,"cmd":"stop"} with {"profile":"a"} becomes {"id":7,"cmd":"stop","profile":"a"}.
        line.chop(1);
        line += QLatin1Char(',') + QString::fromUtf8(QJsonDocument(rest).toJson(QJsonDocument::Compact)).mid(1);
    }
    return line;
}

bool BridgeClient::subscribe()
{
    if (m_subscribed)
        return *m_subscribed;
    // The outcome is remembered, because a second listen would handle each line twice.
    m_subscribed = m_host != nullptr;
    if (m_host) {
        m_host->listen(HostEvents::WhatsappMessage, this, [this](const HostEvent &event) { handleLine(event.payload.toString()); });
        m_host->listen(HostEvents::WhatsappExit, this, [this](const HostEvent &) { handleExit(); });
    }
    return *m_subscribed;
}

void BridgeClient::request(const QString &cmd, const QJsonObject &args, int timeoutMs, Resolve resolve, Reject reject)
{
    const qint64 id = nextRequestId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id, cmd] {
        settle(id, [&](Pending &pending) {
            pending.reject(AppError(QStringLiteral("WhatsApp bridge timed out (%1)").arg(cmd), QStringLiteral("timeout")));
        });
    });
    timer->start(timeoutMs);
    // Filed before the send, since a send that fails at once must find the entry to reject it.
    m_pending.insert(id, Pending{std::move(resolve), std::move(reject), timer});

    const auto failSend = [this, id](const QString &message) {
        settle(id, [&](Pending &pending) { pending.reject(AppError(message, QStringLiteral("bridge_send"))); });
    };
    if (!subscribe()) {
        failSend(QStringLiteral("WhatsApp is only available on the desktop app"));
        return;
    }
    m_host->invoke(QStringLiteral("wa_bridge_send"), {{QStringLiteral("line"), requestLine(id, cmd, args)}}, this,
                   [failSend](const CommandReply &reply) {
                       // A good reply only means that the host took the line; the entry stays
                       // pending until the response, the time-out or the exit.
                       if (!reply.ok)
                           failSend(reply.error);
                   });
}

void BridgeClient::invokeHost(const QString &name, const QJsonObject &args, Resolve resolve, Reject reject)
{
    if (!m_host) {
        reject(AppError(QStringLiteral("WhatsApp is only available on the desktop app"), QStringLiteral("unsupported")));
        return;
    }
    m_host->invoke(name, args, this, [resolve = std::move(resolve), reject = std::move(reject)](const CommandReply &reply) {
        if (reply.ok)
            resolve(reply.value);
        else
            reject(AppError(reply.error, QStringLiteral("error")));
    });
}

void BridgeClient::getInfo(Resolve resolve, Reject reject)
{
    invokeHost(QStringLiteral("wa_bridge_info"), {}, std::move(resolve), std::move(reject));
}

void BridgeClient::startBridge(const std::optional<QString> &browser, Resolve resolve, Reject reject)
{
    // Comes before the start so that the bridge's first lines already have a listener.
    subscribe();
    invokeHost(QStringLiteral("wa_bridge_start"),
               {{QStringLiteral("browser"), browser ? QJsonValue(*browser) : QJsonValue(QJsonValue::Null)}},
               std::move(resolve), std::move(reject));
}

void BridgeClient::stopBridge(Resolve resolve, Reject reject)
{
    invokeHost(QStringLiteral("wa_bridge_stop"), {}, std::move(resolve), std::move(reject));
}

int BridgeClient::onBridgeEvent(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.insert(id, std::move(listener));
    return id;
}

void BridgeClient::removeListener(int id)
{
    m_listeners.remove(id);
}

void BridgeClient::settle(qint64 id, const std::function<void(Pending &)> &how)
{
    auto it = m_pending.find(id);
    // Already settled, or a request of another client: a late answer is dropped here.
    if (it == m_pending.end())
        return;
    Pending pending = std::move(*it);
    // Taken out before the callback runs: the callback may send a new request and so change
    // m_pending, and a second settle for this id finds nothing.
    m_pending.erase(it);
    pending.timer->stop();
    // deleteLater, because on a time-out this runs inside the timer's own signal.
    pending.timer->deleteLater();
    how(pending);
}

void BridgeClient::handleLine(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject line = document.object();
    const QString type = line.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("response")) {
        const QJsonValue idValue = line.value(QStringLiteral("id"));
        const std::optional<qint64> id = idValue.isDouble() ? wholenumber::of(idValue.toDouble()) : std::nullopt;
        // JSON numbers are read as doubles; an id that is no whole number cannot match a request.
        if (!id)
            return;
        settle(*id, [&](Pending &pending) {
            if (line.value(QStringLiteral("ok")).toBool()) {
                pending.resolve(line.value(QStringLiteral("result")));
                return;
            }
            const QJsonObject failure = line.value(QStringLiteral("error")).toObject();
            const QString message = failure.value(QStringLiteral("message")).toString();
            const QString code = failure.value(QStringLiteral("code")).toString();
            pending.reject(AppError(message.isEmpty() ? QString::fromLatin1(tr_key("WhatsApp bridge error")) : message,
                                    code.isEmpty() ? QStringLiteral("error") : code));
        });
    } else if (type == QLatin1String("event")) {
        notify(line, false);
    } else if (type == QLatin1String("log")) {
        qCDebug(lcWaBridge).noquote() << "[wa-bridge]" << line.value(QStringLiteral("level")).toString()
                                      << line.value(QStringLiteral("message")).toString();
    }
}

void BridgeClient::handleExit()
{
    // A copy of the ids, as settle erases entries while the loop runs; a request sent by one of
    // the callbacks is not in it and stays pending.
    const QList<qint64> ids = m_pending.keys();
    for (qint64 id : ids) {
        settle(id, [](Pending &pending) {
            pending.reject(AppError(QStringLiteral("WhatsApp bridge stopped"), QStringLiteral("bridge_exit")));
        });
    }
    // Told last, when the requests of the ended bridge are already rejected; quiet leaves out the
    // warning if a listener throws.
    notify({{QStringLiteral("type"), QStringLiteral("exit")}}, true);
}

void BridgeClient::notify(const QJsonObject &event, bool quiet)
{
    // Works on a copy, so a listener may add or remove listeners; one removed during the round
    // still gets this event.
    const QList<Listener> listeners = m_listeners.values();
    for (const Listener &listener : listeners) {
        try {
            listener(event);
        } catch (const std::exception &error) {
            if (!quiet)
                qWarning("whatsapp event handler failed: %s", error.what());
        }
    }
}
