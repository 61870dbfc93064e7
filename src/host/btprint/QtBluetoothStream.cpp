#include "host/btprint/QtBluetoothStream.h"

#include "host/btprint/RfcommSocket.h"
#include "host/config/PluginLibrary.h"

#include <QMetaObject>

namespace {

// QBluetoothSocket's UnknownSocketError, for a missing plugin.
constexpr int kUnknownSocketError = 1;

} // namespace

QtBluetoothStream::QtBluetoothStream(QObject *parent) : RfcommStream(parent)
{
    auto create = reinterpret_cast<RfcommSocketFactory>(
        PluginLibrary::resolve(QStringLiteral("quvenda_bluetooth"), kRfcommSocketFactory));
    if (!create)
        return;
    m_socket.reset(create());
    m_socket->connected = [this] { emit opened(); };
    m_socket->failed = [this] { emit failed(); };
}

QtBluetoothStream::~QtBluetoothStream()
{
    if (m_socket) { // the socket's last signals must not reach a stream being destroyed
        m_socket->connected = nullptr;
        m_socket->failed = nullptr;
    }
}

void QtBluetoothStream::open(quint64 address)
{
    if (m_socket) {
        m_socket->connectToSerialPort(address);
        return;
    }
    // Never from inside open(), as the stream's contract says.
    QMetaObject::invokeMethod(this, [this] { emit failed(); }, Qt::QueuedConnection);
}

QIODevice &QtBluetoothStream::device()
{
    if (m_socket)
        return m_socket->device();
    return m_closed;
}

int QtBluetoothStream::errorCode() const
{
    return m_socket ? m_socket->errorCode() : kUnknownSocketError;
}

void QtBluetoothStream::close()
{
    if (m_socket)
        m_socket->abort();
}
