/*
 * Fetches BlueZ's whole object tree in one blocking D-Bus call and filters it into a device list.
 * The reply maps object paths to interfaces and interfaces to properties, so a device and its
 * adapter are looked up in the same snapshot. The result follows the sorted order of the object
 * paths, because QMap iterates by key.
 */
#include "host/btprint/BluezDeviceList.h"

#include "host/btprint/BluetoothAddress.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMap>
#include <QVariantMap>

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

const QString DeviceInterface = QStringLiteral("org.bluez.Device1");
const QString AdapterInterface = QStringLiteral("org.bluez.Adapter1");

QString objectPath(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

QList<BluetoothDevice> BluezDeviceList::read(const QDBusConnection &bus, int timeoutMs)
{
    if (!bus.isConnected())
        return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                             QStringLiteral("GetManagedObjects"));
    // Holds the calling thread for up to timeoutMs. A time-out comes back as an error message,
    // which the type check below turns into an empty list.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant answer = reply.arguments().constFirst();
    // QtDBus hands over a nested map of this kind still packed in a QDBusArgument; the stream
    // operator below unpacks it.
    if (!answer.canConvert<QDBusArgument>())
        return {};
    ManagedObjects objects;
    answer.value<QDBusArgument>() >> objects;

    QList<BluetoothDevice> devices;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        // Objects without the device interface, such as adapters, give an empty map here and are
        // passed over.
        const QVariantMap device = it.value().value(DeviceInterface);
        if (device.isEmpty())
            continue;
        const bool known = device.value(QStringLiteral("Paired")).toBool() || device.value(QStringLiteral("Trusted")).toBool()
                           || device.value(QStringLiteral("Connected")).toBool();
        if (!known)
            continue;
        // The Adapter property is the path of another object in the tree. If that object is
        // absent, the map is empty and Powered reads as false, so the device is left out.
        const QVariantMap adapter = objects.value(QDBusObjectPath(objectPath(device.value(QStringLiteral("Adapter"))))).value(AdapterInterface);
        if (!adapter.value(QStringLiteral("Powered")).toBool())
            continue;
        const std::optional<quint64> address = BluetoothAddress::parse(device.value(QStringLiteral("Address")).toString());
        if (!address)
            continue;
        devices.append(BluetoothDevice::named(device.value(QStringLiteral("Name")).toString(), BluetoothAddress::text(*address)));
    }
    return devices;
}
