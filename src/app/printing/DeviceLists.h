#pragma once

#include <QJsonArray>
#include <QStringList>

#include <functional>

class QObject;

// The host's lists of system printers (`list_printers`) and paired Bluetooth printers
// (`bt_list_devices`) for the settings screens, answered on `context`'s thread (not at all
// once it is gone). Without a host both lists are empty. Tests put their own sources in
// place.
class DeviceLists
{
public:
    using PrinterSource = std::function<QStringList()>;
    // Devices, or throws with the failure's text.
    using BluetoothSource = std::function<QJsonArray()>;
    // `reason` empty on success, else why the list failed.
    using BluetoothDone = std::function<void(const QJsonArray &devices, const QString &reason)>;

    // Printer names; a failure gives an empty list and a diagnostic line.
    static void printers(QObject *context, std::function<void(const QStringList &names)> done);
    // {name, address} records (a reply that is not a list counts as empty), or the reason
    // of the failure (never empty then).
    static void bluetoothPrinters(QObject *context, BluetoothDone done);

    static void setPrinterSource(PrinterSource source);
    static void setBluetoothSource(BluetoothSource source);
};
