/*
 * Tests the store that sends invoices over WhatsApp, from the sale row to the log row, the request
 * seen by the fake bridge and the notice shown to the user. Each store test builds a fixture with
 * a host and a signed-in page session, adds customers and sales directly to the tables, and acts
 * through the store. Results come back through callbacks and the event loop, so the tests wait for
 * a flag before they read the tables. The last tests cover the message log's filters and the
 * drawing of the link code.
 */
#include "WhatsappFixture.h"

#include "support/ShellFixture.h"

#include "app/i18n/Translator.h"
#include "app/pos/SaleRecords.h"
#include "app/shell/BranchStore.h"
#include "app/whatsapp/QrCodeImage.h"
#include "app/whatsapp/WhatsappLogStore.h"
#include "app/whatsapp/WhatsappStore.h"

#include <QElapsedTimer>
#include <QtTest>

// Must stand before the ZXing include: it makes text() return a UTF-8 std::string, which decodeQr
// passes to fromStdString.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

using namespace whatsappdata;

namespace {

const QString kNotLinked = "WhatsApp is not linked on this device. Open Settings › WhatsApp and scan the QR code";

// The host first, so the page session (and its store) goes before it.
struct StoreFixture
{
    explicit StoreFixture(const QString &behaviour = {}) : host(behaviour)
    {
        // Signing in comes first, because the branches loaded below are those of the signed-in
        // user.
        shell.signInAdmin();
        shell.session->settings().load(true);
        shell.session->branches().loadForUser();
        Translator::instance().setLocale(QStringLiteral("en"));
        // These three settings appear in the expected messages: 150 becomes "150.00 SAR", and
        // {store} becomes "Corner Shop".
        setSetting(*shell.session, "currency", "SAR");
        setSetting(*shell.session, "rounding_digits", "2");
        setSetting(*shell.session, "store_name", "Corner Shop");
        // Connected once the setup is done, so tests can count notices from zero.
        QObject::connect(&store(), &WhatsappStore::noticed, &store(), [this](const WhatsappNotice &notice) { notices << notice; });
    }

    WhatsappStore &store() { return shell.session->store<WhatsappStore>(); }

    // Sends and waits for the outcome; returns whether the bridge gave a result.
    bool send(qint64 saleId, bool manual = false, std::optional<qint64> retryOf = std::nullopt)
    {
        // Both flags are needed: the callback also runs when nothing was sent, and then it carries
        // no result.
        bool finished = false;
        bool gotResult = false;
        store().sendInvoice(saleId, manual, retryOf, [&](const std::optional<QJsonValue> &result) {
            finished = true;
            gotResult = result.has_value();
        });
        // On failure QTRY_VERIFY does a plain return, which does not compile in a function
        // returning bool. The lambda gives it a void function to return from.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(finished, 15000); }();
        return gotResult;
    }

    WhatsappHost host;
    ShellFixture shell;
    QList<WhatsappNotice> notices;
};

// Gives an empty string when no valid code is found, so a comparison with the expected text fails
// plainly.
QString decodeQr(const QImage &image)
{
    // The view below points into this image and does not copy it, so the image must stay alive
    // until the reading is done.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The row length is passed on its own because QImage pads each row to a multiple of 4 bytes: a
    // gray image 30 pixels wide uses 32 bytes a row.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

} // namespace

// The store, the database rows and the host commands do their real work here; the bridge program
// at the far end is the fake.
class tst_WhatsappStore : public QObject
{
    Q_OBJECT

private slots:
    void messageFillsTheTemplate_data();
    void messageFillsTheTemplate();
    void linkedAccountSendsTheInvoice();
    void unlinkedAccountFailsAtOnce();
    void resendsKeepOneRowWithItsAttempts();
    void nothingToSendGivesNoRow_data();
    void nothingToSendGivesNoRow();
    void bridgeThatCannotStartFailsTheRow();
    void linkShowsTheCodeAndUnlinkForgetsTheAccount();
    void logListsByBranchSearchAndStatus();
    void qrCodeReadsBackAsTheBridgesText();
};

void tst_WhatsappStore::messageFillsTheTemplate_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("business");
    QTest::addColumn<QString>("message");
    // The sale in the test has number 12 and total 150, so the number is padded to five digits and
    // the total gets its two decimals and the currency.
    QTest::newRow("placeholders") << "Dear {customer}, invoice {invoice} of {total}" << "Sara" << ""
                                  << "Dear Sara, invoice INV-00012 of 150.00 SAR";
    // The sale's date is "2026-12-10 14:30:00"; {date} keeps the day and drops the time. Blanks
    // around the whole message go as well.
    QTest::newRow("date, store and branch, trimmed") << "  {date} {store} {branch}  " << "Sara" << "" << "2026-12-10 Corner Shop Main";
    QTest::newRow("business name when the name is empty") << "{customer}" << "" << "Sara Trading" << "Sara Trading";
    // Blanks alone count as an empty template. The default message is Arabic although the
    // fixture's locale is English.
    QTest::newRow("empty template: the default message") << "   " << "Sara" << "" << "شكرا على ثقتكم";
}

void tst_WhatsappStore::messageFillsTheTemplate()
{
    QFETCH(QString, templateText);
    QFETCH(QString, name);
    QFETCH(QString, business);
    QFETCH(QString, message);
    StoreFixture fixture;
    setSetting(*fixture.shell.session, "whatsapp_message", templateText);
    const qint64 sale = addSale(12, addCustomer(name, "0100", business), 150);
    // The message needs the customer's names as well as the sale, so the row is read with its
    // joins and not straight from the sales table.
    const SqlRows rows = SaleRecords::findWithJoins(sale);
    QCOMPARE(fixture.store().buildMessage(rows.first(), "Main"), message);
}

void tst_WhatsappStore::linkedAccountSendsTheInvoice()
{
    StoreFixture fixture(QStringLiteral("linked 1\n"));
    setSetting(*fixture.shell.session, "whatsapp_message", "Invoice {invoice}");
    // The blanks around the number are there on purpose: the request further down must carry it
    // without them.
    const qint64 customer = addCustomer("Sara", " 01001234567 ");
    const qint64 sale = addSale(7, customer, 99.5);
    QVERIFY(fixture.send(sale));

    const SqlRows rows = messages();
    QCOMPARE(rows.size(), 1);
    const SqlRow row = rows.first();
    QCOMPARE(row.value("status").toString(), QStringLiteral("sent"));
    // The request carries 01001234567 with country code 20. The bridge answers with the full
    // number, the leading 0 dropped and 20 put in front, and the row keeps that answer in place of
    // what was typed.
    QCOMPARE(row.value("phone").toString(), QStringLiteral("201001234567")); // as the bridge reports it
    QCOMPARE(row.toInt("attempts"), 1);
    QCOMPARE(row.toInt("sale_id"), sale);
    QCOMPARE(row.toInt("contact_id"), customer);
    QCOMPARE(row.value("profile").toString(), QStringLiteral("shared"));
    QVERIFY(!row.value("sent_at").isNull());
    // A sent row has a time and no error; a failed one has its error text, as the next test shows.
    QVERIFY(row.value("error").isNull());

    // Read from the fake's own record, so these checks cover what really went over the line. The
    // send is the last request, after those that started the bridge and asked for its state.
    const QJsonObject request = fixture.host.fake.requests().last();
    QCOMPARE(request.value("cmd").toString(), QStringLiteral("send"));
    QCOMPARE(request.value("phone").toString(), QStringLiteral("01001234567"));
    QCOMPARE(request.value("countryCode").toString(), QStringLiteral("20"));
    QCOMPARE(request.value("message").toString(), QStringLiteral("Invoice INV-00007"));
    const QJsonObject pdf = request.value("pdf").toObject();
    QCOMPARE(pdf.value("filename").toString(), QStringLiteral("INV-00007.pdf"));
    QCOMPARE(pdf.value("design").toString(), fixture.shell.session->settings().invoiceDesign());
    // The invoice goes to the bridge as HTML together with a file name and a design.
    QVERIFY(pdf.value("html").toString().contains("INV-00007"));

    QCOMPARE(fixture.notices.size(), 1);
    QCOMPARE(fixture.notices.first().severity, WhatsappNotice::Severity::Success);
    QCOMPARE(fixture.notices.first().detail, QStringLiteral("Invoice INV-00007 sent to 201001234567"));
    // The mark must be gone once the outcome is in, or the sale would go on showing as being sent.
    QVERIFY(!fixture.store().isSending(sale));
}

void tst_WhatsappStore::unlinkedAccountFailsAtOnce()
{
    // The behaviour is empty, so the fake has no linked account.
    StoreFixture fixture;
    const qint64 sale = addSale(3, addCustomer("Sara", "0100"), 10);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!fixture.send(sale));
    QVERIFY(clock.elapsed() < 5000); // no wait for an account that was never linked
    const SqlRows rows = messages();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value("status").toString(), QStringLiteral("failed"));
    // The row stores the readable text and not the code, so the log can show it as it stands.
    QCOMPARE(rows.first().value("error").toString(), kNotLinked);
    QCOMPARE(fixture.notices.last().severity, WhatsappNotice::Severity::Error);
    // The notice puts its own words before the same text that the row keeps.
    QCOMPARE(fixture.notices.last().detail, "Invoice was not sent: " + kNotLinked);
    QCOMPARE(fixture.notices.last().lifeMs, 8000);
    // No "send" request reached the bridge.
    for (const QJsonObject &request : fixture.host.fake.requests())
        QVERIFY(request.value("cmd").toString() != "send");
}

void tst_WhatsappStore::resendsKeepOneRowWithItsAttempts()
{
    StoreFixture fixture(QStringLiteral("linked 1\nsend-error not_on_whatsapp\n"));
    const qint64 sale = addSale(5, addCustomer("Sara", "0100"), 10);
    QVERIFY(!fixture.send(sale));
    const qint64 rowId = messages().first().toInt("id");
    // Passing the row's id makes this a retry of that row; without it the send would not be tied
    // to the earlier attempt.
    QVERIFY(!fixture.send(sale, true, rowId));
    QCOMPARE(messages().first().value("error").toString(), QStringLiteral("This number is not registered on WhatsApp"));

    // The number gets registered: the bridge starts again without the refusal.
    fixture.host.fake.setBehaviour(QStringLiteral("linked 1\n"));
    // The running fake still has the refusal, so it has to stop before the new behaviour can take
    // effect.
    fixture.store().shutdown();
    // The stop is not immediate. Resending while the host still holds the old process could reach
    // the bridge that refuses.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.host.state.holdsBridge(), 5000);
    bool finished = false;
    fixture.store().resend(messages().first(), [&](const std::optional<QJsonValue> &result) {
        finished = true;
        QVERIFY(result.has_value());
    });
    QTRY_VERIFY_WITH_TIMEOUT(finished, 15000);

    const SqlRows rows = messages();
    QCOMPARE(rows.size(), 1);
    // One automatic send, one retry by id and one resend from the row make 3 attempts, all counted
    // on a single row.
    QCOMPARE(rows.first().toInt("attempts"), 3);
    QCOMPARE(rows.first().value("status").toString(), QStringLiteral("sent"));
    // The success must also clear the error text left by the second attempt.
    QVERIFY(rows.first().value("error").isNull());
}

void tst_WhatsappStore::nothingToSendGivesNoRow_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("warning");
    // A send that the user did not ask for says nothing when there is nothing to do; the same case
    // started by hand gets a warning.
    QTest::newRow("automatic, no mobile: silent") << false << true << "";
    QTest::newRow("manual, no mobile: warned") << true << true << "This customer has no mobile number";
    QTest::newRow("automatic, switched off: silent") << false << false << "";
    QTest::newRow("manual, switched off: warned") << true << false << "WhatsApp is not enabled";
}

void tst_WhatsappStore::nothingToSendGivesNoRow()
{
    QFETCH(bool, manual);
    QFETCH(bool, enabled);
    QFETCH(QString, warning);
    StoreFixture fixture(QStringLiteral("linked 1\n"));
    // The switch is written only to turn it off; the other tests send without touching it.
    if (!enabled)
        setSetting(*fixture.shell.session, "allow_whatsapp", "false");
    // Each row has just one reason not to send. With the switch on, the mobile is blanks only,
    // which counts as none; with it off, the number is usable, so the switch alone must stop the
    // send.
    const qint64 sale = addSale(9, addCustomer("Sara", enabled ? QVariant("   ") : QVariant("0100")), 10);
    QVERIFY(!fixture.send(sale, manual));
    QCOMPARE(messages().size(), 0);
    // The case is settled before the bridge is needed, so no process has been started for it.
    QVERIFY(!fixture.host.state.holdsBridge());
    if (warning.isEmpty()) {
        QVERIFY(fixture.notices.isEmpty());
    } else {
        QCOMPARE(fixture.notices.size(), 1);
        QCOMPARE(fixture.notices.first().severity, WhatsappNotice::Severity::Warn);
        QCOMPARE(fixture.notices.first().detail, warning);
    }
    // The row of a deleted sale cannot be resent.
    fixture.notices.clear();
    // A row without values has no sale id, which is how a message whose sale was deleted looks to
    // resend.
    SqlRow orphan;
    fixture.store().resend(orphan);
    QCOMPARE(fixture.notices.size(), 1);
    QCOMPARE(fixture.notices.first().detail, QStringLiteral("The invoice of this message no longer exists"));
}

void tst_WhatsappStore::bridgeThatCannotStartFailsTheRow()
{
    StoreFixture fixture;
    // With the program file gone the host refuses to start the bridge, which gives the "files are
    // missing" text and not a failed launch.
    QFile::remove(fixture.host.fake.paths().nodePath());
    const qint64 sale = addSale(4, addCustomer("Sara", "0100"), 10);
    QVERIFY(!fixture.send(sale));
    // The row exists although no bridge ever ran, so the user can find the failed message in the
    // log and resend it.
    const SqlRow row = messages().first();
    QCOMPARE(row.value("status").toString(), QStringLiteral("failed"));
    QVERIFY(row.value("error").toString().startsWith("WhatsApp bridge files are missing ("));
    QCOMPARE(fixture.store().bridge(), QStringLiteral("error"));
    // The store keeps the same text as the row, so both places give the same reason.
    QCOMPARE(fixture.store().bridgeError(), row.value("error").toString());
}

void tst_WhatsappStore::linkShowsTheCodeAndUnlinkForgetsTheAccount()
{
    StoreFixture fixture;
    WhatsappStore &store = fixture.store();
    bool linked = false;
    store.link("shared", [&] { linked = true; }, [](const AppError &error) { QFAIL(qPrintable(error.message())); });
    // Checked before the event loop runs: the profile has to be busy from the moment link returns,
    // and free again once the callback has come.
    QVERIFY(store.isBusy("shared"));
    QTRY_VERIFY_WITH_TIMEOUT(linked, 5000);
    QVERIFY(!store.isBusy("shared"));
    // Link reports success as soon as there is a code to show; no account is linked at that point.
    QCOMPARE(store.statusOf("shared").state, QStringLiteral("qr"));
    QVERIFY(!store.statusOf("shared").qr.isEmpty());
    QVERIFY(store.bridgeRunning());
    // The behaviour names no browser, so this is the path the fake gives by default.
    QCOMPARE(store.browserPath(), QStringLiteral("/usr/bin/chromium"));

    bool unlinked = false;
    store.unlink("shared", [&] { unlinked = true; }, {});
    QTRY_VERIFY_WITH_TIMEOUT(unlinked, 5000);
    QCOMPARE(store.statusOf("shared").state, QStringLiteral("idle"));
    QVERIFY(!store.statusOf("shared").linked);

    // The bridge's exit puts every profile back to idle without its code.
    store.shutdown();
    // The store says "stopped" right after the call, while the host may hold the process a little
    // longer; that is why the next check waits.
    QCOMPARE(store.bridge(), QStringLiteral("stopped"));
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.host.state.holdsBridge(), 5000);
}

void tst_WhatsappStore::logListsByBranchSearchAndStatus()
{
    StoreFixture fixture;
    PageSession &session = *fixture.shell.session;
    const qint64 second = QueryBuilder::table("branches").insert({{"name", "Second"}}).lastInsertId;
    const qint64 sara = addCustomer("Sara", "0100");
    const qint64 omar = addCustomer("Omar", "0111");
    const qint64 saleOne = addSale(1, sara, 10);
    const qint64 saleTwo = addSale(2, omar, 20);
    // Writes log rows directly, without a send, so that branch, status and time are exactly what
    // the filters below expect.
    const auto logRow = [](qint64 branch, qint64 sale, qint64 contact, const QString &phone, const QString &status) {
        QueryBuilder::table("whatsapp_messages")
            .insert({{"branch_id", branch}, {"profile", "shared"}, {"sale_id", sale}, {"contact_id", contact}, {"phone", phone},
                     {"status", status}, {"attempts", 1}, {"created_at", "2026-12-10 10:00:00"}});
    };
    // The two rows differ in branch, sale, customer, phone and status, so each filter can pick out
    // one of them.
    logRow(1, saleOne, sara, "0100", "sent");
    logRow(second, saleTwo, omar, "0111", "failed");

    WhatsappLogStore &log = fixture.store().log();
    // Loads a page with the filters as they stand and returns the phones, which are enough to tell
    // the rows and their order.
    const auto load = [&log] {
        log.paginate();
        QStringList phones;
        for (const SqlRow &row : log.data())
            phones << row.value("phone").toString();
        return phones;
    };
    QCOMPARE(load(), QStringList({"0111", "0100"})); // branches off: every branch's rows, newest first
    QCOMPARE(log.data().first().value("branch_name").toString(), QStringLiteral("Second"));
    QCOMPARE(log.data().first().value("customer_name").toString(), QStringLiteral("Omar"));

    session.settings().set("allow_branches", true);
    // With branches on, only the row of the session's branch is left; the one in "Second" drops
    // out.
    QCOMPARE(load(), QStringList({"0100"}));
    // Switched off again, or the checks that follow would never see Omar's row.
    session.settings().set("allow_branches", false);

    log.setSearch("Oma");
    // Part of a customer's name is enough for a match.
    QCOMPARE(load(), QStringList({"0111"}));
    log.setSearch("1");
    QCOMPARE(load(), QStringList({"0111", "0100"})); // invoice number 1 or a phone holding "1"
    log.setSearch("2");
    // No phone holds a 2, so Omar's row is found by its invoice number alone.
    QCOMPARE(load(), QStringList({"0111"}));
    // Clears the search too; "2" would otherwise still hide Sara's row from the status filter.
    log.resetFilters();
    log.setFilter("status", "sent");
    QCOMPARE(load(), QStringList({"0100"}));
    // A null value takes this one filter away, leaving the date range to decide alone.
    log.setFilter("status", QVariant());
    log.setFilter("date_range", QVariantList{QDate(2026, 12, 11), QDate(2026, 12, 12)});
    QCOMPARE(load(), QStringList());
    log.setFilter("date_range", QVariantList{QDate(2026, 12, 10), QDate(2026, 12, 10)});
    // Both rows were created at 10:00 on that day, so a range with the same day at both ends must
    // reach past midnight to the end of the day.
    QCOMPARE(load(), QStringList({"0111", "0100"}));
}

void tst_WhatsappStore::qrCodeReadsBackAsTheBridgesText()
{
    // Mixed case, digits and signs have to come back exactly, since the phone app reads this text
    // and not the picture.
    const QString code = QStringLiteral("2@fake-bridge-link-code,AbCdEf0123456789==,xyz");
    const QImage image = QrCodeImage::render(code, 256);
    QCOMPARE(image.size(), QSize(256, 256));
    QCOMPARE(decodeQr(image), code);
    // Readers need a blank margin to find the code, so the corner must stay white and not belong
    // to a module.
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white)); // the quiet zone
    // An image data URL is shown as it comes.
    QImage red(10, 10, QImage::Format_RGB32);
    // One flat colour, so that scaling from 10 to 64 pixels cannot change the pixel checked in the
    // middle.
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QImage shown = QrCodeImage::render("data:image/png;base64," + QString::fromLatin1(png.toBase64()), 64);
    QCOMPARE(shown.size(), QSize(64, 64));
    QCOMPARE(shown.pixelColor(30, 30), QColor(Qt::red));
    // An empty text gives a null image, not a blank picture or a code for nothing.
    QVERIFY(QrCodeImage::render({}, 256).isNull());
}

QTEST_MAIN(tst_WhatsappStore)
#include "tst_WhatsappStore.moc"
