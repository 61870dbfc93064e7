/*
 * Lists the system's printers and Bluetooth devices and hands the result to a callback. A
 * replacement source, if one is set, answers at once; otherwise the host is asked by a command,
 * and its reply calls the callback. Printer failures are logged and end in an empty list, while
 * Bluetooth failures also carry a reason to the caller.
 */
#include "app/printing/DeviceLists.h"

#include "host/HostBridge.h"
#include "host/dispatch/CommandReply.h"

#include <QJsonValue>

namespace {

// A static inside a function is created at first use, so it exists whenever a setter or a listing
// needs it. The returned reference lets the setter replace it.
DeviceLists::PrinterSource &printerSource()
{
    static DeviceLists::PrinterSource source;
    return source;
}

DeviceLists::BluetoothSource &bluetoothSource()
{
    static DeviceLists::BluetoothSource source;
    return source;
}

// The caller recognises a failure by a reason that isn't empty, so an error without text gets a
// general one.
QString bluetoothFailure(const QString &reason)
{
    return reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}

} // namespace

void DeviceLists::printers(QObject *context, std::function<void(const QStringList &names)> done)
{
    if (printerSource()) {
        try {
            done(printerSource()());
        } catch (const std::exception &error) {
            qWarning("printers not listed: %s", error.what());
            done({});
        }
        return;
    }
    HostBridge *bridge = HostBridge::current();
    if (!bridge) {
        done({});
        return;
    }
    // The callback is copied into the lambda because the reply may arrive after this method has
    // returned. A reply that holds no array gives an empty list.
    bridge->invoke(QStringLiteral("list_printers"), {}, context, [done](const CommandReply &reply) {
        if (!reply.ok)
            qWarning("printers not listed: %s", qPrintable(reply.error));
        QStringList names;
        for (const QJsonValue &name : reply.value.toArray())
            names.append(name.toString());
        done(names);
    });
}

void DeviceLists::bluetoothPrinters(QObject *context, BluetoothDone done)
{
    if (bluetoothSource()) {
        try {
            done(bluetoothSource()(), {});
        } catch (const std::exception &error) {
            done({}, bluetoothFailure(QString::fromUtf8(error.what())));
        }
        return;
    }
    HostBridge *bridge = HostBridge::current();
    if (!bridge) {
        // Without a host there is no reason to report, so this reads as no devices found rather
        // than as a failure.
        done({}, {});
        return;
    }
    bridge->invoke(QStringLiteral("bt_list_devices"), {}, context, [done](const CommandReply &reply) {
        if (!reply.ok)
            done({}, bluetoothFailure(reply.error));
        else
            done(reply.value.isArray() ? reply.value.toArray() : QJsonArray(), {});
    });
}

// Setting an empty function brings back the host's own list.
void DeviceLists::setPrinterSource(PrinterSource source)
{
    printerSource() = std::move(source);
}

void DeviceLists::setBluetoothSource(BluetoothSource source)
{
    bluetoothSource() = std::move(source);
}
