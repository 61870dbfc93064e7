/*
 * Tests Bluetooth printing from the command down to the bytes, with TCP on the local machine in
 * place of the radio. Commands enter through a CommandDispatcher, BtPrintService handles them, and
 * a port object does the sending: LoopbackPort leads to a RecordingPeer, while SlowPort only
 * measures overlap. Address parsing, base64 decoding and device names are also tested directly, as
 * tables of inputs and results.
 */
#include "support/LoopbackPort.h"
#include "support/RecordingPeer.h"

#include "host/BridgeState.h"
#include "host/btprint/BluetoothAddress.h"
#include "host/btprint/BtPrintService.h"
#include "host/btprint/LenientBase64.h"
#include "host/btprint/RfcommSocket.h"
#include "host/btprint/RfcommTexts.h"
#include "host/config/PluginLibrary.h"
#include "host/dispatch/CommandDispatcher.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Holds each job for a while and records the most jobs running at once: for one address
// and in all.
class SlowPort : public BluetoothPort
{
public:
    // Always throws, for the case that checks how a failing device list is answered.
    QList<BluetoothDevice> devices() override { throw std::runtime_error("radio failed"); }
    // Counts itself in, notes the highest counts so far, sleeps, and counts itself out. The sleep
    // is outside the lock: were the mutex held, a second job could not be counted while the first
    // one runs.
    void send(quint64 address, const QByteArray &) override
    {
        {
            const QMutexLocker lock(&m_mutex);
            const int same = ++m_running[address];
            int total = 0;
            for (const int count : std::as_const(m_running))
                total += count;
            m_mostSame = std::max(m_mostSame, same);
            m_mostTotal = std::max(m_mostTotal, total);
        }
        QThread::msleep(150);
        const QMutexLocker lock(&m_mutex);
        --m_running[address];
        ++m_done;
    }
    // Guards the counters below, since send() may run on several threads at once. The test reads
    // them without it, after all jobs have finished.
    QMutex m_mutex;
    // Jobs now running for each address. A finished address stays in the hash with a count of 0,
    // which adds nothing to the total.
    QHash<quint64, int> m_running;
    int m_mostSame = 0;
    int m_mostTotal = 0;
    int m_done = 0;
};

// The number and the text are the same address: the first pair is the most significant byte.
const quint64 Printer = 0x010203040506ull;
const QString PrinterText = QStringLiteral("01:02:03:04:05:06");

} // namespace

class tst_BtPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void address_data();
    void address();
    void base64_data();
    void base64();
    void bytesArriveAtThePeer_data();
    void bytesArriveAtThePeer();
    void badInputOpensNoConnection_data();
    void badInputOpensNoConnection();
    void unreachablePrinterTimesOut();
    void refusedConnectionGivesConnectText();
    void jobsToOnePrinterRunInTurn();
    void deviceListNeverFails();
    void bluetoothPluginIsFound();
    void deviceNameFromUtf16_data();
    void deviceNameFromUtf16();

private:
    CommandReply call(CommandDispatcher &dispatcher, const QString &name, const QJsonObject &args);

    // The dispatcher is built on a reference to this state, so the state has to outlive it.
    std::unique_ptr<BridgeState> m_state;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    // Shared with the installed service; the test keeps its own handle to map addresses and count
    // connections.
    std::shared_ptr<LoopbackPort> m_port;
    std::unique_ptr<RecordingPeer> m_peer;
};

void tst_BtPrint::init()
{
    m_state = std::make_unique<BridgeState>();
    m_dispatcher = std::make_unique<CommandDispatcher>(*m_state);
    // Short limits, so that the timeout case ends well within the 3 seconds it allows.
    m_port = std::make_shared<LoopbackPort>(StreamSender::Timeouts{400ms, 2000ms});
    m_peer = std::make_unique<RecordingPeer>();
    // Only this address leads to the peer. Others have no mapping unless a case adds one.
    m_port->map(Printer, m_peer->port());
    BtPrintService::install(*m_dispatcher, m_port);
}

void tst_BtPrint::cleanup()
{
    // The dispatcher goes before the state it refers to.
    m_dispatcher.reset();
    m_state.reset();
    m_peer.reset();
}

CommandReply tst_BtPrint::call(CommandDispatcher &dispatcher, const QString &name, const QJsonObject &args)
{
    QFuture<CommandReply> future = dispatcher.dispatch(name, args);
    // Waiting this way keeps the event loop running, which calling result() at once would not.
    // After 10 seconds the caller gets a failure instead of a hanging test.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
        return CommandReply::failure("no answer");
    return future.result();
}

void tst_BtPrint::address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint64>("value");
    QTest::newRow("upper") << "AA:BB:CC:DD:EE:FF" << true << 0xAABBCCDDEEFFull;
    QTest::newRow("lower") << "aa:bb:cc:dd:ee:ff" << true << 0xAABBCCDDEEFFull;
    // One plus sign and leading zeros are allowed in a part: its value counts, not its length, so
    // "0bb" is still 0xBB.
    QTest::newRow("plus and leading zero") << "+aa:0bb:cc:dd:ee:ff" << true << 0xAABBCCDDEEFFull;
    QTest::newRow("most significant first") << "01:02:03:04:05:06" << true << 0x010203040506ull;
    // The parts are 0A, 00, 00, 01, 02 and 03, which join to 0x0A0000010203.
    QTest::newRow("many leading zeros") << "000A:0:00:1:2:3" << true << 0x0A0000010203ull;
    QTest::newRow("five parts") << "AA:BB:CC:DD:EE" << false << 0ull;
    QTest::newRow("seven parts") << "AA:BB:CC:DD:EE:FF:00" << false << 0ull;
    QTest::newRow("empty part") << "AA::CC:DD:EE:FF" << false << 0ull;
    // 1FF is 511, more than one byte can hold.
    QTest::newRow("above FF") << "AA:BB:CC:DD:EE:1FF" << false << 0ull;
    QTest::newRow("minus") << "AA:BB:CC:DD:EE:-1" << false << 0ull;
    QTest::newRow("dashes") << "AA-BB-CC-DD-EE-FF" << false << 0ull;
    QTest::newRow("plus alone") << "AA:BB:CC:DD:EE:+" << false << 0ull;
    QTest::newRow("two plus") << "AA:BB:CC:DD:EE:++F" << false << 0ull;
    QTest::newRow("blank") << "AA:BB:CC:DD:EE: F" << false << 0ull;
    // A digit in Unicode but not in ASCII; a parser relying on Unicode digit classes would let it
    // through.
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("AA:BB:CC:DD:EE:\u0661") << false << 0ull;
    QTest::newRow("empty") << "" << false << 0ull;
}

void tst_BtPrint::address()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(quint64, value);
    const std::optional<quint64> parsed = BluetoothAddress::parse(text);
    QCOMPARE(parsed.has_value(), accepted);
    if (accepted) {
        QCOMPARE(*parsed, value);
        const QString canonical = BluetoothAddress::text(value);
        // Six pairs of digits and five colons make 17 characters.
        QCOMPARE(canonical.size(), 17);
        QCOMPARE(canonical, canonical.toUpper());
        // The canonical text must parse back to the same number, whatever form the input had.
        QCOMPARE(BluetoothAddress::parse(canonical), parsed);
    } else {
        // Refused texts also go through the command, whose error must quote the address exactly as
        // it was given.
        const CommandReply reply = call(*m_dispatcher, "bt_print_receipt", {{"address", text}, {"data", "SGVsbG8="}});
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, "Invalid Bluetooth address: " + text);
    }
}

void tst_BtPrint::base64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("padded") << "SGVsbG8=" << true << QByteArray("Hello");
    // Seven characters carry 42 bits: five whole bytes and two bits left over.
    QTest::newRow("unpadded") << "SGVsbG8" << true << QByteArray("Hello");
    QTest::newRow("blank and line feed") << "SGVs bG8=\n" << true << QByteArray("Hello");
    // Tab, form feed, carriage return, line feed and space are skipped. The vertical tab is not
    // one of them and makes the text invalid further down.
    QTest::newRow("every skipped blank") << "\tSG\fVs\r\nbG8 " << true << QByteArray("Hello");
    // An equals sign is skipped wherever it stands and does not end the data.
    QTest::newRow("= in the middle") << "SG=Vs==bG8" << true << QByteArray("Hello");
    QTest::newRow("empty") << "" << true << QByteArray();
    // Q is 16, so QQ is 010000 010000: the first eight bits are 0x41, "A", and the other four are
    // dropped.
    QTest::newRow("leftover bits dropped") << "QQ" << true << QByteArray("A");
    // Six bits do not fill a byte, so the result is valid but empty.
    QTest::newRow("one sextet gives nothing") << "Q" << true << QByteArray();
    // The length is passed because the data starts with a zero byte, where a plain C string would
    // end.
    QTest::newRow("all byte values") << QString::fromLatin1(QByteArray("\x00\xff\x1b\x40", 4).toBase64()) << true
                                     << QByteArray("\x00\xff\x1b\x40", 4);
    QTest::newRow("star") << "SGVsbG8*" << false << QByteArray();
    QTest::newRow("url-safe minus") << "SGVs-bG8" << false << QByteArray();
    QTest::newRow("url-safe underscore") << "SGVs_bG8" << false << QByteArray();
    QTest::newRow("vertical tab") << "SGVs\vbG8" << false << QByteArray();
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("SGVs\u00e9bG8") << false << QByteArray();
}

void tst_BtPrint::base64()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> decoded = LenientBase64::decode(text);
    QCOMPARE(decoded.has_value(), valid);
    if (valid)
        QCOMPARE(*decoded, bytes);
}

void tst_BtPrint::bytesArriveAtThePeer_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Hello with blanks") << "SGVs bG8=\n" << QByteArray::fromHex("48656C6C6F");
    // An empty job still connects: the peer must record one connection without any bytes.
    QTest::newRow("nothing to send") << "" << QByteArray();
    QByteArray large(200 * 1024, '\0');
    // The i / 7 term keeps the pattern from repeating every 256 bytes, as i * 31 alone would, so a
    // lost or shifted block is more likely to show.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 31 + i / 7);
    QTest::newRow("a receipt-sized raster") << QString::fromLatin1(large.toBase64()) << large;
}

void tst_BtPrint::bytesArriveAtThePeer()
{
    QFETCH(QString, data);
    QFETCH(QByteArray, bytes);
    const CommandReply reply = call(*m_dispatcher, "bt_print_receipt", {{"address", PrinterText}, {"data", data}});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(reply.value, QJsonValue(QJsonValue::Null));
    // The reply can arrive before the peer has read everything. The bytes are compared only after
    // it has seen the connection close, when no more can follow.
    QTRY_COMPARE(m_peer->received().size(), 1);
    QTRY_VERIFY(m_peer->allClosed());
    QCOMPARE(m_peer->received().constFirst(), bytes);
}

void tst_BtPrint::badInputOpensNoConnection_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("error");
    QTest::newRow("bad data") << PrinterText << "SGVsbG8*" << "Invalid base64 data";
    // Both values are wrong here, and the error must name the address: it is checked before the
    // data.
    QTest::newRow("bad address and data: address first") << "AA-BB" << "*" << "Invalid Bluetooth address: AA-BB";
}

void tst_BtPrint::badInputOpensNoConnection()
{
    QFETCH(QString, address);
    QFETCH(QString, data);
    QFETCH(QString, error);
    const CommandReply reply = call(*m_dispatcher, "bt_print_receipt", {{"address", address}, {"data", data}});
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, error);
    QCOMPARE(m_port->connections(), 0);
    // The port's counter is checked first; the pause then gives a stray connection time to reach
    // the peer.
    QTest::qWait(50);
    QCOMPARE(m_peer->received().size(), 0);
}

void tst_BtPrint::unreachablePrinterTimesOut()
{
    QElapsedTimer clock;
    clock.start();
    // init() maps no port to this address, so the attempt has to run into the time limit.
    const CommandReply reply = call(*m_dispatcher, "bt_print_receipt", {{"address", "AA:BB:CC:DD:EE:FF"}, {"data", "SGVsbG8="}});
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, RfcommTexts::connectFailed(StreamSender::TimedOut));
    // The line before uses the same function as the service, so the wording is also pinned
    // literally here.
    QCOMPARE(reply.error, "Could not connect to the Bluetooth printer (error 110). Is it on and paired?");
    // Shows that the short limits given in init() are really applied.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

void tst_BtPrint::refusedConnectionGivesConnectText()
{
    // Listening and closing again yields a port number that nobody serves, so the connection is
    // refused at once instead of timing out.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    m_port->map(0x1ull, port);
    const CommandReply reply = call(*m_dispatcher, "bt_print_receipt", {{"address", "00:00:00:00:00:01"}, {"data", "SGVsbG8="}});
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, RfcommTexts::connectFailed(int(QAbstractSocket::ConnectionRefusedError)));
}

void tst_BtPrint::jobsToOnePrinterRunInTurn()
{
    auto slow = std::make_shared<SlowPort>();
    // Declared before the dispatcher, so it is destroyed after it.
    BridgeState state;
    CommandDispatcher dispatcher(state);
    BtPrintService::install(dispatcher, slow);
    QList<QFuture<CommandReply>> futures;
    // Three jobs for one address and one for another, each taking 150 ms. The three must follow
    // one another, while the fourth overlaps the first: at most 1 for the same address and 2 in
    // all.
    for (int i = 0; i < 3; ++i)
        futures.append(dispatcher.dispatch("bt_print_receipt", {{"address", "00:00:00:00:00:01"}, {"data", ""}}));
    futures.append(dispatcher.dispatch("bt_print_receipt", {{"address", "00:00:00:00:00:02"}, {"data", ""}}));
    QVERIFY(QTest::qWaitFor([&] { return std::all_of(futures.begin(), futures.end(), [](auto &f) { return f.isFinished(); }); }, 5000));
    for (const QFuture<CommandReply> &future : futures)
        QVERIFY(future.result().ok);
    QCOMPARE(slow->m_done, 4);
    QCOMPARE(slow->m_mostSame, 1);
    // The other printer did not wait for the first one's queue.
    QCOMPARE(slow->m_mostTotal, 2);
}

void tst_BtPrint::deviceListNeverFails()
{
    auto slow = std::make_shared<SlowPort>();
    BridgeState state;
    CommandDispatcher dispatcher(state);
    BtPrintService::install(dispatcher, slow);
    // Set before the call, because the warning appears during it. The test also fails if the
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, "Bluetooth device list failed: radio failed");
    const CommandReply reply = call(dispatcher, "bt_list_devices", {});
    QVERIFY(reply.ok);
    // The exception turns into a successful reply with an empty list.
    QCOMPARE(reply.value, QJsonValue(QJsonArray()));
    // A device without a name shows its address instead.
    QCOMPARE(BluetoothDevice::named("", "AA:BB:CC:DD:EE:FF").toJson(),
             QJsonObject({{"name", "AA:BB:CC:DD:EE:FF"}, {"address", "AA:BB:CC:DD:EE:FF"}}));
}

void tst_BtPrint::deviceNameFromUtf16_data()
{
    QTest::addColumn<QList<char16_t>>("units");
    QTest::addColumn<int>("maxUnits");
    QTest::addColumn<QString>("name");
    // The x after the zero is not part of the name, although the limit of 4 units would include
    // it.
    QTest::newRow("up to the first zero") << QList<char16_t>{u'P', u'5', 0, u'x'} << 4 << "P5";
    // Without a zero, reading stops after maxUnits, so c is left out.
    QTest::newRow("no zero: the record's size") << QList<char16_t>{u'a', u'b', u'c'} << 2 << "ab";
    QTest::newRow("Arabic") << QList<char16_t>{0x0637, 0x0627, 0x0628, 0x0639, 0x0629, 0} << 6 << QString::fromUtf8("طابعة");
    QTest::newRow("surrogate pair kept") << QList<char16_t>{0xD83D, 0xDDA8, 0} << 3 << QString::fromUtf8("\U0001F5A8");
    // A half without its partner becomes U+FFFD, and the unit after it is kept.
    QTest::newRow("lone high surrogate") << QList<char16_t>{u'A', 0xD83D, u'B', 0} << 4 << QString::fromUtf8("A\uFFFDB");
    QTest::newRow("lone low surrogate") << QList<char16_t>{0xDDA8, u'B', 0} << 3 << QString::fromUtf8("\uFFFDB");
    // The limit of 2 leaves the low half outside, so the high half counts as a lone one.
    QTest::newRow("pair cut by the size") << QList<char16_t>{u'A', 0xD83D, 0xDDA8} << 2 << QString::fromUtf8("A\uFFFD");
}

void tst_BtPrint::deviceNameFromUtf16()
{
    QFETCH(QList<char16_t>, units);
    QFETCH(int, maxUnits);
    QFETCH(QString, name);
    QCOMPARE(BluetoothDevice::nameFromUtf16(units.constData(), maxUnits), name);
}

QTEST_MAIN(tst_BtPrint)
// Qt Bluetooth lives in a plugin the program loads at the first Bluetooth print: it must be
// found from the build tree.
void tst_BtPrint::bluetoothPluginIsFound()
{
    // Resolving the factory is enough here: no socket is opened and nothing is sent.
    QVERIFY2(PluginLibrary::resolve(QStringLiteral("quvenda_bluetooth"), kRfcommSocketFactory),
             qPrintable(PluginLibrary::lastError()));
}

#include "tst_BtPrint.moc"
