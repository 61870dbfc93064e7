#include "host/btprint/QtBluetoothStream.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

QtBluetoothStream::QtBluetoothStream(QObject *parent)
    : RfcommStream(parent), m_socket(new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this))
{
    connect(m_socket, &QBluetoothSocket::connected, this, &RfcommStream::opened);
    connect(m_socket, &QBluetoothSocket::errorOccurred, this, &RfcommStream::failed);
}

void QtBluetoothStream::open(quint64 address)
{
    m_socket->connectToService(QBluetoothAddress(address), QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
}

QIODevice &QtBluetoothStream::device()
{
    return *m_socket;
}

int QtBluetoothStream::errorCode() const
{
    return int(m_socket->error());
}

void QtBluetoothStream::close()
{
    m_socket->abort();
}
