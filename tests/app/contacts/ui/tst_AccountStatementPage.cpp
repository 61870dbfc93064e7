/*
 * Checks the account statement of a customer or supplier on its page, in the Excel export and on
 * paper, against amounts worked out by hand from rows put straight into the database. The page
 * tests sign in, show the window and push the route with a contact type and id, then wait for the
 * page and read the statement it built. The export and print tests also build a statement
 * directly, so that the workbook and the printed text can be compared with known figures. Contacts
 * and sales have to be inserted before a statement is built, since it is computed from what the
 * tables hold then.
 */
#include "app/contacts/AccountStatement.h"
#include "app/contacts/ui/AccountStatementExport.h"
#include "app/contacts/ui/AccountStatementPage.h"
#include "app/contacts/ui/AccountStatementPrint.h"
#include "app/contacts/ui/ContactsRoutes.h"
#include "app/core/Clock.h"
#include "app/data/FileStore.h"
#include "app/data/QueryBuilder.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintLayout.h"
#include "app/reports/xlsx/XlsxPython.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/printing/HostPrinting.h"
#include "app/rules/Formatting.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/Paginator.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/PlaceholderPage.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"
#include "support/WidgetTestCase.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A cell's shown text without the mark that keeps left-to-right runs in order.
QString cell(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data().toString().remove(QChar(0x200E));
}

// The counter is static, so contact numbers keep rising from one test to the next instead of
// starting again at 1. Returns the row id, which the sales and the route need, not the contact
// number.
qint64 addContact(const QString &type, const QString &name, double opening = 0)
{
    static int number = 0;
    return QueryBuilder::table("contacts")
        .insert({{"type", type}, {"name", name}, {"contact_number", ++number}, {"opening_balance", opening},
                 {"mobile", "01001234567"}})
        .lastInsertId;
}

// A sale carries its payment in paid_amount; no payment record is inserted. The statement turns a
// paid amount above zero into a second row, so a sale of 100 with 30 paid shows as a debit of 100
// and a credit of 30.
void addSale(qint64 customer, int number, const QString &date, double total, double paid)
{
    QueryBuilder::table("sales").insert({{"customer_id", customer}, {"invoice_number", number}, {"invoice_date", date},
                                         {"grand_total", total}, {"paid_amount", paid}, {"status", "completed"}});
}

// A customer with an opening balance and enough sales for two pages of rows, all inside
// the last thirty days of `today`.
qint64 seedCustomer(const QDate &today)
{
    const qint64 customer = addContact("customer", "Mona Hassan", 25);
    addSale(customer, 1, today.addDays(-60).toString("yyyy-MM-dd") + " 10:00:00", 40, 0); // before the period
    // One sale a day from 20 days ago to 7 days ago, for 100 up to 113. The odd ones are paid 50,
    // which makes 14 sale rows and 7 payment rows, a debit of 1491 and a credit of 350. The first
    // sale is unpaid, and the checks on the first rows rely on that.
    for (int i = 0; i < 14; ++i)
        addSale(customer, 2 + i, today.addDays(-20 + i).toString("yyyy-MM-dd") + " 09:30:00", 100 + i, i % 2 ? 50 : 0);
    return customer;
}

} // namespace

class TestAccountStatementPage : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Shared rows for the tests that run once in Arabic and once in English. Qt Test looks up data
    // by the test's own name plus "_data", so each such test has a small function that forwards
    // here.
    void languages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void opensFromTheRouteAndRenders_data() { languages_data(); }
    void opensFromTheRouteAndRenders()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        registerContactsPages();
        fixture.signInOnboardedAdmin();
        const qint64 customer = seedCustomer(QDate::currentDate());
        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("account-statement.index"), {},
                                               {{"type", "customer"}, {"contact", customer}}));
        // The page comes up through the event loop after push returns, so it is waited for; a page
        // of the placeholder kind would mean the route had no real page registered.
        QTRY_VERIFY(fixture.page<AccountStatementPage>() != nullptr);
        QVERIFY(!fixture.page<PlaceholderPage>());
        AccountStatementPage *page = fixture.page<AccountStatementPage>();
        // The layout is either found by the fixture or is itself the view's page, so both places
        // are tried before the breadcrumbs are read.
        QCOMPARE(fixture.page<DashboardLayout>() ? fixture.page<DashboardLayout>()->breadcrumbs()
                                                 : qobject_cast<DashboardLayout *>(view.page())->breadcrumbs(),
                 (QStringList{t("Home"), t("Customers"), t("Account Statement")}));
        QCOMPARE(page->period(), QStringLiteral("last_30"));
        QTRY_VERIFY(page->statement().has_value());
        const AccountStatement &statement = *page->statement();
        QCOMPARE(statement.previousBalance, 65.0);   // opening 25 and the sale before the period
        QCOMPARE(statement.rows.size(), 21);          // 14 sales, 7 paid in part
        QVERIFY(page->exportButton()->isEnabled());
        QVERIFY(page->printButton()->isEnabled());
        QVERIFY(page->headingText().startsWith(t("Account Statement") + QStringLiteral(" \u2022 Mona Hassan \u2022 ") + t("From")));
        QCOMPARE(page->cardTexts().size(), 4);
        // The fourth card is the closing balance: 65 brought forward, plus 1491 of sales, less 350
        // paid, gives 1206.
        QCOMPARE(page->cardTexts().at(3), formatMoney(statement.closingBalance));
        // Footer cells are addressed by table column, and column 3 is the debit. The total covers
        // the rows of the period and leaves the previous balance out.
        QCOMPARE(page->footerText(0), t("Total"));
        QCOMPARE(page->footerText(3), formatMoney(statement.totalDebit));
        // The totals are in the window without scrolling the page.
        auto *totals = page->findChild<QWidget *>("statementFooter");
        QVERIFY(totals && totals->isVisible());
        // Lets pending layout work finish, or the footer's geometry could still be that of an
        // earlier pass when it is mapped into the view.
        QApplication::processEvents();
        QVERIFY(view.rect().contains(QRect(totals->mapTo(&view, QPoint()), totals->size())));

        // The previous balance first, 20 rows a page, "-" for a zero amount.
        DataTableModel *model = page->table()->model();
        QCOMPARE(model->rowCount(), 20);
        // The store counts 22 rows where the statement has 21, because the table adds the previous
        // balance as a row of its own; the first page then holds 20 of them.
        QCOMPARE(page->table()->store()->total().value_or(0), qint64(22));
        QCOMPARE(cell(model, 0, 1), t("Previous Balance"));
        QCOMPARE(cell(model, 0, 3), QStringLiteral("-"));
        QCOMPARE(cell(model, 0, 5), formatMoney(65));
        QCOMPARE(cell(model, 1, 1), t("Sales Invoice"));
        // Row 1 is the oldest sale of the period, which is unpaid, so its credit cell holds the
        // dash.
        QCOMPARE(cell(model, 1, 4), QStringLiteral("-"));
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("account-statement-%1").arg(locale)));

        // A hand-picked range clears the period; "all" takes every date.
        page->setDateRange(QVariantList{QDate::currentDate().addDays(-20), QDate::currentDate().addDays(-20)});
        QCOMPARE(page->period(), QString());
        // The one day picked is that of the first seeded sale, which has no payment, hence a
        // single row. The statement is read straight after the call, so the page has to rebuild it
        // before setDateRange returns.
        QCOMPARE(page->statement()->rows.size(), 1);
        page->setPeriod(QStringLiteral("all"));
        QVERIFY(page->dateRange().isNull());
        // With no start date nothing lies before the period: the 60-day-old sale of 40 becomes a
        // row, and the previous balance falls from 65 to the opening 25.
        QCOMPARE(page->statement()->previousBalance, 25.0);
        QVERIFY(page->headingText().endsWith(t("All Dates")));

        // Without a contact: the empty text, nothing to export or print.
        page->selectContact(QVariant());
        QVERIFY(!page->statement());
        QVERIFY(!page->exportButton()->isEnabled());
        QVERIFY(page->emptyLabel()->isVisible());
        QCOMPARE(page->emptyLabel()->text(), t("Select a customer to view the account statement"));
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("account-statement-empty-%1").arg(locale)));
    }

    // A supplier's purchase goes to the credit side, the mirror of a customer's sale. An id that
    // matches no contact has to clear the statement and tell the user with a toast.
    void supplierStatementAndUnknownContact()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        registerContactsPages();
        fixture.signInOnboardedAdmin();
        const qint64 supplier = addContact("supplier", "Delta Foods");
        QueryBuilder::table("purchases").insert({{"supplier_id", supplier}, {"purchase_date", stamp::todayLocal() + " 08:00:00"},
                                                 {"status", "received"}, {"grand_total", 500}});
        fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("account-statement.index"), {},
                                               {{"type", "supplier"}, {"contact", supplier}}));
        QTRY_VERIFY(fixture.page<AccountStatementPage>() != nullptr);
        AccountStatementPage *page = fixture.page<AccountStatementPage>();
        QVERIFY(page->isSupplier());
        QTRY_VERIFY(page->statement().has_value());
        QCOMPARE(page->statement()->rows.first().credit, 500.0);
        // The purchase is rows.first() in the statement but row 1 in the table, after the previous
        // balance; its debit cell is the dash.
        QCOMPARE(cell(page->table()->model(), 1, 3), QStringLiteral("-"));
        page->selectContact(987654);
        QVERIFY(!page->statement());
        QTRY_VERIFY(!fixture.toasts->toasts().isEmpty());
    }

    void exportReadsBackWithOpenpyxl_data() { languages_data(); }
    void exportReadsBackWithOpenpyxl()
    {
        // Reading the workbook back needs Python with openpyxl. Without it the test is skipped
        // with the reason that available() filled in, not failed.
        QString why;
        if (!XlsxPython::available(&why))
            QSKIP(qPrintable(why));
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        fixture.signInOnboardedAdmin();
        const qint64 customer = addContact("customer", "Mona Hassan", 10);
        addSale(customer, 1, "2026-12-10 10:00:00", 100, 30);
        // Built without a range, so the sale counts whatever the date of the run, and the previous
        // balance is the opening 10 alone.
        const AccountStatement statement = statement::buildAccountStatement(customer);
        const QJsonObject book = XlsxPython::read(XlsxWriter::buildXlsx(AccountStatementExport::sheet(statement, locale == "ar")));
        QCOMPARE(book["sheets"].toArray().first().toString(), t("Account Statement"));
        QCOMPARE(book["rtl"].toBool(), locale == "ar");
        QCOMPARE(book["freeze"].toString(), QStringLiteral("A2"));
        const QJsonArray rows = book["rows"].toArray();
        // Five rows: the headings, the previous balance, the sale, its payment and the total.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].toArray(), QJsonArray({t("Date"), t("Description"), t("Number"), t("Debit"), t("Credit"), t("Balance")}));
        QCOMPARE(book["bold"].toArray()[0].toArray().first().toBool(), true);
        // Zero amounts are empty cells in the workbook, where the table on screen shows a dash,
        // and amounts stay numbers. The balance runs 10, then 110 after the sale of 100, then 80
        // after the payment of 30.
        QCOMPARE(rows[1].toArray(), QJsonArray({QJsonValue(), t("Previous Balance"), QJsonValue(), QJsonValue(), QJsonValue(), 10}));
        QCOMPARE(rows[2].toArray(), QJsonArray({"2026-12-10", t("Sales Invoice"), "INV-00001", 100, QJsonValue(), 110}));
        QCOMPARE(rows[3].toArray(), QJsonArray({"2026-12-10", t("Payment"), "INV-00001", QJsonValue(), 30, 80}));
        QCOMPARE(rows[4].toArray(), QJsonArray({t("Total"), QJsonValue(), QJsonValue(), 100, 30, 80}));

        // The page saves it under the contact's name.
        fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("account-statement.index"), {},
                                               {{"type", "customer"}, {"contact", customer}}));
        QTRY_VERIFY(fixture.page<AccountStatementPage>() != nullptr);
        AccountStatementPage *page = fixture.page<AccountStatementPage>();
        // The sale has a fixed date, which the default period of the last 30 days covers or misses
        // depending on the day of the run; "all" takes it in either way.
        page->setPeriod(QStringLiteral("all"));
        page->exportExcel();
        // The folder is fixed but the title in the file name is translated, so the expected path
        // differs by language. The file is read at once, so the export has to have written it
        // before returning.
        const QString saved = QStringLiteral("exports/") + t("Account Statement") + QStringLiteral(" - Mona Hassan.xlsx");
        QVERIFY(!fileStore().read(saved).isEmpty());
        QTRY_VERIFY(!fixture.toasts->toasts().isEmpty());
    }

    void printsOnTheTestQueue()
    {
        if (!TestPrinter::available())
            QSKIP("the CUPS test queue is not running (scripts/print-queue.sh)");
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        HostPrinting host;
        const qint64 customer = addContact("customer", "Mona Hassan", 10);
        addSale(customer, 1, "2026-12-10 10:00:00", 100, 30);
        addSale(customer, 2, "2026-12-12 10:00:00", 45.5, 0);
        // The range starts after the first sale, which therefore moves into the previous balance:
        // 10 + 100 - 30 = 80. The second sale of 45.50 then closes the statement at 125.50. The
        // end carries a time so that the whole last day is included.
        const StatementRange range{"2026-12-11", "2026-12-31 23:59:59"};
        const AccountStatement statement = statement::buildAccountStatement(customer, range);
        PrintSettings settings;
        settings.storeName = "Corner Shop";
        settings.currency = "EGP";
        settings.digits = 2;
        settings.options.insert("printer_name", TestPrinter::queue());

        // The preview goes to the dialog on A4 with its margins and name.
        PrintDispatch dispatch;
        QSignalSpy dialog(&dispatch, &PrintDispatch::dialogLayoutRequested);
        // Declares the warning as expected, and it has to be set up before the print call. Qt Test
        // also fails the test if the message does not come, so this checks that the dialog was
        // attempted.
        QTest::ignoreMessage(QtWarningMsg, "print dialog unavailable: no screen to show it on");
        printAccountStatement(statement, settings, range, dispatch);
        QCOMPARE(dialog.size(), 1);
        const PrintLayout layout = dialog.first().at(1).value<PrintLayout>();
        QCOMPARE(layout.page->widthMm, 210.0);
        QCOMPARE(layout.page->heightMm, 297.0);
        QCOMPARE(layout.marginMm.value_or(0), 14.0);
        QCOMPARE(layout.documentName, QStringLiteral("Account Statement - Mona Hassan"));

        QSignalSpy queued(&dispatch, &PrintDispatch::queued);
        // Taken before printing, so that only jobs newer than this one are collected from the
        // queue afterwards.
        const int before = TestPrinter::lastJobId();
        printAccountStatement(statement, settings, range, dispatch, QStringLiteral("silent"));
        QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 1, 15000);
        const QStringList jobs = TestPrinter::jobFilesAfter(before, 1);
        QCOMPARE(jobs.size(), 1);
        // Runs of white space and line breaks become single spaces, so a phrase is found even
        // where the page broke or spaced it out.
        const QString text = TestPrinter::text(jobs.first()).simplified();
        QVERIFY2(text.contains("Account Statement"), qPrintable(text));
        QVERIFY2(text.contains("Previous Balance"), qPrintable(text));
        QVERIFY2(text.contains("80.00 EGP"), qPrintable(text));
        QVERIFY2(text.contains("Closing Balance: 125.50 EGP"), qPrintable(text));
        QVERIFY2(text.contains("Mona Hassan"), qPrintable(text));
        QVERIFY2(text.contains("From: 2026-12-11"), qPrintable(text));
    }
};

QTEST_MAIN(TestAccountStatementPage)
#include "tst_AccountStatementPage.moc"
