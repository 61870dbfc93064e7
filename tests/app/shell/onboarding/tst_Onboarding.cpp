/*
 * Checks that choosing a kind of business writes the right settings in the right order, and that
 * the welcome page handles success, failure and narrow windows. Some tests call
 * BusinessPresets::apply directly on the session's settings, others click a card on the page and
 * let it do the applying. Results are read back from the settings and branch_settings tables, and
 * database triggers supply what the tables alone cannot show: the order of the writes, or a write
 * that is refused. The onboarded setting links the two halves, since it decides whether the router
 * stops at welcome or goes on to home.
 */
#include "support/ScreenFixture.h"

#include "app/shell/BusinessPresets.h"
#include "app/shell/ui/onboarding/Welcome.h"
#include "support/WidgetTestCase.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Asks the table itself and not the session's settings object, so it shows what was really stored.
// An absent row gives an invalid QVariant, which lets a test tell "never written" from a stored
// "false".
QVariant globalRow(const QString &key)
{
    const SqlRows rows = QueryBuilder::table("settings").where("key", key).first();
    return rows.isEmpty() ? QVariant() : rows.first().value("value");
}

// A branch setting is found by branch and key together; the tests here look at branch 1.
QVariant branchRow(const QString &key, qint64 branchId = 1)
{
    const SqlRows rows = QueryBuilder::table("branch_settings").where("branch_id", branchId).where("key", key).first();
    return rows.isEmpty() ? QVariant() : rows.first().value("value");
}

// Every settings write lands in a log table in the order it happened.
void logWrites()
{
    // Only writes made after this call are logged, so sign-in and other preparation must come
    // before it.
    auto connection = QueryBuilder::open();
    connection->execute("CREATE TABLE write_log (seq INTEGER PRIMARY KEY AUTOINCREMENT, \"key\" TEXT)", {});
    // Two tables times two events make four triggers, named log_settings_INSERT and so on. Both
    // events are needed because a setting that already has a row may be updated instead of
    // inserted.
    for (const char *table : {"settings", "branch_settings"})
        for (const char *event : {"INSERT", "UPDATE"})
            connection->execute(QStringLiteral("CREATE TRIGGER log_%1_%2 AFTER %2 ON %1 BEGIN "
                                               "INSERT INTO write_log (\"key\") VALUES (NEW.\"key\"); END")
                                    .arg(QLatin1String(table), QLatin1String(event)),
                                {});
}

QStringList loggedKeys()
{
    QStringList keys;
    // The sequence number carries the order; without sorting by it SQL promises no order at all.
    for (const SqlRow &row : QueryBuilder::table("write_log").orderByAsc("seq").get())
        keys.append(row.text("key"));
    return keys;
}

} // namespace

class OnboardingTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void presetsInOrder()
    {
        QStringList keys;
        for (const BusinessCategory &preset : BusinessPresets::offered())
            keys.append(preset.key);
        QCOMPARE(keys, QStringList({"restaurant", "supermarket", "electronics", "general"}));
        // An unknown key gives a null pointer, so the tests dereference the result of find only
        // for keys that are offered.
        QVERIFY(!BusinessPresets::find("bakery"));
    }

    void restaurantWritesItsPresetInOrder()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        // Puts the shop back before its setup. The row is deleted behind the back of the settings
        // object, so the forced load is needed to make it forget the old value.
        QueryBuilder::table("settings").where("key", "onboarded").destroy();
        fixture.session->settings().load(true);
        logWrites();
        const BusinessCategory &restaurant = *BusinessPresets::find("restaurant");
        BusinessPresets::apply(fixture.session->settings(), restaurant);

        // The first keys come from the preset's own list, so this part checks the order and not
        // the content. The four keys after it are fixed, with "onboarded" last: a run that breaks
        // off earlier leaves the shop not yet set up.
        QStringList expected;
        for (const auto &entry : restaurant.system)
            expected.append(entry.first);
        expected << "invoice_design" << "invoice_options" << "business_category" << "onboarded";
        QCOMPARE(loggedKeys(), expected);

        // The preset is spread over two tables: the shift and transfer settings belong to the
        // branch, while stock, tax and invoice design are global.
        QCOMPARE(branchRow("allow_shift"), QVariant("true"));
        QCOMPARE(branchRow("allow_payment_transfer"), QVariant("false"));
        QCOMPARE(globalRow("allow_stock"), QVariant("false"));
        QCOMPARE(globalRow("price_includes_tax"), QVariant("1"));
        QCOMPARE(globalRow("invoice_design"), QVariant("thermal_80"));
        QCOMPARE(globalRow("business_category"), QVariant("restaurant"));
        QCOMPARE(globalRow("onboarded"), QVariant("true"));
        // Not listed for a restaurant: left at its default.
        QVERIFY(globalRow("allow_barcode_scan").isNull());
        // The invoice options are one JSON text in a single row, with the objects "columns",
        // "info" and "totals" inside.
        const QJsonObject options = QJsonDocument::fromJson(branchRow("invoice_options").toString().toUtf8()).object();
        QCOMPARE(options.value("columns").toObject().value("idx").toBool(), true);
        QCOMPARE(options.value("columns").toObject().value("unit").toBool(), false);
        QCOMPARE(options.value("info").toObject().value("customer").toBool(), false);
        QCOMPARE(options.value("totals").toObject().value("remaining").toBool(), false);
        // No reload comes before this, so apply must also have updated the settings object in
        // memory.
        QVERIFY(fixture.session->settings().isOnboarded());
    }

    void generalWritesOnlyTheChoice()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        logWrites();
        BusinessPresets::apply(fixture.session->settings(), *BusinessPresets::find("general"));
        // Neither system settings nor an invoice design appear in the log, so a general shop keeps
        // the values it had.
        QCOMPARE(loggedKeys(), QStringList({"business_category", "onboarded"}));
    }

    void supermarketKeepsUnnamedColumns()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        BusinessPresets::apply(fixture.session->settings(), *BusinessPresets::find("supermarket"));
        const QJsonObject columns = QJsonDocument::fromJson(branchRow("invoice_options").toString().toUtf8())
                                        .object()
                                        .value("columns")
                                        .toObject();
        // sku and barcode are not named by the preset: they keep the (default, off) values.
        QCOMPARE(columns.value("sku").toBool(true), false);
        // The fallback is true on purpose: a missing column would read as true and fail, so only a
        // stored false passes.
        QCOMPARE(columns.value("barcode").toBool(true), false);
        QCOMPARE(columns.value("unit").toBool(), true);
        QCOMPARE(globalRow("allow_barcode_scan"), QVariant("true"));
    }

    void failedWriteStopsThePreset()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        QueryBuilder::table("settings").where("key", "onboarded").destroy();
        fixture.session->settings().load(true);
        // Refuses one single key, so the writes before allow_tax go through and the preset fails
        // halfway.
        QueryBuilder::open()->execute("CREATE TRIGGER refuse_tax BEFORE INSERT ON settings WHEN NEW.\"key\" = 'allow_tax' "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                                      {});
        fixture.show();
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("welcome"));
        auto *welcome = fixture.page<Welcome>();
        QVERIFY(welcome);
        // The spy has to exist before the click, or a signal sent early would be missed.
        QSignalSpy failed(welcome, &Welcome::failed);
        welcome->cardFor("electronics")->click();
        // The page is already busy when click returns, while the result arrives later; that is why
        // the failure below is awaited and not checked at once.
        QVERIFY(welcome->isBusy());
        // A second choice while the first is applied is ignored.
        welcome->cardFor("restaurant")->click();
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(failed.first().first().toString().contains("disk full"));
        QVERIFY(!welcome->isBusy());
        QVERIFY(welcome->cardFor("restaurant")->isEnabled());
        // This key is written before allow_tax and its row stays, so earlier writes are not rolled
        // back. The missing "onboarded" row is what keeps the user on the welcome page, free to
        // choose again.
        QCOMPARE(globalRow("allow_brand"), QVariant("true"));
        QVERIFY(globalRow("allow_tax").isNull());
        QVERIFY(globalRow("onboarded").isNull());
        QVERIFY(globalRow("business_category").isNull());
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("welcome"));
        QVERIFY(!fixture.toasts->toasts().isEmpty());
    }

    void welcomeOpensHomeOnceSetUp()
    {
        ScreenFixture fixture(QStringLiteral("ar"));
        fixture.signInOnboardedAdmin();
        fixture.show();
        // The push reports success even though the router ends on home instead of the route asked
        // for.
        QVERIFY(fixture.session->router().push(QStringLiteral("welcome")));
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("home"));
    }

    void stripButtonsScrollByOneCard()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        QueryBuilder::table("settings").where("key", "onboarded").destroy();
        fixture.session->settings().load(true);
        fixture.show(QSize(760, 700));
        auto *welcome = fixture.page<Welcome>();
        QVERIFY(welcome);
        // Lets the layout settle first, since the range of the scroll bar depends on it.
        QApplication::processEvents();
        QScrollBar *bar = welcome->strip()->horizontalScrollBar();
        // A precondition: if the cards fitted the window there would be nothing to scroll and the
        // button checks would mean nothing.
        QVERIFY(bar->maximum() > 0);
        QVERIFY(!welcome->previousButton()->isVisible());
        QVERIFY(welcome->nextButton()->isVisible());
        welcome->nextButton()->click();
        // A step is one card plus one gap, cut off at the end of the strip. With a step of 300 and
        // a maximum of 90, for example, the bar would stop at 90.
        QCOMPARE(bar->value(), qMin(bar->maximum(), Welcome::CardWidth + Welcome::CardGap));
        QVERIFY(welcome->previousButton()->isVisible());
        bar->setValue(bar->maximum());
        QVERIFY(!welcome->nextButton()->isVisible());
        // Narrow screens swipe: no buttons.
        fixture.view->resize(600, 700);
        QApplication::processEvents();
        // The strip was at its far end, where this button was showing, so it is the width that
        // hides it now.
        QVERIFY(!welcome->previousButton()->isVisible());
        QVERIFY(!welcome->nextButton()->isVisible());
    }
};

QTEST_MAIN(OnboardingTest)
#include "tst_Onboarding.moc"
