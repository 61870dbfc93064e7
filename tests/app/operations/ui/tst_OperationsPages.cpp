/*
 * Opens the tables and shifts pages by route inside the application frame, and tries the shift
 * form and shift indicator as well. Rows are seeded before the route is pushed, so the page's
 * first load finds them, and the tests wait for the expected total before using row positions.
 * Actions go through the page's own menus and dialogs, and the outcome is read from the database,
 * the store or the widget's text. Screenshots are saved in Arabic and English for the pages, and
 * in Arabic for the top bar.
 */
#include "app/data/QueryBuilder.h"
#include "app/operations/TableStore.h"
#include "app/operations/ui/OperationsRoutes.h"
#include "app/offers/ui/FormDateTime.h"
#include "app/operations/ShiftStore.h"
#include "app/operations/ui/ShiftFormDialog.h"
#include "app/operations/ui/ShiftIndicator.h"
#include "app/operations/ui/ShiftsPage.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/operations/ui/TablesPage.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/layout/PlaceholderPage.h"
#include "app/shell/ui/layout/TopBar.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// The operations pages opened by route inside the frame, as a user meets them.
class TestOperationsPages : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void languages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void tablesPageTogglesTheStatus_data() { languages_data(); }
    void tablesPageTogglesTheStatus()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        fixture.session->settings().set("allow_tables", true);
        // The list puts the newest table first, so this seeding order makes Garden 3 row 0, Window
        // 2 row 1 and Terrace 1 row 2.
        TableStore seed;
        seed.createOrUpdate({{"name", "Terrace 1"}, {"status", "busy"}, {"is_active", 1}});
        seed.createOrUpdate({{"name", "Window 2"}, {"status", "free"}, {"is_active", 1}});
        seed.createOrUpdate({{"name", "Garden 3"}, {"status", "free"}, {"is_active", 0}});

        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("tables.index")));
        QTRY_VERIFY(fixture.page<TablesPage>() != nullptr);
        TablesPage *page = fixture.page<TablesPage>();
        QVERIFY(!fixture.page<PlaceholderPage>());
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(3));

        QMenu *menu = page->table()->actionMenu(2); // Terrace 1, busy
        QAction *toggle = menu->findChild<QAction *>(QStringLiteral("toggleStatus"));
        QVERIFY(toggle);
        QCOMPARE(toggle->text(), t("Mark as Free"));
        toggle->trigger();
        QCOMPARE(QueryBuilder::table("tables").where("name", "Terrace 1").first().first().text("status"),
                 QStringLiteral("free"));
        // The menu is asked for again because its text must follow the row as it now stands: the
        // table has become free, so the action offers the opposite status.
        QCOMPARE(page->table()->actionMenu(2)->findChild<QAction *>(QStringLiteral("toggleStatus"))->text(),
                 t("Mark as Busy"));
        // Goes through the page's own store, so the loaded row changes together with the database
        // and the picture shows a busy table beside free ones.
        page->tables().setStatus(page->store()->data().at(2).value("id"), "busy");
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("tables-page-%1").arg(locale)));

        DialogForm *dialog = page->openForm();
        QVERIFY(dialog);
        QVERIFY(Screenshots::save(Screenshots::grab(dialog), QStringLiteral("tables-form-%1").arg(locale)));
        dialog->close();
    }

    void shiftsPageListsAndRenders_data() { languages_data(); }
    void shiftsPageListsAndRenders()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        const qint64 admin = fixture.session->auth().userId().value();
        // A cash shortage: an opening balance of 100 plus 250 in cash sales makes 350, but 340 was
        // counted at closing, which is 10 short.
        QueryBuilder::table("shifts").insert({{"shift_number", 1}, {"user_id", admin}, {"start_time", "2026-12-14 08:00:00"},
                                              {"end_time", "2026-12-14 16:00:00"}, {"status", "closed"},
                                              {"opening_balance", 100}, {"cash_sales_total", 250}, {"net_sales", 370},
                                              {"closing_cash", 340}});
        // 50 + 80 = 130 against 130.004 counted. A difference of 0.004 is less than half a cent
        // and must read as balanced.
        QueryBuilder::table("shifts").insert({{"shift_number", 2}, {"user_id", admin}, {"start_time", "2026-12-15 08:00:00"},
                                              {"end_time", "2026-12-15 16:00:00"}, {"status", "closed"},
                                              {"opening_balance", 50}, {"cash_sales_total", 80}, {"net_sales", 80},
                                              {"closing_cash", 130.004}});
        // An open shift has no end time and no counted cash yet, so its difference is shown as
        // "-".
        QueryBuilder::table("shifts").insert({{"shift_number", 3}, {"user_id", admin}, {"start_time", "2026-12-16 08:00:00"},
                                              {"status", "open"}, {"opening_balance", 75}});
        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("shifts.index")));
        QTRY_VERIFY(fixture.page<ShiftsPage>() != nullptr);
        ShiftsPage *page = fixture.page<ShiftsPage>();
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(3));
        const SqlRows &rows = page->store()->data();
        QCOMPARE(rows.first().toInt("shift_number"), 3); // newest start first
        QCOMPARE(ShiftsPage::differenceText(rows.at(0)), QStringLiteral("-"));
        // Only the end of the text is compared, so the check covers the verdict in brackets and
        // not how the amount before it is formatted.
        QVERIFY(ShiftsPage::differenceText(rows.at(1)).endsWith(QStringLiteral("(%1)").arg(t("Balanced"))));
        QVERIFY(ShiftsPage::differenceText(rows.at(2)).endsWith(QStringLiteral("(%1)").arg(t("Cash Shortage"))));
        // No reload is requested here: setting the filter must be enough for the page to load
        // again, and the total is polled until it does.
        page->store()->setFilter("status", "open");
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(1));
        // An empty QVariant takes the filter off. Waiting for the total to return to 3 makes sure
        // that the picture below shows the full list.
        page->store()->setFilter("status", QVariant());
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(3));
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("shifts-page-%1").arg(locale)));
        QDialog *details = page->openDetails(rows.at(2));
        QVERIFY(Screenshots::save(Screenshots::grab(details), QStringLiteral("shifts-details-%1").arg(locale)));
        details->close();
        QDialog *form = page->openShiftForm();
        QVERIFY(Screenshots::save(Screenshots::grab(form), QStringLiteral("shifts-form-%1").arg(locale)));
        form->close();
    }

    // Clearing the end time of the signed-in user's shift reopens it, and the shift
    // indicator shows it again.
    void shiftFormValidatesAndReopens()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        fixture.session->settings().set("allow_shift", true);
        ShiftStore &shifts = fixture.session->store<ShiftStore>();
        // Starting and closing a shift leaves the signed-in user with one closed shift and none
        // active, which is what the form is to reopen.
        shifts.start(10);
        shifts.closeActive({}, 10);
        shifts.loadCashiers();
        // The indicator is built before the form is submitted and kept until the end, so its last
        // check proves that it follows the store's changes.
        ShiftIndicator indicator(*fixture.session);
        QCOMPARE(indicator.button()->toolTip(), QStringLiteral("Start Shift"));
        // The dereference relies on the row being there, which the shift just created guarantees.
        const SqlRow closed = *shifts.findWithJoins(QueryBuilder::table("shifts").first().first().value("id"));

        ShiftFormDialog form(*fixture.session, closed);
        // Puts the end one hour (3600 seconds) before the start to trigger the order check.
        form.endField()->setValue(QDateTime::fromString(closed.text("start_time"), Qt::ISODate).addSecs(-3600));
        QVERIFY(!form.validate());
        QCOMPARE(form.endField()->errorMessage(), QStringLiteral("End time must be after start time"));
        // An empty end time is valid and means that the shift is still running, so this submit
        // goes through where the previous validation failed.
        form.endField()->clear();
        form.submit();
        QVERIFY(shifts.active());
        // The number is that of the first shift, so the same row was reopened and no second shift
        // was started.
        QCOMPARE(indicator.button()->text(), QStringLiteral("SFT-00001"));
    }

    void shiftIndicatorSitsInTheTopBar()
    {
        ScreenFixture fixture(QStringLiteral("ar"));
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        // The setting is switched on before the window is shown, so the top bar is built with
        // shifts already in use.
        fixture.session->settings().set("allow_shift", true);
        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("tables.index")));
        QTRY_VERIFY(fixture.page<TablesPage>() != nullptr);
        // The indicator is searched for under the whole view and not in the page, because it
        // belongs to the frame around it.
        QTRY_VERIFY(view.findChild<ShiftIndicator *>() != nullptr);
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("topbar-shift-ar")));
    }
};

QTEST_MAIN(TestOperationsPages)
#include "tst_OperationsPages.moc"
