/*
 * Checks which devices BluezDeviceList::read reports as adapters, devices and pairings change on
 * the bus. One private dbus-daemon serves the whole run, while each case gets its own mock process
 * and connection. The cases shape the mock through mock() and then read the list over the same
 * connection. Stopping goes the other way round: connection, mock, and at the very end the daemon.
 */
#include "host/btprint/BluezDeviceList.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <QtTest>

// The device list against BlueZ mocked on a private bus (python3-dbusmock's bluez5 template,
// installed by scripts/setup.sh): what a real BlueZ tells us, without a radio.
class tst_BluezDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void noAdapterGivesNothing();
    void pairedDevicesOnly();
    void adapterSwitchedOffGivesNothing();
    void noBusGivesNothing();

private:
    QDBusMessage mock(const QString &method, const QVariantList &args);

    // Lives from initTestCase to cleanupTestCase; m_bluez below is started and stopped for every
    // case.
    QProcess m_bus;
    QProcess m_bluez;
    QString m_address;
    // Optional because a QDBusConnection cannot be default-constructed, and because cleanup has to
    // drop it before the bus is disconnected.
    std::optional<QDBusConnection> m_connection;
};

void tst_BluezDeviceList::initTestCase()
{
    // The daemon prints its address on descriptor 1, which is where the test reads it. With
    // --nofork it stays our direct child, so terminate() reaches it.
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY2(m_bus.waitForStarted(5000), "dbus-daemon is missing: run scripts/setup.sh");
    QVERIFY(QTest::qWaitFor([this] { return m_bus.canReadLine(); }, 5000) || m_bus.waitForReadyRead(5000));
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void tst_BluezDeviceList::init()
{
    // A fresh BlueZ for every case: no adapter, no device.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables point at the private bus, so the mock's --system option lands there and not
    // on the machine's own system bus.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_bluez.setProcessEnvironment(environment);
    m_bluez.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system interpreter: python3-dbusmock is a Debian package.
    m_bluez.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                                       QStringLiteral("--template"), QStringLiteral("bluez5")});
    QVERIFY(m_bluez.waitForStarted(5000));
    // connectToBus returns an existing connection when the name is already taken, so each case
    // uses a new one: mock1, mock2 and so on.
    static int generation = 0;
    m_connection = QDBusConnection::connectToBus(m_address, QStringLiteral("mock%1").arg(++generation));
    QVERIFY(m_connection->isConnected());
    // A started process is not yet a service: calls would fail until the mock has claimed its name
    // on the bus.
    QVERIFY2(QTest::qWaitFor([this] { return m_connection->interface()->isServiceRegistered(QStringLiteral("org.bluez")).value(); }, 10000),
             "the mocked BlueZ did not start: python3-dbusmock missing?");
}

void tst_BluezDeviceList::cleanup()
{
    // The name is copied first, as it is still needed once the handle is gone. Qt keeps the
    // connection open while a QDBusConnection object refers to it, so the reset comes before the
    // disconnect.
    const QString name = m_connection->name();
    m_connection.reset();
    QDBusConnection::disconnectFromBus(name);
    m_bluez.terminate();
    // The same QProcess is started again by the next init(), which fails while the old process is
    // still running.
    m_bluez.waitForFinished(5000);
}

void tst_BluezDeviceList::cleanupTestCase()
{
    m_bus.terminate();
    m_bus.waitForFinished(5000);
}

// Sends a blocking call to the mock's control interface. Errors come back as a message too, so
// callers that depend on success compare the type with ReplyMessage.
QDBusMessage tst_BluezDeviceList::mock(const QString &method, const QVariantList &args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"), QStringLiteral("org.bluez.Mock"), method);
    call.setArguments(args);
    return m_connection->call(call);
}

void tst_BluezDeviceList::noAdapterGivesNothing()
{
    QCOMPARE(BluezDeviceList::read(*m_connection).size(), 0);
}

void tst_BluezDeviceList::pairedDevicesOnly()
{
    QCOMPARE(mock("AddAdapter", {"hci0", "till"}).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(mock("AddDevice", {"hci0", "aa:bb:cc:dd:ee:01", ""}).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(mock("AddDevice", {"hci0", "AA:BB:CC:DD:EE:02", "XP-58"}).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(mock("AddDevice", {"hci0", "AA:BB:CC:DD:EE:03", "Phone nearby"}).type(), QDBusMessage::ReplyMessage);
    // Three devices are known but none is paired, so the list is still empty. After two pairings
    // below it has two entries, and "Phone nearby" stays out.
    QCOMPARE(BluezDeviceList::read(*m_connection).size(), 0);

    // The u suffix matters: it makes the argument travel as an unsigned D-Bus integer instead of a
    // signed one.
    QCOMPARE(mock("PairDevice", {"hci0", "aa:bb:cc:dd:ee:01", 0x000680u}).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(mock("PairDevice", {"hci0", "AA:BB:CC:DD:EE:02", 0x000680u}).type(), QDBusMessage::ReplyMessage);
    const QList<BluetoothDevice> devices = BluezDeviceList::read(*m_connection);
    QCOMPARE(devices.size(), 2);
    // No name: listed by its address, upper case.
    QCOMPARE(devices[0].name, "AA:BB:CC:DD:EE:01");
    QCOMPARE(devices[0].address, "AA:BB:CC:DD:EE:01");
    QCOMPARE(devices[1].name, "XP-58");
    QCOMPARE(devices[1].address, "AA:BB:CC:DD:EE:02");
}

void tst_BluezDeviceList::adapterSwitchedOffGivesNothing()
{
    mock("AddAdapter", {"hci0", "till"});
    mock("AddDevice", {"hci0", "AA:BB:CC:DD:EE:02", "XP-58"});
    mock("PairDevice", {"hci0", "AA:BB:CC:DD:EE:02", 0x000680u});
    // Proves that the device is listed while the adapter is on; without this the zero at the end
    // could have another cause.
    QCOMPARE(BluezDeviceList::read(*m_connection).size(), 1);
    // A plain method call: a QDBusInterface introspects the object and keeps the meta object
    // it built, which the sanitizer's leak check reports.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/org/bluez/hci0"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Properties.Set expects a variant as its value. QDBusVariant provides that wrapping; a bare
    // bool would give the call the wrong signature.
    call << QStringLiteral("org.bluez.Adapter1") << QStringLiteral("Powered") << QVariant::fromValue(QDBusVariant(false));
    const QDBusMessage set = m_connection->call(call);
    QCOMPARE(set.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(BluezDeviceList::read(*m_connection).size(), 0);
}

void tst_BluezDeviceList::noBusGivesNothing()
{
    // No socket exists at this path, so the connection object is not connected. read() must cope
    // with that and return an empty list.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
    QCOMPARE(BluezDeviceList::read(nowhere).size(), 0);
}

// Needs no display: this main creates a QCoreApplication only.
QTEST_GUILESS_MAIN(tst_BluezDeviceList)
#include "tst_BluezDeviceList.moc"
