#pragma once

#include "host/dispatch/HostEvent.h"

#include <QObject>

#include <functional>

// The host's events for the application layer. Emitted from any thread, an event reaches
// every listener of its name on this object's thread (the GUI thread), listeners in the
// order they subscribed and events in the order they were emitted.
class HostEvents : public QObject
{
    Q_OBJECT
public:
    static inline const QString WhatsappMessage = QStringLiteral("whatsapp://message");
    static inline const QString WhatsappExit = QStringLiteral("whatsapp://exit");

    using Handler = std::function<void(const HostEvent &event)>;

    explicit HostEvents(QObject *parent = nullptr);

    void emitEvent(const QString &name, const QJsonValue &payload);
    // Subscribes for as long as `context` lives (or until disconnected).
    QMetaObject::Connection listen(const QString &name, QObject *context, Handler handler);

signals:
    void hostEvent(const QString &name, const QJsonValue &payload);
};
