/*
 * Runs the wa_bridge_* commands through a real dispatcher against a child process and checks both
 * ways the host answers: the reply to a command and the events that follow later. Each test calls
 * install() to build the object chain, then call() to run commands. The listeners set up by
 * install() gather output lines and exits in one list, m_seen, which messages() and exits() read.
 * Tests wait for events with the QTRY macros, which keep the event loop turning; cleanup() then
 * takes the chain down.
 */
#include "host/BridgeState.h"
#include "host/HostBridge.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/HostEvents.h"
#include "host/whatsapp/BridgeCommands.h"

#include "support/FakeBridge.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <optional>

// The bridge commands driving a real child process (the fake bridge) through the dispatcher.
class tst_BridgeCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nothingRunsBeforeStart();
    void missingFilesNameBothPaths_data();
    void missingFilesNameBothPaths();
    void startPassesTheBrowserAsOneArgument_data();
    void startPassesTheBrowserAsOneArgument();
    void secondStartKeepsTheRunningBridge();
    void everyNonBlankLineIsOneEvent();
    void lineWithLineBreakIsRefused_data();
    void lineWithLineBreakIsRefused();
    void bridgeThatEndsIsNoticed();
    void unreadableOutputEndsTheBridge();
    void stopEndsAWellBehavedBridge();
    void stopKillsABridgeThatIgnoresItsInput();
    void exitStopEndsTheHeldBridge();

private:
    void install(const QString &behaviour, bool installed = true);
    CommandReply call(const QString &name, const QJsonObject &args = {});
    // Ends are marked by the text "exit" in the same list as the output lines, so a fake that
    // printed exactly that line would be counted here and dropped from messages().
    int exits() const { return int(m_seen.count(QStringLiteral("exit"))); }
    QStringList messages() const;

    std::unique_ptr<FakeBridge> m_fake;
    std::unique_ptr<BridgeState> m_state;
    std::unique_ptr<HostEvents> m_events;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    std::unique_ptr<HostBridge> m_bridge;
    QStringList m_seen;
};

// QtTest runs every test and data row on one object, so the list must be emptied for the counts to
// start at zero.
void tst_BridgeCommands::init()
{
    m_seen.clear();
}

// The behaviour is the text of the fake's script; installed = false leaves the runtime program
// out. The dispatcher is built on the state, and the HostBridge on the dispatcher and the events,
// so this order of creation matters.
void tst_BridgeCommands::install(const QString &behaviour, bool installed)
{
    m_fake = std::make_unique<FakeBridge>(behaviour, installed);
    m_state = std::make_unique<BridgeState>();
    m_events = std::make_unique<HostEvents>();
    m_dispatcher = std::make_unique<CommandDispatcher>(*m_state);
    const BridgePaths paths = m_fake->paths();
    // The paths are captured by value, so the commands' path function does not reach into m_fake.
    BridgeCommands::install(*m_dispatcher, *m_events, [paths] { return paths; });
    m_bridge = std::make_unique<HostBridge>(*m_dispatcher, *m_events);
    m_bridge->listen(HostEvents::WhatsappMessage, this, [this](const HostEvent &event) { m_seen << event.payload.toString(); });
    // A failed QVERIFY leaves only this lambda. The mark is then not added, and a test that waits
    // for the exit fails as well.
    m_bridge->listen(HostEvents::WhatsappExit, this, [this](const HostEvent &event) {
        QVERIFY(event.payload.isNull());
        m_seen << QStringLiteral("exit");
    });
}

// Users go before what they were built on: the HostBridge before the dispatcher and events, the
// dispatcher before the state. The fake goes last, because its temporary folder holds the program
// and the data folder a bridge works in.
void tst_BridgeCommands::cleanup()
{
    m_bridge.reset();
    m_dispatcher.reset();
    m_state.reset();
    m_events.reset();
    m_fake.reset();
}

// The callback writes to a local variable through a reference, so this suits only commands that
// answer within invoke. If none has come by then, the caller gets a failure reading "no answer".
CommandReply tst_BridgeCommands::call(const QString &name, const QJsonObject &args)
{
    std::optional<CommandReply> reply;
    m_bridge->invoke(name, args, this, [&](const CommandReply &answer) { reply = answer; });
    // Event-loop commands answer before invoke returns.
    return reply.value_or(CommandReply::failure(QStringLiteral("no answer")));
}

QStringList tst_BridgeCommands::messages() const
{
    QStringList lines = m_seen;
    lines.removeAll(QStringLiteral("exit"));
    return lines;
}

void tst_BridgeCommands::nothingRunsBeforeStart()
{
    install({});
    const CommandReply send = call(QStringLiteral("wa_bridge_send"), {{"line", R"({"id":1,"cmd":"ping"})"}});
    QVERIFY(!send.ok);
    QCOMPARE(send.error, QStringLiteral("WhatsApp bridge is not running"));
    // Stopping when nothing runs counts as success with a null value, so a caller need not ask
    // first.
    const CommandReply stop = call(QStringLiteral("wa_bridge_stop"));
    QVERIFY(stop.ok);
    QVERIFY(stop.value.isNull());
    const QJsonObject info = call(QStringLiteral("wa_bridge_info")).value.toObject();
    QCOMPARE(info.value("supported").toBool(), true);
    QCOMPARE(info.value("available").toBool(), true);
    QCOMPARE(info.value("running").toBool(), false);
    QCOMPARE(info.value("logPath").toString(), QDir::toNativeSeparators(m_fake->paths().dataDir + "/bridge.log"));
}

void tst_BridgeCommands::missingFilesNameBothPaths_data()
{
    QTest::addColumn<bool>("runtime");
    QTest::newRow("runtime missing") << false;
    QTest::newRow("script missing") << true;
}

void tst_BridgeCommands::missingFilesNameBothPaths()
{
    QFETCH(bool, runtime);
    install({}, runtime);
    // The fake's constructor writes the script in either case. Deleting it here means that each
    // row lacks exactly one of the two files.
    if (runtime)
        QFile::remove(m_fake->paths().scriptPath());
    QCOMPARE(call(QStringLiteral("wa_bridge_info")).value.toObject().value("available").toBool(), false);
    const CommandReply start = call(QStringLiteral("wa_bridge_start"));
    QVERIFY(!start.ok);
    QCOMPARE(start.error, QStringLiteral("WhatsApp bridge files are missing (%1 / %2)").arg(m_fake->paths().nodePath(), m_fake->paths().scriptPath()));
    QVERIFY(!m_state->holdsBridge());
    // A refused start must leave no trace, not even an empty data folder.
    QVERIFY(!QFileInfo::exists(m_fake->paths().dataDir));
}

void tst_BridgeCommands::startPassesTheBrowserAsOneArgument_data()
{
    QTest::addColumn<QJsonValue>("browser");
    QTest::addColumn<QStringList>("tail");
    QTest::newRow("none") << QJsonValue(QJsonValue::Null) << QStringList();
    // Blanks alone count as no browser, with the same result as null.
    QTest::newRow("blanks only") << QJsonValue("   ") << QStringList();
    QTest::newRow("blanks around, kept") << QJsonValue(" /opt/chrome ") << QStringList{"--browser", " /opt/chrome "};
    // The text must arrive as one entry, which holds only if no shell splits it at the blanks or
    // acts on the semicolon.
    QTest::newRow("shell characters stay text")
        << QJsonValue("/opt/My Browser/chrome; rm -rf ~ $(id)") << QStringList{"--browser", "/opt/My Browser/chrome; rm -rf ~ $(id)"};
}

void tst_BridgeCommands::startPassesTheBrowserAsOneArgument()
{
    QFETCH(QJsonValue, browser);
    QFETCH(QStringList, tail);
    install({});
    const CommandReply start = call(QStringLiteral("wa_bridge_start"), {{"browser", browser}});
    QVERIFY2(start.ok, qPrintable(start.error));
    QCOMPARE(start.value.toObject().value("running").toBool(), true);
    const QString dataDir = QDir::toNativeSeparators(m_fake->paths().dataDir);
    // The list stays empty until the fake has written its file, hence the polling. With "
    // /opt/chrome " five entries are due: script, --data-dir, folder, --browser and the value with
    // its blanks.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->arguments(), QStringList({m_fake->paths().scriptPath(), "--data-dir", dataDir}) + tail, 5000);
    // Standard error goes to the log of this run.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(m_fake->paths().logPath()).size() > 0, 5000);
}

void tst_BridgeCommands::secondStartKeepsTheRunningBridge()
{
    install({});
    QFile log(m_fake->paths().logPath());
    QDir().mkpath(m_fake->paths().dataDir);
    QVERIFY(log.open(QIODevice::WriteOnly));
    // Appending could only make the file larger than 4096 bytes, so a smaller size at the end
    // proves it was emptied.
    log.write(QByteArray(4096, 'x'));
    log.close();
    QVERIFY(call(QStringLiteral("wa_bridge_start")).ok);
    const CommandReply again = call(QStringLiteral("wa_bridge_start"), {{"browser", "/other"}});
    QVERIFY(again.ok);
    QCOMPARE(again.value.toObject().value("running").toBool(), true);
    // Three entries are the script, --data-dir and the folder; "/other" from the second call would
    // have made it five.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->arguments().size(), 3, 5000);
    // Gives a second process, had one been started, time to record its arguments before the count.
    QTest::qWait(200);
    QCOMPARE(m_fake->arguments().count("--data-dir"), 1);
    // The log of the earlier run was emptied at the start.
    QVERIFY(QFile(m_fake->paths().logPath()).size() < 4096);
}

void tst_BridgeCommands::everyNonBlankLineIsOneEvent()
{
    install(QStringLiteral("garbage 1\n"));
    QVERIFY(call(QStringLiteral("wa_bridge_start")).ok);
    // Lines that are no JSON object must arrive too, in the order and wording in which they were
    // written.
    QTRY_COMPARE_WITH_TIMEOUT(messages().size(), 5, 5000);
    QCOMPARE(messages().at(0), QStringLiteral("not json"));
    QCOMPARE(messages().at(1), QStringLiteral(R"({"type":"weird","id":1})"));
    QCOMPARE(messages().at(2), QStringLiteral("[1,2]"));
    QVERIFY(messages().at(4).contains(QStringLiteral("\"hello\"")));
    QVERIFY(call(QStringLiteral("wa_bridge_send"), {{"line", R"({"id":7,"cmd":"ping"})"}}).ok);
    QTRY_COMPARE_WITH_TIMEOUT(messages().size(), 6, 5000);
    QVERIFY(messages().last().contains(QStringLiteral("\"id\":7")));
    QCOMPARE(exits(), 0);
}

void tst_BridgeCommands::lineWithLineBreakIsRefused_data()
{
    QTest::addColumn<QString>("line");
    // Requests are separated by line feeds, so this one text would reach the bridge as two
    // requests, the second a logout.
    QTest::newRow("line feed") << QStringLiteral("{\"id\":1,\"cmd\":\"ping\"}\n{\"id\":2,\"cmd\":\"logout\",\"profile\":\"shared\"}");
    QTest::newRow("carriage return") << QStringLiteral("{\"id\":1,\"cmd\":\"ping\"}\r");
}

void tst_BridgeCommands::lineWithLineBreakIsRefused()
{
    QFETCH(QString, line);
    install({});
    QVERIFY(call(QStringLiteral("wa_bridge_start")).ok);
    const CommandReply send = call(QStringLiteral("wa_bridge_send"), {{"line", line}});
    QVERIFY(!send.ok);
    QVERIFY(send.error.startsWith(QStringLiteral("failed to write to the WhatsApp bridge: ")));
    QVERIFY(call(QStringLiteral("wa_bridge_send"), {{"line", R"({"id":3,"cmd":"ping"})"}}).ok);
    // A single request, with id 3, shows that no part of the refused line was written and that the
    // refusal left the bridge usable.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->requests().size(), 1, 5000);
    QCOMPARE(m_fake->requests().first().value("id").toInt(), 3);
    QVERIFY(m_state->holdsBridge());
}

void tst_BridgeCommands::bridgeThatEndsIsNoticed()
{
    install(QStringLiteral("exit-on ping\n"));
    QVERIFY(call(QStringLiteral("wa_bridge_start")).ok);
    QVERIFY(call(QStringLiteral("wa_bridge_send"), {{"line", R"({"id":1,"cmd":"ping"})"}}).ok);
    QTRY_COMPARE_WITH_TIMEOUT(exits(), 1, 5000);
    // Not waited for: once the exit is seen, the state must already have let go of the bridge.
    QVERIFY(!m_state->holdsBridge());
    QCOMPARE(call(QStringLiteral("wa_bridge_info")).value.toObject().value("running").toBool(), false);
    QCOMPARE(call(QStringLiteral("wa_bridge_send"), {{"line", "{}"}}).error, QStringLiteral("WhatsApp bridge is not running"));
    // A new start after the end works.
    QVERIFY(call(QStringLiteral("wa_bridge_start")).ok);
    QCOMPARE(call(QStringLiteral("wa_bridge_info")).value.toObject().value("running").toBool(), true);
}

void tst_BridgeCommands::unreadableOutputEndsTheBridge()
{
    install(QStringLiteral("bad-utf8 1\n"));
    QVERIFY(call(QStringLiteral("wa_bridge_start")).ok);
    // Must be set before the event loop turns and the output is read. It also makes the test fail
    // if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, "WhatsApp bridge wrote unreadable output; stopping it");
    QTRY_COMPARE_WITH_TIMEOUT(exits(), 1, 5000);
    QCOMPARE(messages().size(), 2); // the log line and the hello before the broken line
    QVERIFY(!m_state->holdsBridge());
}

void tst_BridgeCommands::stopEndsAWellBehavedBridge()
{
    install({});
    QVERIFY(call(QStringLiteral("wa_bridge_start")).ok);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(call(QStringLiteral("wa_bridge_stop")).value.isNull());
    // The state lets go at once, while the exit event follows through the event loop.
    QVERIFY(!m_state->holdsBridge());
    QTRY_COMPARE_WITH_TIMEOUT(exits(), 1, 5000);
    // Well below the 7.5 seconds that a bridge ignoring the end of its input is granted, so this
    // one ended by itself.
    QVERIFY(clock.elapsed() < 3000);
}

void tst_BridgeCommands::stopKillsABridgeThatIgnoresItsInput()
{
    install(QStringLiteral("ignore-eof 1\n"));
    QVERIFY(call(QStringLiteral("wa_bridge_start")).ok);
    // The first line shows that the fake is up before it is told to stop.
    QTRY_VERIFY_WITH_TIMEOUT(!messages().isEmpty(), 5000);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(call(QStringLiteral("wa_bridge_stop")).ok);
    // The window keeps running while the bridge is given its grace.
    QVERIFY(clock.elapsed() < 500);
    QTRY_COMPARE_WITH_TIMEOUT(exits(), 1, 12000);
    // The lower bound proves that the grace was given, the upper one that the bridge was ended
    // after it. The wait above is longer than both, so a late exit fails here with its time shown.
    QVERIFY2(clock.elapsed() >= 7500 && clock.elapsed() < 11000, qPrintable(QString::number(clock.elapsed())));
    // A second report of the same end would turn up in this time.
    QTest::qWait(300);
    QCOMPARE(exits(), 1);
}

void tst_BridgeCommands::exitStopEndsTheHeldBridge()
{
    install({});
    QVERIFY(call(QStringLiteral("wa_bridge_start")).ok);
    QTRY_VERIFY_WITH_TIMEOUT(!messages().isEmpty(), 5000);
    m_state->stop(); // what the host runs when its event loop ends
    QVERIFY(!m_state->holdsBridge());
    // Checked without waiting: stop() must deliver the exit before it returns, as no event loop
    // turns after it.
    QCOMPARE(exits(), 1);
}

QTEST_MAIN(tst_BridgeCommands)
#include "tst_BridgeCommands.moc"
