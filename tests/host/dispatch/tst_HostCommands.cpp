/*
 * Calls the commands through HostBridge with the handlers that the print, Bluetooth, share and
 * WhatsApp parts install, and checks the exact replies. init() lets each part install its handlers
 * in the dispatcher before the bridge is built on it. The rows of the command table all expect a
 * failure, so they need no printer or device. The other tests cover the future form of invoke(),
 * the lifetime of the current bridge, event delivery from another thread and the stopping of a
 * held bridge.
 */
#include "host/BridgeState.h"
#include "host/HostBridge.h"
#include "host/btprint/BtPrintService.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/CommandError.h"
#include "host/dispatch/HostEvents.h"
#include "host/print/PrintCommands.h"
#include "host/print/engine/PrintQueue.h"
#include "host/share/ShareService.h"
#include "host/whatsapp/BridgeCommands.h"

#include <QJsonArray>
#include <QPrinterInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

// The commands as the host installs them, called through the page-side bridge.
class tst_HostCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listPrintersIsAnArrayOfNames();
    void commandAnswers_data();
    void commandAnswers();
    void futureFormResolvesAndRejects();
    void nativeHostWhileBridgeLives();
    void eventsReachEveryListenerInOrder();
    void bridgeStateStopsWhatItHolds();

private:
    CommandReply call(const QString &name, const QJsonObject &args);

    // Held by value and not rebuilt by init(), so one queue serves all tests. It is declared
    // before the dispatcher and therefore outlives the handlers that were installed with it.
    PrintQueue m_printQueue;
    std::unique_ptr<BridgeState> m_state;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    std::unique_ptr<HostEvents> m_events;
    std::unique_ptr<HostBridge> m_bridge;
};

void tst_HostCommands::init()
{
    m_state = std::make_unique<BridgeState>();
    // The events must exist before BridgeCommands::install(), which takes them together with the
    // dispatcher.
    m_events = std::make_unique<HostEvents>();
    m_dispatcher = std::make_unique<CommandDispatcher>(*m_state);
    PrintCommands::install(*m_dispatcher, m_printQueue);
    BtPrintService::install(*m_dispatcher);
    ShareService::install(*m_dispatcher);
    BridgeCommands::install(*m_dispatcher, *m_events);
    m_bridge = std::make_unique<HostBridge>(*m_dispatcher, *m_events);
}

void tst_HostCommands::cleanup()
{
    m_bridge.reset();
    // The dispatcher goes before the events because its WhatsApp handlers were installed with
    // them.
    m_dispatcher.reset();
    m_events.reset();
    m_state.reset();
}

CommandReply tst_HostCommands::call(const QString &name, const QJsonObject &args)
{
    // Stays empty until an answer comes, which tells no answer apart from a failed one.
    std::optional<CommandReply> reply;
    m_bridge->invoke(name, args, this, [&](const CommandReply &answer) { reply = answer; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 5000); }();
    // After a timeout the caller gets a failure with its own text, so its comparison fails too
    // instead of reading an empty value.
    return reply.value_or(CommandReply::failure("no answer"));
}

void tst_HostCommands::listPrintersIsAnArrayOfNames()
{
    const CommandReply reply = call("list_printers", {});
    QVERIFY(reply.ok);
    QVERIFY(reply.value.isArray());
    QStringList names;
    for (const QJsonValue &name : reply.value.toArray()) {
        QVERIFY(name.isString());
        QVERIFY(!name.toString().isEmpty());
        names << name.toString();
    }
    // The system's own list, in its order (empty when the machine has no printer).
    QStringList expected = QPrinterInfo::availablePrinterNames();
    // Qt's list may hold empty names and the command must not return them, so they are taken out
    // before comparing.
    expected.removeAll(QString());
    QCOMPARE(names, expected);
}

void tst_HostCommands::commandAnswers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("error");

    const QString saving = "Saving to the device is not available on this platform";
    const QString sharing = "Sharing is not available on this platform";
    // Has the required keys only, so the rows using it also show that mime and title may be left
    // out.
    const QJsonObject file{{"filename", "report.xlsx"}, {"data", "UEsDBA=="}};
    QTest::newRow("save_file") << "save_file" << file << saving;
    QTest::newRow("save_file with mime") << "save_file" << QJsonObject{{"filename", "a"}, {"data", ""}, {"mime", "text/csv"}}
                                         << saving;
    // The arguments are decoded before the handler runs, so the missing key is reported and not
    // the platform message.
    QTest::newRow("save_file without filename: argument error first")
        << "save_file" << QJsonObject{{"data", "AA=="}}
        << "invalid args `filename` for command `save_file`: command save_file missing required key filename";
    QTest::newRow("share_file without mime and title") << "share_file" << file << sharing;
    QTest::newRow("share_file with mime and title")
        << "share_file" << QJsonObject{{"filename", "b.qbk"}, {"data", "AA=="}, {"mime", "application/octet-stream"}, {"title", "Backup"}}
        << sharing;
    QTest::newRow("share_file without data")
        << "share_file" << QJsonObject{{"filename", "b.qbk"}}
        << "invalid args `data` for command `share_file`: command share_file missing required key data";
    // The missing page is no error here: the call gets as far as looking for the printer, and the
    // message repeats the name as sent.
    QTest::newRow("print_invoice") << "print_invoice" << QJsonObject{{"html", "<p>1</p>"}, {"printer", "No Such Printer"}}
                                   << "printer `No Such Printer` was not found";
    QTest::newRow("print_document without printer")
        << "print_document" << QJsonObject{{"html", "<p>1</p>"}}
        << "invalid args `printer` for command `print_document`: command print_document missing required key printer";
    // An address with hyphens is refused, and the text repeats it unchanged.
    QTest::newRow("bt_print_receipt with a bad address")
        << "bt_print_receipt" << QJsonObject{{"address", "AA-BB-CC-DD-EE-FF"}, {"data", ""}} << "Invalid Bluetooth address: AA-BB-CC-DD-EE-FF";
    QTest::newRow("bt_print_receipt without data")
        << "bt_print_receipt" << QJsonObject{{"address", "00:11:22:33:44:55"}}
        << "invalid args `data` for command `bt_print_receipt`: command bt_print_receipt missing required key data";
    // The paths differ between machines, so the expected text is built from the same standard
    // paths. The row relies on the bridge files being absent where the test runs.
    const BridgePaths bridgePaths = BridgePaths::standard();
    QTest::newRow("wa_bridge_start without the bridge installed")
        << "wa_bridge_start" << QJsonObject{}
        << QStringLiteral("WhatsApp bridge files are missing (%1 / %2)").arg(bridgePaths.nodePath(), bridgePaths.scriptPath());
    QTest::newRow("wa_bridge_send without line")
        << "wa_bridge_send" << QJsonObject{}
        << "invalid args `line` for command `wa_bridge_send`: command wa_bridge_send missing required key line";
}

void tst_HostCommands::commandAnswers()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, args);
    QFETCH(QString, error);
    const CommandReply reply = call(command, args);
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, error);
}

void tst_HostCommands::futureFormResolvesAndRejects()
{
    // This command answers inside the call, so the future is already finished without any event
    // handling.
    QFuture<QJsonValue> printers = m_bridge->invoke("list_printers");
    QVERIFY(printers.isFinished());
    QVERIFY(printers.result().isArray());

    QString rejection;
    QFuture<QJsonValue> share = m_bridge->invoke("share_file", {{"filename", "a"}, {"data", "b"}});
    bool handled = false;
    // Passing this object as context makes the continuations run on its thread. A rejection skips
    // then() and arrives in onFailed() as a CommandError.
    share.then(this, [](const QJsonValue &) { QFAIL("share_file must not succeed"); })
        .onFailed(this, [&](const CommandError &error) {
            rejection = error.text();
            handled = true;
        });
    QTRY_VERIFY_WITH_TIMEOUT(handled, 5000);
    QCOMPARE(rejection, QString("Sharing is not available on this platform"));

    QFuture<QJsonValue> unknown = m_bridge->invoke("List_printers");
    try {
        // Waiting on a future that holds an exception throws it again here, so the catch block
        // gets the rejection without a continuation.
        unknown.waitForFinished();
        QFAIL("an unknown command must reject");
    } catch (const CommandError &error) {
        QCOMPARE(error.text(), QString("Command List_printers not found"));
    }
}

void tst_HostCommands::nativeHostWhileBridgeLives()
{
    QVERIFY(HostBridge::isNativeHost());
    QCOMPARE(HostBridge::current(), m_bridge.get());
    // Destroying the bridge has to clear the global pointer, or current() would hand out a dead
    // object. cleanup() then resets an empty pointer, which does nothing.
    m_bridge.reset();
    QVERIFY(!HostBridge::isNativeHost());
    QCOMPARE(HostBridge::current(), nullptr);
}

void tst_HostCommands::eventsReachEveryListenerInOrder()
{
    QStringList seen;
    QObject first;
    QObject second;
    auto context = std::make_unique<QObject>();
    m_bridge->listen(HostEvents::WhatsappMessage, &first, [&](const HostEvent &event) {
        // The events are emitted from the reader, but the listener must be called on the thread of
        // the test.
        QCOMPARE(QThread::currentThread(), thread());
        seen << "first:" + event.payload.toString();
    });
    m_bridge->listen(HostEvents::WhatsappMessage, &second, [&](const HostEvent &event) { seen << "second:" + event.payload.toString(); });
    m_bridge->listen(HostEvents::WhatsappExit, &first, [&](const HostEvent &event) {
        QVERIFY(event.payload.isNull());
        seen << "exit";
    });
    // The context is destroyed before the first event, so this listener must stay silent. A call
    // would put "gone" into the list and break the comparison.
    m_bridge->listen(HostEvents::WhatsappMessage, context.get(), [&](const HostEvent &) { seen << "gone"; });
    context.reset();

    // The bridge's reader thread emits the lines, then the exit.
    QFuture<void> reader = QtConcurrent::run([this] {
        m_events->emitEvent(HostEvents::WhatsappMessage, QString(R"({"id":1})"));
        m_events->emitEvent(HostEvents::WhatsappMessage, QString(R"({"id":2})"));
        m_events->emitEvent(HostEvents::WhatsappExit, QJsonValue::Null);
    });
    // The end of the reader does not mean that the listeners have run; the wait below handles
    // events until the entries are there.
    reader.waitForFinished();
    // Two messages for two listeners make four entries, and the exit adds the fifth.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 5, 5000);
    // For each event the listeners are called in the order they were added, and the second message
    // starts only after both have had the first.
    QCOMPARE(seen, QStringList({R"(first:{"id":1})", R"(second:{"id":1})", R"(first:{"id":2})", R"(second:{"id":2})", "exit"}));
}

void tst_HostCommands::bridgeStateStopsWhatItHolds()
{
    struct FakeBridge : BridgeHandle
    {
        // Points to a counter in the test because the state owns the handle, so the count can
        // still be read after the handle is gone.
        int *stops;
        explicit FakeBridge(int *counter) : stops(counter) {}
        void stop() override { ++*stops; }
    };
    int stops = 0;
    m_state->stop(); // empty: nothing to do
    m_state->put(std::make_unique<FakeBridge>(&stops));
    QVERIFY(m_state->holdsBridge());
    m_state->stop();
    QCOMPARE(stops, 1);
    QVERIFY(!m_state->holdsBridge());
    // A second stop finds nothing held, so the count stays at 1 and the bridge is not stopped
    // twice.
    m_state->stop();
    QCOMPARE(stops, 1);
}

QTEST_MAIN(tst_HostCommands)
#include "tst_HostCommands.moc"
