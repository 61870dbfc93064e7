/*
 * Lists the Bluetooth devices Windows already knows and sends bytes to one of them over an RFCOMM
 * socket. send() starts Winsock, opens a socket, connects under a time limit and then writes until
 * the whole buffer is handed over. A failed start, socket, connect or send leaves as a
 * CommandError. No connection is kept between calls.
 */
#include "host/platform/WinBluetoothPort.h"

#ifdef Q_OS_WIN

#include "host/btprint/BluetoothAddress.h"
#include "host/btprint/RfcommTexts.h"
#include "host/dispatch/CommandError.h"

#include <climits>

// clang-format off
#include <winsock2.h>
#include <ws2bth.h>
#include <bluetoothapis.h>
// clang-format on

namespace {

// {00001101-0000-1000-8000-00805F9B34FB}: the Serial Port service class.
constexpr GUID SerialPortService = {0x00001101, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};

QString deviceName(const BLUETOOTH_DEVICE_INFO &info)
{
    // The cast below reads the name in place as UTF-16, which works only while both character
    // types have the same size.
    static_assert(sizeof(WCHAR) == sizeof(char16_t));
    return BluetoothDevice::nameFromUtf16(reinterpret_cast<const char16_t *>(info.szName), BLUETOOTH_MAX_NAME_SIZE);
}

// Winsock started for the life of one call.
class WinsockSession
{
public:
    WinsockSession()
    {
        WSADATA data;
        const int result = WSAStartup(MAKEWORD(2, 2), &data);
        if (result != 0)
            throw CommandError(QStringLiteral("WSAStartup failed: %1").arg(result));
    }
    ~WinsockSession() { WSACleanup(); }
    WinsockSession(const WinsockSession &) = delete;
    WinsockSession &operator=(const WinsockSession &) = delete;
};

class RfcommSocket
{
public:
    RfcommSocket() : m_socket(::socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM))
    {
        // Throwing from the constructor means the destructor does not run, so closesocket() is not
        // given an invalid handle.
        if (m_socket == INVALID_SOCKET)
            throw CommandError(QStringLiteral("socket() failed: %1").arg(WSAGetLastError()));
    }
    ~RfcommSocket() { closesocket(m_socket); }
    RfcommSocket(const RfcommSocket &) = delete;
    RfcommSocket &operator=(const RfcommSocket &) = delete;
    SOCKET handle() const { return m_socket; }

private:
    SOCKET m_socket;
};

// Connects without blocking past the time-out: a printer that is off would otherwise hold
// the worker for as long as the stack keeps paging.
int connectWithin(SOCKET socket, const SOCKADDR_BTH &target, std::chrono::milliseconds timeout)
{
    u_long nonBlocking = 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
    // Used on both success paths, so that the later sends block and obey their time-out. The error
    // paths skip it because send() throws and closes the socket.
    const auto blockAgain = [socket] {
        u_long blocking = 0;
        ioctlsocket(socket, FIONBIO, &blocking);
    };
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0) {
        blockAgain();
        return 0;
    }
    // WSAEWOULDBLOCK means the attempt is under way; another code is a failure known at once.
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK)
        return error;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    // Winsock reports a failed non-blocking connect in the exception set, not the write set, so
    // both are watched.
    FD_SET(socket, &failed);
    // Split into seconds and microseconds: 1500 ms becomes 1 and 500000.
    timeval limit{long(timeout.count() / 1000), long((timeout.count() % 1000) * 1000)};
    const int ready = select(0, nullptr, &writable, &failed, &limit);
    if (ready == 0)
        return WSAETIMEDOUT;
    if (ready == SOCKET_ERROR)
        return WSAGetLastError();
    if (FD_ISSET(socket, &failed)) {
        // The socket's own error tells why the connect failed. If it reads 0, a refusal is
        // reported instead, since 0 would tell the caller that the connection stands.
        int code = 0;
        int size = sizeof code;
        getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&code), &size);
        return code ? code : WSAECONNREFUSED;
    }
    blockAgain();
    return 0;
}

} // namespace

QList<BluetoothDevice> WinBluetoothPort::devices()
{
    BLUETOOTH_DEVICE_SEARCH_PARAMS search{};
    search.dwSize = sizeof search;
    search.fReturnAuthenticated = TRUE;
    search.fReturnRemembered = TRUE;
    search.fReturnUnknown = FALSE;
    search.fReturnConnected = TRUE;
    // Without an inquiry there is no radio search, so the call does not wait for devices nearby to
    // answer.
    search.fIssueInquiry = FALSE;
    search.cTimeoutMultiplier = 0;
    search.hRadio = nullptr;

    BLUETOOTH_DEVICE_INFO info{};
    info.dwSize = sizeof info;
    QList<BluetoothDevice> devices;
    const HBLUETOOTH_DEVICE_FIND find = BluetoothFindFirstDevice(&search, &info);
    // No known device and a failed search look the same to the caller: an empty list.
    if (!find)
        return devices;
    do {
        // A Bluetooth address has 48 bits; the mask drops the upper 16 of the 64-bit field.
        const QString address = BluetoothAddress::text(info.Address.ullLong & 0xFFFFFFFFFFFFull);
        devices.append(BluetoothDevice::named(deviceName(info), address));
        info.dwSize = sizeof info;
    } while (BluetoothFindNextDevice(find, &info));
    BluetoothFindDeviceClose(find);
    return devices;
}

void WinBluetoothPort::send(quint64 address, const QByteArray &bytes)
{
    // Declared before the socket so that it is destroyed after it: the socket has to be closed
    // before WSACleanup().
    const WinsockSession session;
    const RfcommSocket socket;

    SOCKADDR_BTH target{};
    target.addressFamily = AF_BTH;
    target.btAddr = address;
    target.serviceClassId = SerialPortService;
    target.port = 0;
    if (const int error = connectWithin(socket.handle(), target, m_connectTimeout))
        throw CommandError(RfcommTexts::connectFailed(error));

    // The limit holds for a single ::send() call, not for the whole transfer, so a long job may
    // take longer in total.
    const DWORD limit = DWORD(m_sendTimeout.count());
    setsockopt(socket.handle(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&limit), sizeof limit);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // The length is an int, hence the cap, and fewer bytes than offered may be taken, so the
        // loop advances by the returned count. Empty input still connects but sends nothing.
        const int count = ::send(socket.handle(), bytes.constData() + sent, int(qMin<qsizetype>(bytes.size() - sent, INT_MAX)), 0);
        if (count == SOCKET_ERROR)
            throw CommandError(RfcommTexts::sendFailed(WSAGetLastError()));
        sent += count;
    }
}

#endif
