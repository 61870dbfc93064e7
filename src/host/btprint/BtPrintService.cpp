/*
 * Registers the two Bluetooth commands and carries them out over a BluetoothPort. A print goes
 * through address parsing, base64 decoding and the lock for its address before the port sends, and
 * bad input throws before any lock is taken. Listing turns exceptions into log lines, while
 * printing lets them reach the caller.
 */
#include "host/btprint/BtPrintService.h"

#include "host/btprint/AddressLocks.h"
#include "host/btprint/BluetoothAddress.h"
#include "host/btprint/LenientBase64.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/CommandError.h"

#include <QDebug>

#ifdef Q_OS_WIN
#include "host/platform/WinBluetoothPort.h"
#else
#include "host/btprint/BluezPort.h"
#endif

std::shared_ptr<BluetoothPort> BtPrintService::platformPort()
{
#ifdef Q_OS_WIN
    return std::make_shared<WinBluetoothPort>();
#else
    return std::make_shared<BluezPort>();
#endif
}

void BtPrintService::install(CommandDispatcher &dispatcher, std::shared_ptr<BluetoothPort> port)
{
    if (!port)
        port = platformPort();
    // The handlers share ownership of the port and the lock table, so both live as long as a
    // handler needs them, and prints from this installation meet at the same locks.
    auto locks = std::make_shared<AddressLocks>();
    dispatcher.setHandler(QStringLiteral("bt_list_devices"),
                          [port](const CommandArgs &, const CommandDispatcher::HostArgs &) -> QJsonValue { return listDevices(*port); });
    dispatcher.setHandler(QStringLiteral("bt_print_receipt"),
                          [port, locks](const CommandArgs &args, const CommandDispatcher::HostArgs &) -> QJsonValue {
                              printReceipt(*port, *locks, args.text(QStringLiteral("address")), args.text(QStringLiteral("data")));
                              return QJsonValue::Null;
                          });
}

QJsonArray BtPrintService::listDevices(BluetoothPort &port)
{
    try {
        return BluetoothDevice::toJson(port.devices());
    } catch (const std::exception &error) {
        qWarning().noquote() << "Bluetooth device list failed:" << error.what();
    } catch (...) {
        qWarning() << "Bluetooth device list failed";
    }
    return {};
}

void BtPrintService::printReceipt(BluetoothPort &port, AddressLocks &locks, const QString &address, const QString &data)
{
    const std::optional<quint64> device = BluetoothAddress::parse(address);
    if (!device)
        throw CommandError(QStringLiteral("Invalid Bluetooth address: %1").arg(address));
    const std::optional<QByteArray> bytes = LenientBase64::decode(data);
    if (!bytes)
        throw CommandError(QStringLiteral("Invalid base64 data"));
    // Keyed by the parsed number rather than the text, so two spellings of one address share a
    // lock. It is held until send() returns or throws.
    const auto held = locks.hold(*device);
    port.send(*device, *bytes);
}
