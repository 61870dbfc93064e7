/*
 * Checks the instalment calculations on plain values and then the plan store on a database. A
 * PlanSnapshot, built by hand or read from JSON, goes through installmentSchedule(), which gives
 * the amounts and the dated payments. Further tests cover how payments are added and split, what
 * the plan form refuses, and how stored plans and contracts are read back. Two rules run through
 * all of it: out-of-range figures are pulled back to their limits, and a time unit that is not
 * known is read as months. Only the last two tests need a LedgerFixture.
 */
#include "app/payments/LedgerFixture.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/InstallmentMath.h"
#include "app/operations/InstallmentPlanRules.h"
#include "app/operations/InstallmentPlanStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace installment;

namespace {

// Due values count up from 1, so shares of {50, 50} in months fall due after one and two months.
// The shares are not checked to add up to 100; several tests rely on passing sums that do not.
PlanSnapshot plan(double down, double interest, const QList<double> &shares, const QString &unit = "months")
{
    PlanSnapshot snapshot;
    snapshot.name = "Plan";
    snapshot.downPaymentPercent = down;
    snapshot.interestPercent = interest;
    int due = 0;
    for (double share : shares)
        snapshot.items.append({QString(), share, ++due, unit});
    return snapshot;
}

} // namespace

Q_DECLARE_METATYPE(QList<double>)

class TestInstallments : public QObject
{
    Q_OBJECT

private slots:
    void schedule_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("interest");
        QTest::addColumn<QList<double>>("shares");
        QTest::addColumn<QList<double>>("amounts"); // down, financed, interest, payable, total
        QTest::addColumn<QList<double>>("items");

        // 20% of 1000 is 200 down, which leaves 800 financed. The 10% interest is taken on the
        // 800, not on the price, so 80 is added and 880 is payable in two halves of 440. The total
        // is 200 + 880 = 1080.
        QTest::newRow("1000, 20 % down, 10 % interest, halves")
            << 1000.0 << 20.0 << 10.0 << QList<double>{50, 50} << QList<double>{200, 800, 80, 880, 1080}
            << QList<double>{440, 440};
        // The first two payments round to 33.33 each. The last one is 100 - 66.66 = 33.34, so the
        // payments add up to the payable amount to the cent.
        QTest::newRow("100 in three")
            << 100.0 << 0.0 << 0.0 << QList<double>{33.3333, 33.3333, 33.3334} << QList<double>{0, 100, 0, 100, 100}
            << QList<double>{33.33, 33.33, 33.34};
        // The shares reach only 60%. The last payment is not worked out from its own 30% but takes
        // the remaining 70, so nothing payable is left without a date.
        QTest::newRow("the last takes what is left") << 100.0 << 0.0 << 0.0 << QList<double>{30, 30}
                                                     << QList<double>{0, 100, 0, 100, 100} << QList<double>{30, 70};
        // The down payment is held at 100%, so all 500 is paid at once and there is nothing to
        // finance or charge interest on. Both payments stay in the schedule with an amount of 0.
        QTest::newRow("down payment above 100 %") << 500.0 << 150.0 << 10.0 << QList<double>{50, 50}
                                                  << QList<double>{500, 0, 0, 0, 500} << QList<double>{0, 0};
        // A negative price and a negative interest both count as 0, so no negative amount comes
        // out.
        QTest::newRow("negative interest and amount") << -50.0 << 0.0 << -5.0 << QList<double>{100}
                                                      << QList<double>{0, 0, 0, 0, 0} << QList<double>{0};
        // Without payments the amounts are still worked out: 90 remains payable although the
        // schedule is empty.
        QTest::newRow("no items") << 100.0 << 10.0 << 0.0 << QList<double>{} << QList<double>{10, 90, 0, 90, 100}
                                  << QList<double>{};
    }
    void schedule()
    {
        QFETCH(double, price);
        QFETCH(double, down);
        QFETCH(double, interest);
        QFETCH(QList<double>, shares);
        QFETCH(QList<double>, amounts);
        QFETCH(QList<double>, items);
        const Schedule result = installmentSchedule(plan(down, interest, shares), price, QDate(2026, 1, 31));
        const Amounts &a = result.amounts;
        // The order of these five must match the order of the amounts column in schedule_data(),
        // since the lists are compared place by place.
        QCOMPARE((QList<double>{a.downPayment, a.financedAmount, a.interestAmount, a.payable, a.total}), amounts);
        QList<double> got;
        for (const ScheduleItem &item : result.items)
            got.append(item.amount);
        QCOMPARE(got, items);
    }

    void dueDates_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("due");
        // February 2026 has no 31st, so the date moves back to the last day of that month and does
        // not run over into March.
        QTest::newRow("31 January plus a month") << "months" << 1 << "2026-02-28";
        QTest::newRow("weeks read as months") << "weeks" << 1 << "2026-02-28";
        // Days are counted exactly: 28 days from 31 January is 28 February, and two more give 2
        // March.
        QTest::newRow("days") << "days" << 30 << "2026-03-02";
        QTest::newRow("years") << "years" << 2 << "2028-01-31";
    }
    void dueDates()
    {
        QFETCH(QString, unit);
        QFETCH(int, value);
        QFETCH(QString, due);
        PlanSnapshot snapshot = plan(0, 0, {100});
        // The item goes through normalizedItem() first, so the "weeks" row covers the change of
        // unit as well as the date that follows from it.
        snapshot.items[0] = normalizedItem(100, value, unit);
        QCOMPARE(installmentSchedule(snapshot, 100, QDate(2026, 1, 31)).items.first().dueDate, due);
    }

    void invalidStartIsToday()
    {
        // The fake clock must be in place before the schedule is worked out, because a null start
        // date is replaced by today. With today held at 10 May, one month later is 10 June
        // whenever the test runs.
        FakeClock clock(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
        ScopedClock scoped(clock);
        QCOMPARE(installmentSchedule(plan(0, 0, {100}), 10, QDate()).items.first().dueDate, QStringLiteral("2026-06-10"));
    }

    void rounding()
    {
        // A caller can pass its own rounding: to whole units, 10.5 becomes 11.
        const Rounding whole = [](double v) { return num::roundHalfUp(v, 0); };
        QCOMPARE(installmentAmounts(plan(0, 0, {}), 10.5, whole).baseAmount, 11.0);
        // Without one, amounts are rounded to two places. The double nearest to 1.005 lies
        // slightly below it, so the result is 1.00 and not 1.01.
        QCOMPARE(installmentAmounts(plan(0, 0, {}), 1.005).baseAmount, 1.0);
    }

    void snapshotFromLoadedPlan()
    {
        // One value for each kind of repair: 120 is held at 100 and -3 at 0, the text "60" is read
        // as a number and "abc" as 0, 2.9 loses its fraction and becomes 2, a due value of -1
        // becomes 0, and the unit "x" becomes months. A null name becomes an empty one.
        const QJsonObject loaded = QJsonDocument::fromJson(R"({"id": 4, "name": null, "down_payment_percent": 120,
            "interest_percent": -3, "payments": [{"share_percent": "60", "due_after_value": 2.9, "due_after_type": "x"},
            {"share_percent": "abc", "due_after_value": -1, "due_after_type": "days", "label": "Last"}]})").object();
        const std::optional<PlanSnapshot> snapshot = planSnapshot(loaded);
        QVERIFY(snapshot);
        QCOMPARE(snapshot->name, QString());
        QCOMPARE(snapshot->downPaymentPercent, 100.0);
        QCOMPARE(snapshot->interestPercent, 0.0);
        QCOMPARE(snapshot->items.size(), 2);
        QCOMPARE(snapshot->items.at(0).dueAfterValue, 2);
        QCOMPARE(snapshot->items.at(0).dueAfterType, QStringLiteral("months"));
        QCOMPARE(snapshot->items.at(1).sharePercent, 0.0);
        QCOMPARE(snapshot->items.at(1).dueAfterValue, 0);
        QCOMPARE(totalSharePercent(*snapshot), 60.0);
        // An empty object gives no snapshot at all, not a plan with zeros in it, so callers must
        // test the result before using it.
        QVERIFY(!planSnapshot(QJsonObject()));
    }

    void builderSplits()
    {
        // Shares are kept to four decimals. Three times 33.3333 would be 99.9999, so the last
        // share takes the missing 0.0001.
        QCOMPARE(equalShares(3), (QList<double>{33.3333, 33.3333, 33.3334}));
        QList<PlanItem> items = withAddedPayment({});
        QCOMPARE(items.first().dueAfterValue, 1);
        QCOMPARE(items.first().sharePercent, 100.0);
        // As long as the shares add up to 100, adding a payment splits them all evenly again: one
        // of 100 becomes two of 50.
        items = withAddedPayment(items);
        QCOMPARE(items.last().dueAfterValue, 2);
        QCOMPARE(items.last().sharePercent, 50.0);
        // The next due value repeats the distance between the last two payments. With 1 and 4 the
        // step is 3, so the new payment falls due at 7.
        items[1].dueAfterValue = 4; // a step of 3
        items = withAddedPayment(items);
        QCOMPARE(items.last().dueAfterValue, 7);
        // The sum is now about 76.67, a sign that the shares were set by hand. The added payment
        // then gets 0, and filling in the rest is left to the user.
        items[0].sharePercent = 10; // no longer 100: not re-split
        items = withAddedPayment(items);
        QCOMPARE(items.last().sharePercent, 0.0);
        const QList<PlanItem> generated = generatedPayments(4, 2, "days");
        QCOMPARE(generated.size(), 4);
        // Four payments every 2 days fall due after 2, 4, 6 and 8 days.
        QCOMPARE(generated.last().dueAfterValue, 8);
        QCOMPARE(generated.last().dueAfterType, QStringLiteral("days"));
        QCOMPARE(totalSharePercent(generated), 100.0);
    }

    void formRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("down");
        QTest::addColumn<QVariant>("interest");
        QTest::addColumn<QList<double>>("shares");
        // The message key is compared, not the translated text, so the locale does not matter
        // here. An empty key means that the form is valid.
        QTest::addColumn<QString>("key");

        // Blank interest is allowed, whereas text that is no number is refused by the "not a
        // number" row.
        QTest::newRow("valid") << "Easy" << QVariant("20") << QVariant("") << QList<double>{50, 50} << "";
        QTest::newRow("name required") << " " << QVariant(0) << QVariant(0) << QList<double>{100} << "validate.required";
        QTest::newRow("not a number") << "Easy" << QVariant("x") << QVariant(0) << QList<double>{100} << "validate.numeric";
        // A negative percentage is reported under the same key as text that is no number. Only a
        // down payment above 100 has a message of its own.
        QTest::newRow("negative interest") << "Easy" << QVariant(0) << QVariant(-1) << QList<double>{100} << "validate.numeric";
        QTest::newRow("down above 100") << "Easy" << QVariant(101) << QVariant(0) << QList<double>{100}
                                        << "{field} cannot be more than {max}%";
        QTest::newRow("no share") << "Easy" << QVariant(0) << QVariant(0) << QList<double>{0}
                                  << "Add at least one payment with a share.";
        // 50 + 49.99 = 99.99 is already too far off, while shares rounded to four decimals must
        // still pass.
        QTest::newRow("shares off") << "Easy" << QVariant(0) << QVariant(0) << QList<double>{50, 49.99}
                                    << "The shares should add up to 100%.";
        QTest::newRow("within a hundredth") << "Easy" << QVariant(0) << QVariant(0)
                                            << QList<double>{33.3333, 33.3333, 33.3334} << "";
    }
    void formRules()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, down);
        QFETCH(QVariant, interest);
        QFETCH(QList<double>, shares);
        QFETCH(QString, key);
        const auto problem = planrules::validate(name, false, down, interest, plan(0, 0, shares).items);
        QCOMPARE(problem ? problem->key : QString(), key);
    }

    void storeSavesItemsAndProducts()
    {
        LedgerFixture fx;
        InstallmentPlanStore &store = fx.session->store<InstallmentPlanStore>();
        // The form carries values that have to be tidied on saving: spaces around names, a down
        // payment of 150, a negative interest, blank notes, a share of 0 and the unit "weeks". The
        // checks below follow each of them into the tables.
        InstallmentPlanForm form{"  Easy  ", 150, -1, "   ", true,
                                 {{" First ", 50, 1, "months"}, {"", 0, 2, "months"}, {"", 50, 3, "weeks"}}};
        const qint64 id = store.createOrUpdate(form);
        const SqlRow row = *InstallmentPlanStore::findWithCounts(id);
        QCOMPARE(row.text("name"), QStringLiteral("Easy"));
        QCOMPARE(row.toDouble("down_payment_percent"), 100.0);
        QCOMPARE(row.toDouble("interest_percent"), 0.0);
        QVERIFY(row.isNull("notes"));
        QCOMPARE(row.toInt("payments_count"), 2); // the share of 0 is not saved
        QCOMPARE(row.toDouble("shares_total"), 100.0);
        const QList<PlanItem> items = InstallmentPlanStore::loadPayments(id);
        QCOMPARE(items.at(0).label, QStringLiteral("First"));
        QCOMPARE(items.at(1).dueAfterType, QStringLiteral("months"));
        QVERIFY(!store.isUnique("name", "Easy"));
        QVERIFY(store.isUnique("name", "Easy", "id", id));

        QList<qint64> products;
        for (int i = 0; i < 3; ++i)
            products << QueryBuilder::table("products").insert({{"name", QString("P%1").arg(i)}}).lastInsertId;
        // Four ids are passed, but the repeated one counts once and 0 is dropped, which leaves two
        // assigned products.
        store.syncPlanProducts(id, {products[0], products[1], products[1], 0});
        QCOMPARE(InstallmentPlanStore::loadAssignedProductIds(id).size(), 2);
        // The list replaces the assignment and is not added to it: P0 goes, P1 stays and P2 comes
        // in, so the count is still 2.
        store.syncPlanProducts(id, {products[1], products[2]});
        QCOMPARE(InstallmentPlanStore::loadAssignedProducts(id).first().text("name"), QStringLiteral("P1"));
        QCOMPARE(InstallmentPlanStore::findWithCounts(id)->toInt("products_count"), 2);

        // A past sale's contract keeps the plan's figures when the plan goes.
        const qint64 sale = QueryBuilder::table("sales").insert({{"invoice_number", 1}}).lastInsertId;
        const qint64 item = QueryBuilder::table("sale_items").insert({{"sale_id", sale}, {"product_id", products[1]}}).lastInsertId;
        // The contract holds both a link to the plan and a copy of its name. The copy is what
        // remains readable once the link has been cleared.
        const qint64 contract = QueryBuilder::table("installment_contracts")
                                    .insert({{"sale_id", sale}, {"sale_item_id", item}, {"plan_id", id}, {"plan_name", "Easy"}})
                                    .lastInsertId;
        store.destroy(id);
        QVERIFY(!InstallmentPlanStore::findWithCounts(id));
        const SqlRow kept = QueryBuilder::table("installment_contracts").findById(contract).first();
        QVERIFY(kept.isNull("plan_id"));
        QCOMPARE(kept.text("plan_name"), QStringLiteral("Easy"));

        // Asks for active plans only. The single plan was deleted above, so the total must be 0.
        store.list().isActive = 1;
        store.paginate();
        QCOMPARE(store.list().total, qint64(0));
    }

    void contractItemsForPrinting()
    {
        LedgerFixture fx;
        const qint64 sale = QueryBuilder::table("sales").insert({{"invoice_number", 1}}).lastInsertId;
        const qint64 product = QueryBuilder::table("products").insert({{"name", "Fridge"}}).lastInsertId;
        const qint64 item = QueryBuilder::table("sale_items").insert({{"sale_id", sale}, {"product_id", product}}).lastInsertId;
        const qint64 contract = QueryBuilder::table("installment_contracts")
                                    .insert({{"sale_id", sale}, {"sale_item_id", item}, {"plan_name", "P"}})
                                    .lastInsertId;
        // The first item has a fixed due date and the second only a unit, the two cases
        // contractItems() is tested with.
        QueryBuilder::table("installment_contract_items")
            .insert({{"contract_id", contract}, {"sort", 0}, {"amount", 12.5}, {"due_date", "2026-02-28"}});
        QueryBuilder::table("installment_contract_items")
            .insert({{"contract_id", contract}, {"sort", 1}, {"amount", 7.5}, {"due_after_type", "weeks"}});
        // Rows are passed in the order of their sort value, which begins at 0, while the index of
        // the items begins at 1.
        const QList<ScheduleItem> items = contractItems(
            QueryBuilder::table("installment_contract_items").where("contract_id", contract).orderByAsc("sort").get());
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).index, 1);
        QCOMPARE(items.at(0).dueDate, QStringLiteral("2026-02-28"));
        // A missing date stays an empty text; no date is worked out from the unit in its place.
        QCOMPARE(items.at(1).dueDate, QString());
        QCOMPARE(items.at(1).dueAfterType, QStringLiteral("months"));
    }
};

QTEST_MAIN(TestInstallments)
#include "tst_Installments.moc"
