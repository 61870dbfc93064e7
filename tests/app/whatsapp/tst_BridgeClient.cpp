/*
 * Tests the client's side of the line protocol, from the text of a request line to the settling of
 * its callbacks, and then the texts shown for errors and message templates. The protocol tests
 * each build a host with a scripted fake program, start the bridge through a client, send requests
 * and wait for their outcomes. Ids are what tie an answer to its request, so several tests check
 * them after a timeout, an exit or a change of client. The remaining tests are tables of inputs
 * and expected texts, most of which need no host.
 */
#include "WhatsappFixture.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/whatsapp/BridgeClient.h"
#include "app/whatsapp/MessageTemplate.h"
#include "app/whatsapp/WhatsappErrorText.h"
#include "app/whatsapp/WhatsappFeature.h"

#include <QElapsedTimer>
#include <QtTest>

#include <optional>

namespace {

// One request's outcome: its result, or its failure's code and message.
struct Outcome
{
    // Empty until the success callback runs, so a result that is itself a JSON null still counts
    // as settled.
    std::optional<QJsonValue> result;
    QString code;
    QString message;
    // A failure is recognised by its code alone; an error with an empty code would look unsettled.
    bool settled() const { return result.has_value() || !code.isEmpty(); }
};

// Both callbacks write into the caller's outcome by reference, so it must live until the request
// settles or the client is gone.
void requestInto(BridgeClient &client, const QString &cmd, int timeoutMs, Outcome &outcome, const QJsonObject &args = {})
{
    client.request(cmd, args, timeoutMs, [&outcome](const QJsonValue &value) { outcome.result = value; },
                   [&outcome](const AppError &error) {
                       outcome.code = error.code();
                       outcome.message = error.message();
                   });
}

bool startBridge(BridgeClient &client)
{
    // The flag is read straight after the call with no event loop in between, so true means that
    // the success callback ran inside startBridge. A failure is swallowed and shows as false.
    bool started = false;
    client.startBridge(std::nullopt, [&](const QJsonValue &) { started = true; }, [](const AppError &) {});
    return started;
}

} // namespace

// The line protocol against the fake bridge behind the real host commands.
class tst_BridgeClient : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts below are English, and the translator is one shared instance, so a test
    // that changes the locale has to put it back.
    void initTestCase() { Translator::instance().setLocale(QStringLiteral("en")); }
    void requestLinesPutIdAndCommandFirst();
    void timeoutsByCommand();
    void sendBeforeStartIsRefused();
    void responsesSettleTheirOwnRequest();
    void lateResponseIsIgnored();
    void exitFailsEveryPendingRequestAtOnce();
    void answerToAnEarlierClientSettlesNothing();
    void onlyEventsReachListeners();
    void unsupportedReason_data();
    void unsupportedReason();
    void errorTexts_data();
    void errorTexts();
    void hostErrorTexts_data();
    void hostErrorTexts();
    void fillTemplate_data();
    void fillTemplate();
};

void tst_BridgeClient::requestLinesPutIdAndCommandFirst()
{
    QCOMPARE(BridgeClient::requestLine(1, "ping", {}), QStringLiteral(R"({"id":1,"cmd":"ping"})"));
    // Arguments are laid out beside id and cmd at the top level, not nested under a key of their
    // own.
    QCOMPARE(BridgeClient::requestLine(12, "stop", {{"profile", "shared"}}), QStringLiteral(R"({"id":12,"cmd":"stop","profile":"shared"})"));
    // A message with line breaks still makes one line.
    const QString line = BridgeClient::requestLine(3, "send", {{"message", "a\nb\r\nc"}, {"id", 99}});
    QVERIFY(!line.contains('\n') && !line.contains('\r'));
    // The caller's arguments also hold an id, 99. The line must still start with 3, or the answer
    // could not be matched to this request.
    QVERIFY(line.startsWith(R"({"id":3,"cmd":"send",)"));
}

void tst_BridgeClient::timeoutsByCommand()
{
    QCOMPARE(BridgeClient::timeoutFor("status"), 15000);
    for (const char *cmd : {"ping", "start", "stop"})
        QCOMPARE(BridgeClient::timeoutFor(cmd), 30000);
    // "other" stands for a command the client has no entry for: it gets the same 60 seconds as
    // send and logout.
    for (const char *cmd : {"logout", "send", "other"})
        QCOMPARE(BridgeClient::timeoutFor(cmd), 60000);
}

void tst_BridgeClient::sendBeforeStartIsRefused()
{
    WhatsappHost host;
    BridgeClient client(&host.bridge);
    Outcome outcome;
    requestInto(client, "ping", 5000, outcome);
    // Checked without waiting: the refusal has to arrive before request returns.
    QVERIFY(outcome.settled());
    QCOMPARE(outcome.code, QStringLiteral("bridge_send"));
    QCOMPARE(outcome.message, QStringLiteral("WhatsApp bridge is not running"));
    // A refused request must leave nothing behind that a later answer or timeout could settle a
    // second time.
    QCOMPARE(client.pendingCount(), 0);

    // A client without any host bridge reports the same code through the failure callback, so
    // callers need no separate path for it.
    BridgeClient outside(nullptr);
    Outcome none;
    requestInto(outside, "ping", 5000, none);
    QCOMPARE(none.code, QStringLiteral("bridge_send"));
}

void tst_BridgeClient::responsesSettleTheirOwnRequest()
{
    // Each behaviour line scripts one trait of the fake: here the browser path that ping reports
    // and the code with which send is refused.
    WhatsappHost host(QStringLiteral("browser /opt/chrome\nsend-error not_on_whatsapp\n"));
    BridgeClient client(&host.bridge);
    QVERIFY(startBridge(client));
    Outcome ping, send;
    requestInto(client, "ping", 5000, ping);
    requestInto(client, "send", 5000, send, {{"profile", "shared"}, {"phone", "0100"}});
    // Both requests are open together, so each outcome can only be right if its answer was matched
    // by id and not by turn alone.
    QTRY_VERIFY_WITH_TIMEOUT(ping.settled() && send.settled(), 5000);
    QCOMPARE(ping.result->toObject().value("browser").toString(), QStringLiteral("/opt/chrome"));
    QCOMPARE(send.code, QStringLiteral("not_on_whatsapp"));
    QCOMPARE(send.message, QStringLiteral("refused by the fake bridge"));
    const QList<QJsonObject> lines = host.fake.requests();
    QCOMPARE(lines.size(), 2);
    // Only the step of one is checked, not the first number, since a client need not start
    // counting at 1.
    QCOMPARE(lines.at(1).value("id").toInteger(), lines.at(0).value("id").toInteger() + 1);
}

void tst_BridgeClient::lateResponseIsIgnored()
{
    WhatsappHost host(QStringLiteral("slow 600\n"));
    BridgeClient client(&host.bridge);
    QVERIFY(startBridge(client));
    Outcome first;
    // The limit of 150 ms runs out well before the fake's 600 ms delay, so the client gives up
    // while the answer is still on its way.
    requestInto(client, "ping", 150, first);
    QTRY_VERIFY_WITH_TIMEOUT(first.settled(), 2000);
    QCOMPARE(first.code, QStringLiteral("timeout"));
    QCOMPARE(first.message, QStringLiteral("WhatsApp bridge timed out (ping)"));
    // The answer to the first comes while the second waits; only the second's settles it.
    Outcome second;
    requestInto(client, "status", 5000, second);
    // Counted from the first request, this wait ends at about 150 + 800 = 950 ms. The late ping
    // answer is due at about 600 ms and so has passed. The status answer is still to come because
    // the fake takes requests in turn, at about 600 + 600 = 1200 ms.
    QTest::qWait(800);
    QVERIFY(!second.settled());
    QTRY_VERIFY_WITH_TIMEOUT(second.settled(), 3000);
    QVERIFY(second.result->toObject().contains("shared"));
    // The late answer must not overwrite an outcome already given as a timeout.
    QCOMPARE(first.code, QStringLiteral("timeout"));
    QCOMPARE(client.pendingCount(), 0);
}

void tst_BridgeClient::exitFailsEveryPendingRequestAtOnce()
{
    // The fake quits when it reads the status request, so neither this request nor the ping after
    // it gets an answer.
    WhatsappHost host(QStringLiteral("exit-on status\n"));
    BridgeClient client(&host.bridge);
    QVERIFY(startBridge(client));
    QList<QJsonObject> heard;
    client.onBridgeEvent([&](const QJsonObject &event) { heard << event; });
    Outcome status, ping;
    QElapsedTimer clock;
    clock.start();
    requestInto(client, "status", 20000, status);
    requestInto(client, "ping", 20000, ping);
    QTRY_VERIFY_WITH_TIMEOUT(status.settled() && ping.settled(), 5000);
    // Both limits are 20 seconds, so settling within 5 shows that the exit ended the requests and
    // not their timers.
    QVERIFY(clock.elapsed() < 5000);
    for (const Outcome *outcome : {&status, &ping}) {
        QCOMPARE(outcome->code, QStringLiteral("bridge_exit"));
        QCOMPARE(outcome->message, QStringLiteral("WhatsApp bridge stopped"));
    }
    // Listeners hear of the exit as well, as an event of its own type, besides the failures given
    // to the pending requests.
    QCOMPARE(heard.last().value("type").toString(), QStringLiteral("exit"));
}

void tst_BridgeClient::answerToAnEarlierClientSettlesNothing()
{
    WhatsappHost host(QStringLiteral("slow 300\n"));
    // Declared outside the inner block, because the first client's callbacks refer to the outcome
    // and it is read after that client is gone.
    Outcome earlier, later;
    {
        BridgeClient before(&host.bridge); // the page before a reload
        QVERIFY(startBridge(before));
        requestInto(before, "ping", 20000, earlier);
    }
    BridgeClient after(&host.bridge);
    QVERIFY(startBridge(after)); // the bridge still runs: nothing new is started
    requestInto(after, "status", 20000, later);
    QTRY_VERIFY_WITH_TIMEOUT(later.settled(), 5000);
    QVERIFY(later.result->toObject().contains("shared")); // its own answer, not the ping's
    QVERIFY(!earlier.settled());
    const QList<QJsonObject> lines = host.fake.requests();
    QCOMPARE(lines.size(), 2);
    // Ids must keep rising from one client to the next. If both clients began at the same number,
    // the ping's late answer would carry the id of the new status request and settle it with the
    // wrong content.
    QVERIFY(lines.at(1).value("id").toInteger() > lines.at(0).value("id").toInteger());
}

void tst_BridgeClient::onlyEventsReachListeners()
{
    WhatsappHost host(QStringLiteral("garbage 1\n"));
    BridgeClient client(&host.bridge);
    QList<QJsonObject> heard;
    // This listener is added first so that its exception comes before the second one's turn; the
    // second must still hear the event.
    client.onBridgeEvent([](const QJsonObject &) { throw AppError(QStringLiteral("listener broke")); });
    client.onBridgeEvent([&](const QJsonObject &event) { heard << event; });
    // Has to be set before the bridge starts. It also makes the warning required: Qt Test fails
    // the test if the message never comes.
    QTest::ignoreMessage(QtWarningMsg, "whatsapp event handler failed: listener broke");
    QVERIFY(startBridge(client));
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 5000);
    // "not json", blank lines, another type, an array and the log line are not events.
    QCOMPARE(heard.first().value("event").toString(), QStringLiteral("hello"));
    Outcome ping;
    requestInto(client, "ping", 5000, ping);
    QTRY_VERIFY_WITH_TIMEOUT(ping.settled(), 5000);
    QVERIFY(ping.result.has_value());
    // The ping's answer went to its request only; the listener's count has not moved.
    QCOMPARE(heard.size(), 1);
}

void tst_BridgeClient::unsupportedReason_data()
{
    QTest::addColumn<bool>("insideHost");
    QTest::addColumn<bool>("built");
    QTest::addColumn<QString>("reason");
    // Being outside the host is reported even when the feature is built, so that check comes
    // before the built flag.
    QTest::newRow("outside the host") << false << true << "android";
    QTest::newRow("not built") << true << false << "not_built";
    QTest::newRow("built, inside the host") << true << true << "";
}

void tst_BridgeClient::unsupportedReason()
{
    QFETCH(bool, insideHost);
    QFETCH(bool, built);
    QFETCH(QString, reason);
    // The page side counts as inside the host only while a host object exists, so the row decides
    // whether one is made at all.
    std::optional<WhatsappHost> host;
    if (insideHost)
        host.emplace();
    // Must follow the host's construction, which sets the flag to true and would undo the value of
    // the "not built" row.
    WhatsappFeature::setBuilt(built);
    QCOMPARE(WhatsappFeature::unsupportedReason(), reason);
    QCOMPARE(WhatsappFeature::supported(), reason.isEmpty());
    WhatsappFeature::setBuilt(false);
}

void tst_BridgeClient::errorTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    const QString notLinked = "WhatsApp is not linked on this device. Open Settings › WhatsApp and scan the QR code";
    // The message "x" must not show up in the result, which proves that the text was chosen by the
    // code alone.
    QTest::newRow("not on whatsapp") << "not_on_whatsapp" << "x" << "This number is not registered on WhatsApp";
    QTest::newRow("not linked") << "not_linked" << "x" << notLinked;
    QTest::newRow("not started") << "not_started" << "x" << notLinked;
    QTest::newRow("not ready") << "not_ready" << "x" << notLinked;
    QTest::newRow("browser") << "browser_not_found" << "x" << "No Chrome or Edge installation was found on this computer";
    QTest::newRow("bad phone") << "bad_phone" << "x" << "This customer has no valid mobile number";
    QTest::newRow("timeout") << "timeout" << "WhatsApp bridge timed out (send)" << "WhatsApp took too long to respond";
    QTest::newRow("exit") << "bridge_exit" << "x" << "The WhatsApp service stopped unexpectedly";
    QTest::newRow("send") << "bridge_send" << "x" << "The WhatsApp service stopped unexpectedly";
    // A code with no text of its own falls back to the message that came with the error.
    QTest::newRow("other keeps its message") << "rate_limited" << "Slow down" << "Slow down";
}

void tst_BridgeClient::errorTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(WhatsappErrorText::of(AppError(message, code)), text);
}

// The host's texts of a bridge that cannot start or take a line: in Arabic by their fixed
// part with the value kept; in English as the host wrote them.
void tst_BridgeClient::hostErrorTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    const QString missing = "WhatsApp bridge files are missing (C:/Q/node.exe / C:/Q/bridge.js)";
    QTest::newRow("files missing, ar") << "ar" << missing << QString::fromUtf8("ملفات خدمة واتساب غير موجودة (C:/Q/node.exe / C:/Q/bridge.js)");
    QTest::newRow("files missing, en") << "en" << missing << missing;
    QTest::newRow("not started, ar") << "ar" << "failed to start the WhatsApp bridge: Permission denied"
                                     << QString::fromUtf8("تعذّر تشغيل خدمة واتساب: Permission denied");
    QTest::newRow("not running, ar") << "ar" << "WhatsApp bridge is not running" << QString::fromUtf8("خدمة واتساب لا تعمل");
    // A text without a variable part must match as a whole. Matching by its beginning would
    // translate this one and lose the word "yet".
    QTest::newRow("a longer text is not taken for it, ar") << "ar" << "WhatsApp bridge is not running yet"
                                                           << "WhatsApp bridge is not running yet";
}

void tst_BridgeClient::hostErrorTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, message);
    QFETCH(QString, text);
    Translator::instance().setLocale(locale);
    // The code "error" has no text of its own, so the translation can rest only on the message.
    const QString shown = WhatsappErrorText::of(AppError(message, "error"));
    // Put back before the comparison, since a failing QCOMPARE returns at once and would leave
    // later tests in Arabic.
    Translator::instance().setLocale("en");
    QCOMPARE(shown, text);
}

void tst_BridgeClient::fillTemplate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    QTest::newRow("missing name stays") << "Hi {customer}, {shop}" << "Hi Sara, {shop}";
    // A name that is known but null gives an empty text, unlike an unknown name, which keeps its
    // braces.
    QTest::newRow("null value is empty") << "[{nothing}]" << "[]";
    // The hyphen keeps {first-name} from being read as a placeholder, and a name used twice is
    // filled both times.
    QTest::newRow("other characters stay") << "{first-name} {customer}{customer}" << "{first-name} SaraSara";
    // Filling is a single pass: the value "{customer}" goes in as it is and does not become
    // "Sara".
    QTest::newRow("value with braces is not filled again") << "{braces}" << "{customer}";
}

void tst_BridgeClient::fillTemplate()
{
    QFETCH(QString, text);
    QFETCH(QString, filled);
    const QHash<QString, QVariant> values{{"customer", "Sara"}, {"nothing", QVariant()}, {"braces", "{customer}"}};
    QCOMPARE(MessageTemplate::fill(text, values), filled);
}

// The moc include that follows is needed because a class with Q_OBJECT is declared in this source
// file.
QTEST_MAIN(tst_BridgeClient)
#include "tst_BridgeClient.moc"
