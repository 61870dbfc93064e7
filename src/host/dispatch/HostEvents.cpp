/*
 * Sends events through one signal on this object's thread; each listener's connection carries the
 * name it wants and ignores the others.
 */
#include "host/dispatch/HostEvents.h"

#include <QThread>

HostEvents::HostEvents(QObject *parent) : QObject(parent) {}

void HostEvents::emitEvent(const QString &name, const QJsonValue &payload)
{
    // On the object's own thread the signal goes out before this call returns, without a turn of
    // the event loop.
    if (QThread::currentThread() == thread()) {
        emit hostEvent(name, payload);
        return;
    }
    // Queued from other threads: events posted by one thread keep their order.
    QMetaObject::invokeMethod(this, [this, name, payload] { emit hostEvent(name, payload); }, Qt::QueuedConnection);
}

QMetaObject::Connection HostEvents::listen(const QString &name, QObject *context, Handler handler)
{
    return connect(this, &HostEvents::hostEvent, context,
                   [name, handler = std::move(handler)](const QString &event, const QJsonValue &payload) {
                       if (event == name)
                           handler(HostEvent{event, payload});
                   });
}
