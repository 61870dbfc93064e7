/*
 * Follows a cashier's shift from opening through recorded sales, refunds and expenses to the
 * counted close. Two routes to the totals are checked: the record calls add amounts to the open
 * shift as they happen, while summarize works them out again from the stored documents. The
 * expected cash is the opening balance plus cash sales and cash in, less cash out, and the
 * difference is the counted cash less that figure. The store keeps a copy of the active shift, so
 * several tests compare it with the database row. The remaining tests cover refused figures and
 * times, rollback, the prompt that holds back work until a shift is open, and the list filters.
 */
#include "app/payments/LedgerFixture.h"

#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/operations/CashCountResult.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/PaymentStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/SettingStore.h"

#include <QtTest>

#include <limits>

// Each test that touches the database builds its own LedgerFixture, so shift numbers and row
// counts start afresh. The ShiftStore reference comes from the fixture's session and must not be
// used after the fixture is gone.
class TestShiftStore : public QObject
{
    Q_OBJECT

private slots:
    // The rows sit on both sides of half a cent: 0.004 rounds to 0.00 and counts as balanced,
    // while 0.006 rounds to 0.01 and is a surplus.
    void cashCount_data()
    {
        QTest::addColumn<double>("difference");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("severity");

        QTest::newRow("0.004 balanced") << 0.004 << "Balanced" << "info";
        QTest::newRow("0.006 surplus") << 0.006 << "Cash Surplus" << "success";
        QTest::newRow("-0.006 shortage") << -0.006 << "Cash Shortage" << "danger";
        // NaN is neither above nor below any limit, and the expected answer for it is the balanced
        // one.
        QTest::newRow("not a number") << std::nan("") << "Balanced" << "info";
    }
    void cashCount()
    {
        QFETCH(double, difference);
        QFETCH(QString, label);
        QFETCH(QString, severity);
        const CashCountResult result = CashCountResult::of(difference);
        QCOMPARE(result.label, label);
        QCOMPARE(result.severity, severity);
    }

    void startNumbersAndLoads()
    {
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        // With no open shift the load gives an empty result, not an error.
        QVERIFY(!shift.loadActiveShift());
        const SqlRow first = shift.start(QString()); // a blank float is nothing; "abc" is refused (shiftFigures)
        QCOMPARE(first.toInt("shift_number"), 1);
        QCOMPARE(first.toDouble("opening_balance"), 0.0);
        QCOMPARE(first.text("cashier_name"), QStringLiteral("admin name"));
        shift.closeActive();
        // Closing also drops the store's active shift, not just the status in the table.
        QVERIFY(!shift.active());
        const SqlRow second = shift.start(250);
        // The closed shift still counts for numbering, so the next one gets 2 and not 1 again.
        QCOMPARE(second.toInt("shift_number"), 2);
        // Another user's open shift and one in another branch are not ours.
        const qint64 other = LedgerFixture::addUser("other", "secret1", false);
        // The start in 2030 puts these rows ahead of a shift opened before then. A lookup that
        // took the latest start without checking user and branch would return one of them.
        QueryBuilder::table("shifts").insert({{"shift_number", 9}, {"user_id", other}, {"start_time", "2030-01-01 00:00:00"},
                                              {"status", "open"}});
        QueryBuilder::table("branches").insert({{"id", 2}, {"name", "Second"}});
        // This row has our own user, so only the branch tells it apart.
        QueryBuilder::table("shifts").insert({{"shift_number", 10}, {"branch_id", 2}, {"user_id", fx.session->auth().userId().value()},
                                              {"start_time", "2030-01-01 00:00:00"}, {"status", "open"}});
        QCOMPARE(shift.loadActiveShift()->toInt("id"), second.toInt("id"));
    }

    // Each row names one operation, the payment method and the single column to check. Sales are
    // 100 with 30 paid; the other operations are a plain 100.
    void recordOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("expected");

        QTest::newRow("sale on account: total") << "sale" << "" << "total_sales" << 100.0;
        // With no method the 30 paid belongs to none of the method totals, though the full 100
        // still counts as sales.
        QTest::newRow("sale on account: no cash") << "sale" << "" << "cash_sales_total" << 0.0;
        QTest::newRow("cash sale counts what was paid") << "sale" << "cash" << "cash_sales_total" << 30.0;
        QTest::newRow("card sale counts what was charged") << "sale" << "card" << "card_sales_total" << 30.0;
        QTest::newRow("transfer sale counts what was charged") << "sale" << "transfer" << "transfer_sales_total" << 30.0;
        QTest::newRow("part-charged sale: the whole total") << "sale" << "card" << "total_sales" << 100.0;
        QTest::newRow("net sales") << "sale" << "card" << "net_sales" << 100.0;
        QTest::newRow("cash refund") << "refund" << "cash" << "cash_out" << 100.0;
        QTest::newRow("card refund no cash") << "refund" << "card" << "cash_out" << 0.0;
        // Nothing was sold in this shift, so the refund takes net sales below zero: 0 - 100 =
        // -100.
        QTest::newRow("refund net sales") << "refund" << "card" << "net_sales" << -100.0;
        QTest::newRow("cash expense") << "expense" << "cash" << "cash_out" << 100.0;
        // A card expense counts in the expense total; the card refund above shows that card money
        // leaves cash out alone.
        QTest::newRow("expense total") << "expense" << "card" << "total_expenses" << 100.0;
        QTest::newRow("purchase") << "purchase" << "" << "net_purchases" << 100.0;
        QTest::newRow("purchase refund") << "purchase_refund" << "" << "net_purchases" << -100.0;
    }
    void recordOperations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(QString, column);
        QFETCH(double, expected);
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        // If this sale were carried into the shift opened next, the sale rows would read 200 and
        // 60 instead of 100 and 30.
        shift.recordSale(100, 30, "cash"); // without a shift: counted nowhere
        shift.start(0);
        if (operation == "sale")
            shift.recordSale(100, 30, method);
        else if (operation == "refund")
            shift.recordSaleRefund(100, method);
        else if (operation == "expense")
            shift.recordExpense(100, method);
        else if (operation == "purchase")
            shift.recordPurchase(100);
        else
            shift.recordPurchaseRefund(100);
        // The store's copy is checked first and the table row after it, since a total could be
        // right in one and stale in the other.
        QCOMPARE(shift.active()->toDouble(column), expected);
        QCOMPARE(QueryBuilder::table("shifts").findById(shift.activeId()).first().toDouble(column), expected);
    }

    // Opening 100, a cash sale of 100 paid 30, the remaining 70 paid later in cash: the drawer
    // holds 200, before and after closing.
    void expectedCashIsWhatTheDrawerHolds()
    {
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        shift.start(100);
        // The document and the shift's totals are separate steps: this stores the sale, and
        // recordSale adds it to the shift.
        const qint64 sale = LedgerFixture::addDocument("sale", {}, 100, 30, shift.activeId(), "cash");
        shift.recordSale(100, 30, "cash");
        fx.session->store<PaymentStore>().create(DocumentKind::Sale, LedgerFixture::document("sale", sale), 70, "cash", {});
        // 100 opening + 30 paid at checkout + 70 paid later = 200.
        QCOMPARE(ShiftStore::summary(*shift.active()).cashInSafe, 200.0);
        const SqlRow closed = *shift.closeActive(QString(), 200);
        const ShiftSummary summary = ShiftStore::summary(closed);
        // The later payment goes to cash in and not to cash sales; counted in both, the 70 would
        // raise the expected cash to 270.
        QCOMPARE(summary.totals.cashSalesTotal, 30.0);
        QCOMPARE(summary.totals.cashIn, 70.0);
        QCOMPARE(summary.cashInSafe, 200.0);
        // 200 counted - 200 expected = 0. The difference is an optional value and can be read here
        // because a count was given at closing.
        QCOMPARE(*summary.cashDifference, 0.0);
    }

    // A sale of 13.50 charged 5 by card or transfer at checkout, the rest on account and 4 of
    // it paid later by the same method: the method total is the 5 charged, while the shift is
    // open, at closing and in the summary the report prints.
    void methodTotalsCountWhatWasCharged_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("column");
        QTest::newRow("card") << "card" << "card_sales_total";
        QTest::newRow("transfer") << "transfer" << "transfer_sales_total";
        QTest::newRow("cash") << "cash" << "cash_sales_total";
    }
    void methodTotalsCountWhatWasCharged()
    {
        QFETCH(QString, method);
        QFETCH(QString, column);
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        shift.start(0);
        const qint64 sale = LedgerFixture::addDocument("sale", {}, 13.5, 5, shift.activeId(), method);
        shift.recordSale(13.5, 5, method);
        // Were this payment added to the method total, it would read 9 instead of 5.
        fx.session->store<PaymentStore>().create(DocumentKind::Sale, LedgerFixture::document("sale", sale), 4, method, {});
        QCOMPARE(shift.active()->toDouble(column), 5.0);
        // The totals are read by position, so the column's index in ShiftTotals::columns() must
        // match the order that value() uses.
        QCOMPARE(shift.closingSummary()->totals.value(int(ShiftTotals::columns().indexOf(column))), 5.0);
        // No cash is counted here, so closing must keep the totals without a closing amount.
        const SqlRow closed = *shift.closeActive(QString(), QVariant());
        QCOMPARE(closed.toDouble(column), 5.0);
        QCOMPARE(closed.toDouble("total_sales"), 13.5);
        // The shift screens and the printed report read the summary of the closed row.
        QCOMPARE(ShiftStore::summary(closed).totals.value(int(ShiftTotals::columns().indexOf(column))), 5.0);
    }

    // The documents are inserted straight into their tables and no record call is made, so the
    // figures can come only from summarize reading the rows by shift id.
    void summarizeSumsTheDocuments()
    {
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        const QVariant id = shift.start(0).value("id");
        LedgerFixture::addDocument("sale", {}, 100, 100, id, "card");
        LedgerFixture::addDocument("sale", {}, 50, 20, id, "transfer"); // the rest on account
        // Large on purpose: if the cancelled sale slipped in, total sales would read 1269 instead
        // of 270.
        const qint64 cancelled = LedgerFixture::addDocument("sale", {}, 999, 999, id, "cash");
        QueryBuilder::table("sales").where("id", cancelled).update({{"status", "cancelled"}});
        LedgerFixture::addDocument("sale", {}, 80, 0, id, "");
        // 60 was paid on a sale of 40; only 40 may count, which is the whole of the cash sales
        // total below.
        LedgerFixture::addDocument("sale", {}, 40, 60, id, "cash"); // overpaid reads as the total
        LedgerFixture::addDocument("sale_return", {}, 50, 50, id, "cash");
        // The purchase passed as "draft" is still expected in total purchases.
        LedgerFixture::addDocument("purchase", {}, 300, 0, id, "", "draft");
        LedgerFixture::addDocument("purchase_return", {}, 30, 0, id, "");
        QueryBuilder::table("expenses").insert({{"title", "Rent"}, {"amount", 20}, {"payment_method", "cash"}, {"shift_id", id}});
        // Paid by card, so it raises expenses to 25 but leaves cash out alone.
        QueryBuilder::table("expenses").insert({{"title", "Card"}, {"amount", 5}, {"payment_method", "card"}, {"shift_id", id}});
        QueryBuilder::table("payments").insert({{"payable_type", "purchase"}, {"payable_id", 1}, {"direction", "out"},
                                                {"amount", 7}, {"payment_method", "cash"}, {"shift_id", id}});
        QueryBuilder::table("vouchers").insert({{"voucher_number", 1}, {"type", "payment"}, {"payable_type", "purchase"},
                                                {"amount", 3}, {"payment_method", "cash"}, {"shift_id", id}});
        // A cancelled voucher must not count; it would add 1000 to cash out.
        QueryBuilder::table("vouchers").insert({{"voucher_number", 2}, {"type", "payment"}, {"payable_type", "purchase"},
                                                {"amount", 1000}, {"status", "cancelled"}, {"shift_id", id}});
        const ShiftTotals totals = ShiftStore::summarize(id);
        // 100 + 50 + 80 + 40 = 270: whole sale totals, paid or not, without the cancelled one.
        QCOMPARE(totals.totalSales, 270.0);
        QCOMPARE(totals.cashSalesTotal, 40.0);
        QCOMPARE(totals.cardSalesTotal, 100.0);
        QCOMPARE(totals.transferSalesTotal, 20.0);
        QCOMPARE(totals.totalSalesRefunds, 50.0);
        QCOMPARE(totals.totalPurchases, 300.0);
        QCOMPARE(totals.totalPurchasesRefunds, 30.0);
        QCOMPARE(totals.totalExpenses, 25.0);
        // Cash return 50, cash expense 20, outgoing payment 7 and payment voucher 3 make 80.
        QCOMPARE(totals.cashOut, 50.0 + 20 + 7 + 3);
        // A null shift id gives zero totals rather than those of some other shift.
        QCOMPARE(ShiftStore::summarize(QVariant()).totalSales, 0.0);
    }

    // A blank count means the drawer was not counted and is stored as null, while a typed 0 is a
    // real count of an empty drawer. Mixing them up would turn an uncounted shift into a shortage.
    void closingCash_data()
    {
        QTest::addColumn<QVariant>("counted");
        QTest::addColumn<bool>("stored");
        QTest::newRow("empty text stores none") << QVariant(QString()) << false;
        QTest::newRow("null stores none") << QVariant() << false;
        QTest::newRow("zero stores 0") << QVariant(0) << true;
    }
    void closingCash()
    {
        QFETCH(QVariant, counted);
        QFETCH(bool, stored);
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        shift.start(10);
        const SqlRow closed = *shift.closeActive(QString("  "), counted);
        QCOMPARE(closed.text("status"), QStringLiteral("closed"));
        QVERIFY(!closed.isNull("end_time"));
        // Notes made only of spaces are stored as null.
        QVERIFY(closed.isNull("notes"));
        QCOMPARE(!closed.isNull("closing_cash"), stored);
        // No active shift is left, so a second close gives an empty result and does not close the
        // same row twice.
        QVERIFY(!shift.closeActive());
    }

    // The float, the counted cash and the notes as a careless user types them: refused with
    // the field's message and the shift left open as it was, or stored exactly.
    void shiftFigures_data()
    {
        QTest::addColumn<QVariant>("opening");
        QTest::addColumn<QVariant>("counted");
        QTest::addColumn<int>("notes");
        QTest::addColumn<QString>("error");
        // The count comes in as text and must be stored as the number 575.5; 500 characters is the
        // longest note allowed.
        QTest::newRow("plain") << QVariant(10) << QVariant("575.5") << 500 << QString();
        QTest::newRow("float 1e300") << QVariant(1e300) << QVariant() << 0
                                     << "The Opening Balance field may not be greater than 1,000,000,000,000.";
        QTest::newRow("float abc") << QVariant("abc") << QVariant() << 0 << "Opening Balance must be a number.";
        QTest::newRow("counted NaN") << QVariant(10) << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0
                                     << "Counted Cash must be a number.";
        QTest::newRow("counted -1") << QVariant(10) << QVariant(-1) << 0 << "Counted Cash must be a valid non-negative number.";
        QTest::newRow("notes of 501") << QVariant(10) << QVariant() << 501 << "Notes may not be longer than 500 characters.";
    }
    void shiftFigures()
    {
        QFETCH(QVariant, opening);
        QFETCH(QVariant, counted);
        QFETCH(int, notes);
        QFETCH(QString, error);
        LedgerFixture fx;
        Translator::instance().setLocale("en");
        ShiftStore &shift = fx.session->store<ShiftStore>();
        // Opening and closing are tried in turn, and the close runs only if the opening was
        // accepted. The first refusal is the one compared, so a row should carry at most one bad
        // value.
        QString got = LedgerFixture::errorOf([&] { shift.start(opening); });
        if (got.isEmpty())
            got = LedgerFixture::errorOf([&] { shift.closeActive(QString(notes, QLatin1Char('n')), counted); });
        QCOMPARE(got, error);
        const SqlRows shifts = QueryBuilder::table("shifts").get();
        // The two opening messages begin differently, "The Opening Balance field..." and "Opening
        // Balance must...", so both prefixes are tested. A refused opening leaves no shift row at
        // all.
        if (error.startsWith(QLatin1String("The Opening")) || error.startsWith(QLatin1String("Opening"))) {
            QVERIFY(shifts.isEmpty());
            return;
        }
        QCOMPARE(shifts.size(), 1);
        // A refused count or note must leave the shift open, so that the cashier can try again.
        QCOMPARE(shifts.first().text("status"), error.isEmpty() ? QStringLiteral("closed") : QStringLiteral("open"));
        if (error.isEmpty()) {
            QCOMPARE(shifts.first().toDouble("opening_balance"), 10.0);
            QCOMPARE(shifts.first().toDouble("closing_cash"), 575.5);
        }
    }

    // The page form's times: a time that is no real day in the rule's years is refused by
    // name, never stored as now nor read as "still open".
    void shiftFormTimes_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("end");
        QTest::addColumn<QString>("error");
        // The rows put the field's name in front, so the message also proves which of the two
        // times was refused.
        const QString range = QStringLiteral(" must be a real date from 2000-01-01 to 2099-12-31.");
        QTest::newRow("both real") << QVariant("2026-12-17 08:00") << QVariant("2026-12-17 16:30") << QString();
        QTest::newRow("open") << QVariant("2026-12-17 08:00") << QVariant() << QString();
        QTest::newRow("start in month 13") << QVariant("2026-13-45 08:00") << QVariant() << "Start Time" + range;
        QTest::newRow("end of nines") << QVariant("2026-12-17 08:00") << QVariant("9999-99-99") << "End Time" + range;
        // A real date, passed as a QDateTime and not as text, so only the year range can refuse
        // it.
        QTest::newRow("end in the year 9999") << QVariant("2026-12-17 08:00")
                                              << QVariant(QDateTime(QDate(9999, 1, 1), QTime(8, 0))) << "End Time" + range;
    }
    void shiftFormTimes()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, end);
        QFETCH(QString, error);
        LedgerFixture fx;
        Translator::instance().setLocale("en");
        ShiftForm form;
        form.startTime = start;
        form.endTime = end;
        qint64 id = 0;
        QCOMPARE(LedgerFixture::errorOf([&] { id = fx.session->store<ShiftStore>().createOrUpdate(form); }), error);
        if (!error.isEmpty()) {
            // Nothing is stored when either time is refused, even if the start was good.
            QCOMPARE(QueryBuilder::table("shifts").count(), qint64(0));
            return;
        }
        const SqlRow stored = QueryBuilder::table("shifts").findById(id).first();
        // The form sends no seconds and the stored text has them: "2026-12-17 08:00" becomes
        // "2026-12-17 08:00:00".
        QCOMPARE(stored.text("start_time"), start.toString() + ":00");
        // The status follows from the end time: none means open, a real one means closed.
        QCOMPARE(stored.text("status"), end.isNull() ? QStringLiteral("open") : QStringLiteral("closed"));
    }

    void expectedCashWorkedCase()
    {
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        shift.start(100);
        ShiftTotals delta;
        delta.cashSalesTotal = 500;
        delta.cashIn = 50;
        delta.cashOut = 70;
        // Adds all three amounts to the open shift in one call: 100 + 500 + 50 - 70 = 580 in the
        // drawer.
        shift.applyTotals(delta);
        QCOMPARE(ShiftStore::summary(*shift.active()).cashInSafe, 580.0);
        // Written straight to the table, past the store, so the shift is read again with
        // findWithJoins before the summary is made.
        QueryBuilder::table("shifts").where("id", shift.activeId()).update({{"closing_cash", 575}});
        const ShiftSummary summary = ShiftStore::summary(*shift.findWithJoins(shift.activeId()));
        // 575 counted - 580 expected = -5; a negative difference is a shortage.
        QCOMPARE(*summary.cashDifference, -5.0);
        QCOMPARE(CashCountResult::of(*summary.cashDifference).result, QStringLiteral("shortage"));
    }

    // Inside a document writer's transaction the totals go with it when it rolls back, and
    // the store's copy shows the database, not the lost delta.
    void totalsFollowTheCallerTransaction()
    {
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        shift.start(0);
        // The exception leaves the transaction after the sale was recorded, so the rollback must
        // undo the 100. The macro also checks that the AppError reaches the caller.
        QVERIFY_THROWS_EXCEPTION(AppError, QueryBuilder::transaction([&](QueuedConnection &) {
                                     shift.recordSale(100, 100, "card");
                                     throw AppError("checkout failed");
                                 }));
        // The copy must not keep the 100 that was rolled back, or it would show a sale the
        // database does not have.
        QCOMPARE(shift.active()->toDouble("total_sales"), 0.0);
        QueryBuilder::transaction([&](QueuedConnection &) { shift.recordSale(100, 100, "card"); });
        QCOMPARE(shift.active()->toDouble("total_sales"), 100.0);
        // Another writer's delta is kept: the database adds.
        QueryBuilder::open()->execute("UPDATE shifts SET total_sales = total_sales + 5");
        // 100 + 5 + 10 = 115. Writing back the store's old 100 plus 10 would give 110 and lose the
        // other writer's 5.
        shift.recordSale(10, 10, "card");
        QCOMPARE(shift.active()->toDouble("total_sales"), 115.0);
    }

    // Callers hand requireActive a callback, which gets true when work may go on and false when
    // the user declines. The answer may come at once or only after the prompt is settled, so a
    // caller must not count on it when the call returns.
    void gate()
    {
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        QList<bool> answers;
        shift.requireActive([&](bool ok) { answers << ok; });
        QCOMPARE(answers, QList<bool>{true}); // allow_shift off
        QVERIFY(!shift.promptVisible());

        fx.session->settings().set("allow_shift", true);
        answers.clear();
        // With the setting on and no shift open, both calls wait behind the prompt and neither is
        // answered yet.
        shift.requireActive([&](bool ok) { answers << ok; });
        shift.requireActive([&](bool ok) { answers << ok; });
        QVERIFY(answers.isEmpty());
        QVERIFY(shift.promptVisible());
        shift.cancelPrompt();
        // Cancelling answers each waiting caller once, with false. The extra brackets keep the
        // comma inside the braces from splitting the macro's arguments.
        QCOMPARE(answers, (QList<bool>{false, false}));
        QVERIFY(!shift.promptVisible());

        answers.clear();
        shift.requireActive([&](bool ok) { answers << ok; });
        shift.requireActive([&](bool ok) { answers << ok; });
        // Opening a shift settles the waiting calls with true; without this they would never be
        // answered.
        shift.start(0);
        QCOMPARE(answers, (QList<bool>{true, true}));
        shift.requireActive([&](bool ok) { answers << ok; });
        // With a shift already open the answer comes within the call, making the third entry.
        QCOMPARE(answers.size(), 3);
    }

    void pageFormAndList()
    {
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        const QVariant user = fx.session->auth().userId().value();
        // The form is filled by position: start, end, user, opening balance, notes. A null end
        // leaves the shift open, and the balance may come as text.
        const qint64 id = shift.createOrUpdate({"2026-03-01 08:00:00", QVariant(), user, "50", "  "});
        QCOMPARE(shift.active()->toInt("id"), id); // open, so it is the user's active shift
        QVERIFY(shift.active()->isNull("notes"));
        // Passing the existing row makes this an edit of that shift. Giving it an end time closes
        // it, so it must also stop being the active shift.
        shift.createOrUpdate({"2026-03-01 08:00:00", "2026-03-01 17:00:00", user, 50, "done"}, shift.findWithJoins(id));
        QVERIFY(!shift.active());
        QCOMPARE(shift.findWithJoins(id)->text("status"), QStringLiteral("closed"));
        // Search and status are only set on the list here; paginate has to run before the total
        // reflects them. "done" is found in the shift's notes.
        shift.list().search = "done";
        shift.paginate();
        QCOMPARE(shift.list().total, qint64(1));
        // The search text is still set, so both filters apply together: the only match is closed
        // and the total falls to 0.
        shift.list().status = "open";
        shift.paginate();
        QCOMPARE(shift.list().total, qint64(0));
        shift.destroy(id);
        QVERIFY(!shift.findWithJoins(id));
        shift.loadCashiers();
        QCOMPARE(shift.cashiers().size(), 1);
    }
};

QTEST_MAIN(TestShiftStore)
#include "tst_ShiftStore.moc"
