#pragma once

#include <QIODevice>

#include <functional>

// A platform RFCOMM socket as QtBluetoothStream drives it. Qt Bluetooth lives behind this in
// the Bluetooth plugin (btprint/qt/), loaded at the first print to a Bluetooth printer, not
// when the program starts. Header-only: the plugin and the program share nothing but this.
class RfcommSocket
{
public:
    // Set before connecting; called on the socket's thread.
    std::function<void()> connected;
    std::function<void()> failed;

    virtual ~RfcommSocket() = default;
    // Connects to the Serial Port service of the device; the platform looks the channel up.
    virtual void connectToSerialPort(quint64 address) = 0;
    virtual QIODevice &device() = 0;
    // The platform's code of the last failure.
    virtual int errorCode() const = 0;
    virtual void abort() = 0;
};

// What the plugin exports, under the name below.
using RfcommSocketFactory = RfcommSocket *(*)();
inline constexpr const char *kRfcommSocketFactory = "quvenda_create_rfcomm_socket";
