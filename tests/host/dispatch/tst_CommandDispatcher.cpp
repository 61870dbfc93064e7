/*
 * Tests the command dispatcher from a name with JSON arguments to the single reply. Before each
 * test, init() builds the objects and gives every table entry a handler that records its call in
 * m_runs and echoes it. The tests then compare replies and records: how arguments decode, which
 * error text comes back, which thread runs the handler and where the answer arrives. Handlers may
 * run on worker threads, so they append under m_mutex; the tests read the list without it, once
 * the answers are in.
 */
#include "host/BridgeState.h"
#include "host/HostBridge.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/HostEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QThread>
#include <QtTest>

// Every command gets a recording handler, so the table itself (names, argument order and
// types, threads, single answers) is what is tested.
class tst_CommandDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dispatchTable_data();
    void dispatchTable();
    void eventLoopCommandsAnswerAtOnceOnGuiThread();
    void asyncCommandsRunOnWorkersAndAnswerOnGuiThread();
    void eventLoopCommandCalledFromWorkerRunsOnGuiThread();
    void handlerFailurePassesTextUnchanged();
    void tableHasTheElevenCommands();

private:
    // One handler call, noted from inside the handler.
    struct Run
    {
        QString command;
        QJsonObject args;
        bool onGuiThread;
    };

    // Text that is not a JSON object gives an empty object, so a typing mistake in a row's JSON
    // would look like a call without arguments.
    QJsonObject parse(const QByteArray &json) const { return QJsonDocument::fromJson(json).object(); }
    // Calls through the bridge and waits for the one answer, making sure no second follows.
    CommandReply call(const QString &name, const QJsonObject &args, int *answers);

    // The dispatcher is built on the state, and the bridge on the dispatcher and events. Members
    // are destroyed in reverse order, so keep this order.
    std::unique_ptr<BridgeState> m_state;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    std::unique_ptr<HostEvents> m_events;
    std::unique_ptr<HostBridge> m_bridge;
    QMutex m_mutex;
    QList<Run> m_runs;
};

// Qt Test calls this before every test and every data row, so no handler or record carries over
// from one row to the next.
void tst_CommandDispatcher::init()
{
    m_state = std::make_unique<BridgeState>();
    m_dispatcher = std::make_unique<CommandDispatcher>(*m_state);
    m_events = std::make_unique<HostEvents>();
    m_bridge = std::make_unique<HostBridge>(*m_dispatcher, *m_events);
    m_runs.clear();
    // The test slots run in the thread this object belongs to, so it serves as the GUI thread in
    // the comparisons.
    QThread *gui = thread();
    for (const CommandDispatcher::Command &command : CommandDispatcher::table()) {
        // The name is captured by value because the handler runs after the loop, when the loop's
        // reference is gone.
        QVERIFY(m_dispatcher->setHandler(command.name, [this, gui, name = command.name](const CommandArgs &args,
                                                                                         const CommandDispatcher::HostArgs &) {
            QMutexLocker lock(&m_mutex);
            // These are the arguments after decoding, so the tests see dropped keys and filled-in
            // nulls.
            m_runs.append({name, args.values(), QThread::currentThread() == gui});
            return QJsonValue(QJsonObject{{QStringLiteral("ran"), name}, {QStringLiteral("args"), args.values()}});
        }));
    }
}

// Takes the objects down users first: the bridge before the events and dispatcher it was built on,
// and the state after the dispatcher.
void tst_CommandDispatcher::cleanup()
{
    m_bridge.reset();
    m_events.reset();
    m_dispatcher.reset();
    m_state.reset();
}

CommandReply tst_CommandDispatcher::call(const QString &name, const QJsonObject &args, int *answers)
{
    CommandReply reply;
    QObject context;
    m_bridge->invoke(name, args, &context, [&](const CommandReply &answer) {
        // Adds to the caller's counter so that a second answer shows up as 2. The counter must
        // start at 0, or the wait below ends before any answer.
        ++*answers;
        reply = answer;
    });
    // On a timeout the macro leaves its function with a plain return, which a function returning a
    // CommandReply cannot contain, so a lambda surrounds it. This function then carries on, and
    // the caller sees a count of 0.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(*answers > 0, 5000); }();
    // A second answer would arrive through the event loop.
    QTest::qWait(20);
    return reply;
}

void tst_CommandDispatcher::dispatchTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("args");
    QTest::addColumn<QString>("error");         // empty: the handler ran
    QTest::addColumn<QByteArray>("decodedArgs"); // what the handler received

    // arg() with two texts fills %1 with the key and both places of %2 with the command. For
    // "data" and "bt_print_receipt" the end reads "command bt_print_receipt missing required key
    // data".
    const QString missing = QStringLiteral("invalid args `%1` for command `%2`: command %2 missing required key %1");
    const QString invalid = QStringLiteral("invalid args `%1` for command `%2`: %3");

    QTest::newRow("unknown name") << "print_receipt" << QByteArray("{}") << "Command print_receipt not found" << QByteArray();
    // Names are matched exactly, so neither a different letter case nor a stray space finds the
    // command.
    QTest::newRow("capital first letter") << "List_printers" << QByteArray("{}") << "Command List_printers not found"
                                          << QByteArray();
    // Of the two spaces in the expected text, one belongs to the name and one to the message.
    QTest::newRow("trailing space") << "list_printers " << QByteArray("{}") << "Command list_printers  not found"
                                    << QByteArray();
    QTest::newRow("empty name") << "" << QByteArray("{}") << "Command  not found" << QByteArray();

    QTest::newRow("bt_print_receipt without data")
        << "bt_print_receipt" << QByteArray(R"({"address":"00:11:22:33:44:55"})")
        << missing.arg("data", "bt_print_receipt") << QByteArray();
    // Both keys are absent, and the error names only the one that stands first in the table.
    QTest::newRow("bt_print_receipt without both: first in table order")
        << "bt_print_receipt" << QByteArray("{}") << missing.arg("address", "bt_print_receipt") << QByteArray();
    QTest::newRow("bt_print_receipt data as number")
        << "bt_print_receipt" << QByteArray(R"({"address":"a","data":5})")
        << invalid.arg("data", "bt_print_receipt", "invalid type: integer `5`, expected a string") << QByteArray();
    // The data reaches the handler as the text that was sent; turning Base64 into bytes is not
    // done at this stage.
    QTest::newRow("bt_print_receipt decoded")
        << "bt_print_receipt" << QByteArray(R"({"address":"a","data":"G0A="})") << QString()
        << QByteArray(R"({"address":"a","data":"G0A="})");

    // An optional argument that was left out reaches the handler as null, the same as one sent as
    // null, so a handler has one case to deal with.
    QTest::newRow("wa_bridge_start without arguments: no browser")
        << "wa_bridge_start" << QByteArray("{}") << QString() << QByteArray(R"({"browser":null})");
    QTest::newRow("wa_bridge_start browser null")
        << "wa_bridge_start" << QByteArray(R"({"browser":null})") << QString() << QByteArray(R"({"browser":null})");
    QTest::newRow("wa_bridge_start browser path")
        << "wa_bridge_start" << QByteArray(R"({"browser":"/usr/bin/chromium"})") << QString()
        << QByteArray(R"({"browser":"/usr/bin/chromium"})");
    QTest::newRow("wa_bridge_start browser as boolean")
        << "wa_bridge_start" << QByteArray(R"({"browser":true})")
        << invalid.arg("browser", "wa_bridge_start", "invalid type: boolean `true`, expected a string") << QByteArray();
    // Keys that the table does not list for the command are dropped before the handler sees them.
    QTest::newRow("wa_bridge_send extra keys ignored")
        << "wa_bridge_send" << QByteArray(R"({"line":"{}","extra":1,"state":"x"})") << QString()
        << QByteArray(R"({"line":"{}"})");
    // Keys are case-sensitive too: "Line" counts as an extra key, and "line" is still missing.
    QTest::newRow("wa_bridge_send line missing") << "wa_bridge_send" << QByteArray(R"({"Line":"x"})")
                                                 << missing.arg("line", "wa_bridge_send") << QByteArray();
    QTest::newRow("list_printers extra keys ignored") << "list_printers" << QByteArray(R"({"x":1})") << QString()
                                                      << QByteArray("{}");

    QTest::newRow("print_invoice page missing") << "print_invoice" << QByteArray(R"({"html":"<p/>","printer":"P"})")
                                                << QString() << QByteArray(R"({"html":"<p/>","printer":"P","page":null})");
    // Unknown keys are dropped inside the page object as well, here "x".
    QTest::newRow("print_invoice page object")
        << "print_invoice" << QByteArray(R"({"html":"h","printer":"","page":{"widthMm":38,"heightMm":25,"x":1}})")
        << QString() << QByteArray(R"({"html":"h","printer":"","page":{"widthMm":38,"heightMm":25}})");
    // A page may also be sent as an array in the order width, height. The handler gets the object
    // form either way, so [50,25.5] becomes widthMm 50 and heightMm 25.5.
    QTest::newRow("print_invoice page array") << "print_invoice"
                                              << QByteArray(R"({"html":"h","printer":"P","page":[50,25.5]})")
                                              << QString()
                                              << QByteArray(R"({"html":"h","printer":"P","page":{"widthMm":50,"heightMm":25.5}})");
    QTest::newRow("print_invoice page array of three")
        << "print_invoice" << QByteArray(R"({"html":"h","printer":"P","page":[1,2,3]})")
        << invalid.arg("page", "print_invoice", "invalid length 3, expected struct PageSetup with 2 elements") << QByteArray();
    QTest::newRow("print_invoice page as text")
        << "print_invoice" << QByteArray(R"({"html":"h","printer":"P","page":"A4"})")
        << invalid.arg("page", "print_invoice", R"(invalid type: string "A4", expected struct PageSetup)") << QByteArray();
    // A field missing inside the page is reported as an invalid page, not with the wording for a
    // missing argument.
    QTest::newRow("print_invoice page without height")
        << "print_invoice" << QByteArray(R"({"html":"h","printer":"P","page":{"widthMm":38}})")
        << invalid.arg("page", "print_invoice", "missing field `heightMm`") << QByteArray();
    QTest::newRow("print_invoice page width as text")
        << "print_invoice" << QByteArray(R"({"html":"h","printer":"P","page":{"widthMm":"38","heightMm":25}})")
        << invalid.arg("page", "print_invoice", R"(invalid type: string "38", expected f64)") << QByteArray();
    // Decoding stops at the first bad argument in table order. A required text sent as null counts
    // as a wrong type, not as a missing key.
    QTest::newRow("print_invoice html null, printer missing: html first")
        << "print_invoice" << QByteArray(R"({"html":null})")
        << invalid.arg("html", "print_invoice", "invalid type: null, expected a string") << QByteArray();
    QTest::newRow("print_document printer as array")
        << "print_document" << QByteArray(R"({"html":"h","printer":["P"]})")
        << invalid.arg("printer", "print_document", "invalid type: sequence, expected a string") << QByteArray();

    QTest::newRow("save_file without mime") << "save_file" << QByteArray(R"({"filename":"a.xlsx","data":"AA=="})")
                                            << QString() << QByteArray(R"({"filename":"a.xlsx","data":"AA==","mime":null})");
    QTest::newRow("save_file without filename") << "save_file" << QByteArray(R"({"data":"AA=="})")
                                                << missing.arg("filename", "save_file") << QByteArray();
    // Numbers are named by kind: 1.5 is a floating point here, while the 5 sent as data above is
    // an integer.
    QTest::newRow("share_file title as number")
        << "share_file" << QByteArray(R"({"filename":"a","data":"b","title":1.5})")
        << invalid.arg("title", "share_file", "invalid type: floating point `1.5`, expected a string") << QByteArray();
    QTest::newRow("share_file mime as object")
        << "share_file" << QByteArray(R"({"filename":"a","data":"b","mime":{}})")
        << invalid.arg("mime", "share_file", "invalid type: map, expected a string") << QByteArray();
}

void tst_CommandDispatcher::dispatchTable()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, args);
    QFETCH(QString, error);
    QFETCH(QByteArray, decodedArgs);

    int answers = 0;
    const CommandReply reply = call(command, parse(args), &answers);
    QCOMPARE(answers, 1);
    // Rows with an error text expect a refusal before the handler, so the record must be empty as
    // well.
    if (!error.isEmpty()) {
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, error);
        QVERIFY2(m_runs.isEmpty(), "a call whose arguments do not decode must not run");
        return;
    }
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(m_runs.size(), 1);
    QCOMPARE(m_runs.first().command, command);
    // Both sides are compared as JSON objects, so the order of the keys in a row does not matter.
    QCOMPARE(m_runs.first().args, parse(decodedArgs));
    QCOMPARE(reply.value.toObject().value("ran").toString(), command);
}

void tst_CommandDispatcher::eventLoopCommandsAnswerAtOnceOnGuiThread()
{
    for (const QString name : {"list_printers", "wa_bridge_info", "wa_bridge_start", "wa_bridge_send", "wa_bridge_stop"}) {
        bool answered = false;
        // Only wa_bridge_send needs "line"; for the other commands it is an extra key and is
        // ignored.
        m_bridge->invoke(name, {{"line", "x"}}, this, [&](const CommandReply &reply) {
            answered = true;
            QVERIFY2(reply.ok, qPrintable(reply.error));
        });
        // No event loop runs between the call and this check, so the answer must have been given
        // inside invoke().
        QVERIFY2(answered, qPrintable(name + " was not answered at once"));
    }
    QCOMPARE(m_runs.size(), 5);
    for (const Run &run : m_runs)
        QVERIFY2(run.onGuiThread, qPrintable(run.command));
}

void tst_CommandDispatcher::asyncCommandsRunOnWorkersAndAnswerOnGuiThread()
{
    // One set of arguments serves all six commands: it holds each required key, and a command
    // ignores the keys it does not know.
    const QJsonObject args{{"html", "h"}, {"printer", "P"}, {"address", "a"}, {"data", "b"}, {"filename", "f"}};
    const QStringList names{"print_invoice", "print_document", "bt_list_devices", "bt_print_receipt", "save_file", "share_file"};
    QHash<QString, int> answers;
    QHash<QString, bool> answeredOnGui;
    // Kept per command for the whole test: the answers arrive after each call has returned.
    QHash<QString, bool> returned;
    QHash<QString, bool> answeredBeforeReturn;
    for (const QString &name : names) {
        m_bridge->invoke(name, args, this, [&, name](const CommandReply &reply) {
            answers[name] += 1;
            answeredOnGui[name] = QThread::currentThread() == thread() && reply.ok;
            // While invoke() is still running the command has no entry here, so an answer given
            // inside the call is caught.
            if (!returned.value(name))
                answeredBeforeReturn[name] = true;
        });
        returned[name] = true;
        QVERIFY2(!answeredBeforeReturn.value(name), qPrintable(name));
    }
    // The size counts commands, not answers, so a repeated answer cannot end the wait early. The
    // short wait and the counts per command then expose repeats.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), names.size(), 5000);
    QTest::qWait(20);
    for (const QString &name : names) {
        QCOMPARE(answers.value(name), 1);
        QVERIFY2(answeredOnGui.value(name), qPrintable(name));
    }
    QCOMPARE(m_runs.size(), names.size());
    for (const Run &run : m_runs)
        QVERIFY2(!run.onGuiThread, qPrintable(run.command + " ran on the GUI thread"));
}

void tst_CommandDispatcher::eventLoopCommandCalledFromWorkerRunsOnGuiThread()
{
    QFuture<CommandReply> reply;
    // Goes to the dispatcher directly, so the call starts on the worker. The future is written
    // there and read here only after the worker has finished.
    QThread *worker = QThread::create([&] { reply = m_dispatcher->dispatch("wa_bridge_send", {{"line", "ping"}}); });
    worker->start();
    // This wait keeps handling events, which lets the handler run on this thread; a plain blocking
    // wait would hold it up.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
    delete worker;
    // The worker may be done before the handler has run, so the reply needs a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 5000);
    QVERIFY(reply.result().ok);
    QCOMPARE(m_runs.size(), 1);
    QVERIFY(m_runs.first().onGuiThread);
    QCOMPARE(m_runs.first().args, QJsonObject({{"line", "ping"}}));
}

void tst_CommandDispatcher::handlerFailurePassesTextUnchanged()
{
    // Setting a handler again replaces the recording one from init().
    m_dispatcher->setHandler("wa_bridge_send", CommandDispatcher::unavailable("bridge is not running"));
    // The body only throws, so the return type has to be written out; otherwise it would be
    // deduced as void. This command runs on a worker, so the text also has to survive the change
    // of thread.
    m_dispatcher->setHandler("bt_list_devices", [](const CommandArgs &, const CommandDispatcher::HostArgs &) -> QJsonValue {
        throw std::runtime_error("adapter off");
    });
    int answers = 0;
    QCOMPARE(call("wa_bridge_send", {{"line", "x"}}, &answers).error, QString("bridge is not running"));
    // call() adds to the counter, so it is set back before being used again.
    answers = 0;
    QCOMPARE(call("bt_list_devices", {}, &answers).error, QString("adapter off"));
    QCOMPARE(answers, 1);
    // A name outside the table is refused, so a handler cannot add a command.
    QVERIFY(!m_dispatcher->setHandler("print_receipt", CommandDispatcher::unavailable("x")));
}

void tst_CommandDispatcher::tableHasTheElevenCommands()
{
    QStringList names;
    for (const CommandDispatcher::Command &command : CommandDispatcher::table())
        names << command.name;
    // Comparing lists also fixes the order of the table, not just its names.
    QCOMPARE(names, QStringList({"print_invoice", "print_document", "list_printers", "bt_list_devices", "bt_print_receipt",
                                 "save_file", "share_file", "wa_bridge_info", "wa_bridge_start", "wa_bridge_send",
                                 "wa_bridge_stop"}));
}

QTEST_MAIN(tst_CommandDispatcher)
#include "tst_CommandDispatcher.moc"
