#pragma once

#include "host/services/HostService.h"

#include <QJsonArray>
#include <QString>

#include <memory>

class AddressLocks;
class BluetoothPort;
class CommandDispatcher;

// The "btprint" part (no set-up of its own) and the two Bluetooth commands: `bt_list_devices`
// and `bt_print_receipt`, both on the dispatcher's workers.
class BtPrintService : public HostService
{
public:
    const char *name() const override { return "btprint"; }

    // Installs the commands over `port`; the platform's Bluetooth when none is given.
    static void install(CommandDispatcher &dispatcher, std::shared_ptr<BluetoothPort> port = {});
    static std::shared_ptr<BluetoothPort> platformPort();

    // The device list; never fails (a failing platform gives what it found, or nothing).
    static QJsonArray listDevices(BluetoothPort &port);
    // Parses the address and decodes the data before touching the radio, then sends the bytes
    // after any earlier job to the same address. Throws CommandError with the failure text.
    static void printReceipt(BluetoothPort &port, AddressLocks &locks, const QString &address, const QString &data);
};
