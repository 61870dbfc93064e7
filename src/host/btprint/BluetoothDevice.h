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

    // A UTF-16 name of at most `maxUnits` code units, up to the first zero unit, with every
    // unpaired surrogate replaced by U+FFFD.
    static QString nameFromUtf16(const char16_t *units, int maxUnits)
    {
        QString name;
        for (int i = 0; i < maxUnits && units[i] != 0; ++i) {
            const char16_t unit = units[i];
            if (QChar::isHighSurrogate(unit) && i + 1 < maxUnits && QChar::isLowSurrogate(units[i + 1])) {
                name += QChar(unit);
                name += QChar(units[++i]);
            } else if (QChar::isSurrogate(unit)) {
                name += QChar(QChar::ReplacementCharacter);
            } else {
                name += QChar(unit);
            }
        }
        return name;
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
