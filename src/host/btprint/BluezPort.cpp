/*
 * Lists devices over the system bus and sends each job through its own stream, created and
 * destroyed on the calling thread.
 */
#include "host/btprint/BluezPort.h"

#include "host/btprint/BluezDeviceList.h"
#include "host/btprint/QtBluetoothStream.h"

#include <QDBusConnection>

QList<BluetoothDevice> BluezPort::devices()
{
    return BluezDeviceList::read(QDBusConnection::systemBus());
}

void BluezPort::send(quint64 address, const QByteArray &bytes)
{
    QtBluetoothStream stream;
    StreamSender::send(stream, address, bytes, m_timeouts);
}
