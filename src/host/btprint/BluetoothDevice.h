#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One entry of the Bluetooth device list: a name (the address when the device has none) and
// the address text "XX:XX:XX:XX:XX:XX".
struct BluetoothDevice
{
    QString name;
    QString address;

    // Keeps the name, or the address when the name is empty.
    static BluetoothDevice named(const QString &name, const QString &address)
    {
        return {name.isEmpty() ? address : name, address};
    }

    QJsonObject toJson() const { return {{QStringLiteral("name"), name}, {QStringLiteral("address"), address}}; }

    static QJsonArray toJson(const QList<BluetoothDevice> &devices)
    {
        QJsonArray list;
        for (const BluetoothDevice &device : devices)
            list.append(device.toJson());
        return list;
    }
};
