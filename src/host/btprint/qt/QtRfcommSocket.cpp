/*
 * Adapts a QBluetoothSocket to the RfcommSocket interface, relaying its connected and error
 * signals to the two callbacks, and exports the factory function.
 */
#include "host/btprint/qt/QtRfcommSocket.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

QtRfcommSocket::QtRfcommSocket() : m_socket(new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol))
{
    // The callback is read when the signal arrives, so it can be set after construction or cleared
    // later to silence the socket.
    QObject::connect(m_socket, &QBluetoothSocket::connected, m_socket, [this] {
        if (connected)
            connected();
    });
    QObject::connect(m_socket, &QBluetoothSocket::errorOccurred, m_socket, [this] {
        if (failed)
            failed();
    });
}

QtRfcommSocket::~QtRfcommSocket()
{
    delete m_socket;
}

void QtRfcommSocket::connectToSerialPort(quint64 address)
{
    m_socket->connectToService(QBluetoothAddress(address), QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
}

QIODevice &QtRfcommSocket::device()
{
    return *m_socket;
}

int QtRfcommSocket::errorCode() const
{
    return int(m_socket->error());
}

void QtRfcommSocket::abort()
{
    m_socket->abort();
}

// C linkage keeps the symbol name unmangled, so it can be resolved by text; the caller owns the
// returned object.
extern "C" Q_DECL_EXPORT RfcommSocket *quvenda_create_rfcomm_socket()
{
    return new QtRfcommSocket;
}
