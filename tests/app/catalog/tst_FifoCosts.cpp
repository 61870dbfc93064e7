/*
 * Checks what sold goods cost when the oldest stock on hand is used up first. Tests write a ledger
 * of receipts and sales, then ask FifoCostTracker for unit costs and takes, or FifoCosting for
 * whole sale lines, and compare with sums worked out by hand. A tracker remembers what was taken
 * from it, so the order of calls matters within a test. Further cases cover reading long ledgers
 * in pages, choosing the branch, the net cost of a discounted purchase line and rounding to four
 * decimals.
 */
#include "CatalogFixture.h"

#include "app/catalog/FifoCostTracker.h"
#include "app/catalog/FifoCosting.h"

#include <QtTest>

#include <cmath>

namespace {

// One ledger row as "type quantity [cost] [b=branch] [yyyy-MM-dd HH:mm:ss]".
void writeLedger(qint64 product, const QStringList &ledger)
{
    // For "in 50 100 b=2" the parts give a receipt of 50 at 100 in branch 2. A missing cost is
    // filled with 0, so "out 12" is read as "out 12 0".
    for (const QString &line : ledger) {
        QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (parts.size() < 3)
            parts.append("0");
        qint64 branch = 1;
        // The branch is recognised only as the fourth part, so a line that names one must give a
        // cost as well. Removing it moves the date to the place where it is looked for next.
        if (parts.size() > 3 && parts.at(3).startsWith("b=")) {
            branch = parts.at(3).mid(2).toLongLong();
            parts.removeAt(3);
        }
        // Splitting at spaces has parted the date from its time, so they are joined again. Without
        // a date the text is empty and move gives the row the next time of its own.
        const QString at = parts.size() > 3 ? parts.mid(3).join(' ') : QString();
        CatalogFixture::move(product, parts.at(0), parts.at(1).toDouble(),
                             parts.at(2) == "null" ? QVariant() : QVariant(parts.at(2).toDouble()), branch, at);
    }
}

} // namespace

class TestFifoCosts : public QObject
{
    Q_OBJECT
private slots:
    void tracker_data();
    void tracker();
    void layersSpanSeveralPages();
    void pagesFollowOnAtTiesAndUndatedReceipts_data();
    void pagesFollowOnAtTiesAndUndatedReceipts();
    void trackerBranch_data();
    void trackerBranch();
    void saleLines();
    void comboLines();
    void netUnitCost_data();
    void netUnitCost();
    void round4_data();
    void round4();
};

void TestFifoCosts::tracker_data()
{
    // Expected holds one number per operation: the cost of the whole quantity for a take, and the
    // cost of the next piece for a unit.
    QTest::addColumn<QVariant>("costPrice");
    QTest::addColumn<QStringList>("ledger");
    QTest::addColumn<QStringList>("operations"); // "take q" or "unit", in order, one tracker
    QTest::addColumn<QList<double>>("expected");

    // The 12 sold use up the 10 at 5 and two at 6, which leaves 8 at 6: taking 5 costs 30.
    QTest::newRow("sold receipts are gone")
        << QVariant(1) << QStringList{"in 10 5", "in 10 6", "out 12"} << QStringList{"take 5", "unit"}
        << QList<double>{30, 6};
    // All 5 received are sold, so the 3 taken are charged at the newest receipt's 5, which makes
    // 15.
    QTest::newRow("nothing on hand: shortfall at the newest cost")
        << QVariant(1) << QStringList{"in 3 4", "in 2 5", "out 5"} << QStringList{"take 3", "unit"}
        << QList<double>{15, 5};
    QTest::newRow("no receipt: cost price") << QVariant(7) << QStringList{"out 2 0"} << QStringList{"take 2", "unit"}
                                            << QList<double>{14, 7};
    QTest::newRow("no receipt and no cost price")
        << QVariant() << QStringList{} << QStringList{"take 2", "unit"} << QList<double>{0, 0};
    // A newest cost of 0 is a real cost, so the product's cost price of 9 must not step in.
    QTest::newRow("newest receipt free: cost price unused")
        << QVariant(9) << QStringList{"in 5 3", "in 5 0", "out 10"} << QStringList{"take 2", "unit"}
        << QList<double>{0, 0};
    QTest::newRow("receipt without cost counts as free")
        << QVariant(9) << QStringList{"in 5 null"} << QStringList{"unit", "take 6"} << QList<double>{0, 0};
    // Both receipts share one time, so the one at 3 with the higher id stays after the sale.
    // Taking 2 costs 3 for it and 3 for the missing piece.
    QTest::newRow("same time: higher id is newer")
        << QVariant(1) << QStringList{"in 1 2 2026-02-01 10:00:00", "in 1 3 2026-02-01 10:00:00", "out 1 0 2026-02-02 10:00:00"}
        << QStringList{"unit", "take 2"} << QList<double>{3, 6};
    // The receipt written first carries the later date, so it is the newer one in spite of its
    // lower id.
    QTest::newRow("date beats id")
        << QVariant(1) << QStringList{"in 1 3 2026-02-05 10:00:00", "in 1 2 2026-02-01 10:00:00", "out 1 0 2026-02-06 10:00:00"}
        << QStringList{"unit", "take 2"} << QList<double>{3, 6};
    // Three at 2 and two at 4 make 14, and the next piece comes from the second layer.
    QTest::newRow("take across layers")
        << QVariant(1) << QStringList{"in 3 2", "in 10 4"} << QStringList{"take 5", "unit"} << QList<double>{14, 4};
    // The first take leaves two pieces at 2, so the second costs 2 x 2 + 2 x 3 = 10. Two separate
    // trackers would charge the cheap layer twice.
    QTest::newRow("two lines of one product")
        << QVariant(1) << QStringList{"in 5 2", "in 10 3"} << QStringList{"take 3", "take 4"} << QList<double>{6, 10};
    // Of 12 received 6 are left: two at 2 and four at 3. The first take costs 2 x 2 + 3 = 7, and
    // the last finds three at 3 and charges the two missing at 3 as well.
    QTest::newRow("oldest layer cut to what is on hand")
        << QVariant(1) << QStringList{"in 4 1", "in 4 2", "in 4 3", "out 6"} << QStringList{"take 3", "unit", "take 5"}
        << QList<double>{7, 3, 3 * 3 + 2 * 3};
    QTest::newRow("more than on hand") << QVariant(1) << QStringList{"in 2 4", "in 1 6"} << QStringList{"take 5"}
                                       << QList<double>{2 * 4 + 1 * 6 + 2 * 6};
    // A take of zero or less must also leave the layers as they are, so the unit cost is still 4
    // afterwards.
    QTest::newRow("nothing or less taken costs nothing")
        << QVariant(1) << QStringList{"in 2 4"} << QStringList{"take 0", "take -1", "unit"} << QList<double>{0, 0, 4};
    QTest::newRow("negative stock has no layers")
        << QVariant(1) << QStringList{"in 2 4", "out 5 0"} << QStringList{"unit", "take 1"} << QList<double>{4, 4};
    // Branch 1 holds 2 at 4 and is one short, so the take costs 8 + 4 = 12. The other branch's
    // cost of 100 would show at once if it were mixed in.
    QTest::newRow("other branches do not count")
        << QVariant(1) << QStringList{"in 2 4", "in 50 100 b=2", "out 1 0 b=2"} << QStringList{"take 3"}
        << QList<double>{12};
    // The empty receipt adds nothing to take, so the next piece costs 4, but the shortfall uses
    // its cost: 2 x 4 + 8 = 16.
    QTest::newRow("zero-quantity receipts give no layer but set the newest cost")
        << QVariant(1) << QStringList{"in 2 4", "in 0 8"} << QStringList{"unit", "take 3"} << QList<double>{4, 16};
}

void TestFifoCosts::tracker()
{
    QFETCH(QVariant, costPrice);
    QFETCH(QStringList, ledger);
    QFETCH(QStringList, operations);
    QFETCH(QList<double>, expected);
    CatalogFixture fixture;
    // Gives the rows marked b=2 a branch to belong to.
    CatalogFixture::addBranch("Second");
    const qint64 product = CatalogFixture::addProduct("Tea", costPrice);
    writeLedger(product, ledger);

    FifoCostTracker tracker;
    QCOMPARE(tracker.branch(), qint64(1));
    QList<double> actual;
    // All operations of a row go to the same tracker. For "take 5" the first five characters are
    // skipped and the rest is the quantity.
    for (const QString &operation : operations) {
        if (operation == "unit")
            actual.append(tracker.unitCost(product));
        else
            actual.append(tracker.take(product, operation.mid(5).toDouble()));
    }
    QCOMPARE(actual, expected);
}

void TestFifoCosts::layersSpanSeveralPages()
{
    CatalogFixture fixture;
    const qint64 product = CatalogFixture::addProduct("Tea", 1);
    // The receipts lie a minute apart, from 00:01 to 07:30, so the sale written below with a
    // default time from 08:01 on comes after them.
    QList<SqlRecord> rows;
    for (int i = 1; i <= 450; ++i)
        rows.append({{"product_id", product}, {"type", "in"}, {"quantity", 1.0}, {"unit_cost", double(i)},
                     {"occurred_at", QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(i * 60).toString("yyyy-MM-dd HH:mm:ss")}});
    QueryBuilder::table("stock_movements").pulckInsert(rows);
    CatalogFixture::move(product, "out", 10, 0);

    FifoCostTracker tracker;
    QCOMPARE(tracker.unitCost(product), 11.0); // receipts 1..10 were sold
    // The 440 receipts left cost 11 to 450, so their sum is the average of both ends times 440,
    // which is 101,420. A receipt skipped or read twice at a page boundary would change it.
    QCOMPARE(tracker.take(product, 440), (11.0 + 450.0) * 440 / 2);
    QCOMPARE(tracker.take(product, 1), 450.0); // shortfall at the newest cost
}

// The walk reads on past a page of receipts: receipts of one instant across a page boundary
// keep their id order, and receipts without a time come after every dated one. An old large
// delivery, long sold, makes the receipts' average a poor guess of how many rows on hand
// needs, so a server reads them in pages of its usual sizes.
void TestFifoCosts::pagesFollowOnAtTiesAndUndatedReceipts_data()
{
    QTest::addColumn<int>("dated");   // receipts at one instant each, costs 1001, 1002, ...
    QTest::addColumn<int>("undated"); // receipts without a time, costs 1, 2, ... (inserted first)
    QTest::addColumn<bool>("oneInstant");
    QTest::addColumn<double>("oldest");   // the unit cost on hand after 10 are sold
    QTest::addColumn<double>("allTaken"); // the cost of everything on hand
    QTest::addColumn<double>("newest");
    // Adds up the whole numbers from the first to the last: sum(11, 450) is 461 x 440 / 2 =
    // 101,420.
    const auto sum = [](int from, int to) { return double(from + to) * (to - from + 1) / 2; };
    QTest::newRow("450 at one instant") << 450 << 0 << true << 1011.0 << sum(1011, 1450) << 1450.0;
    // Undated receipts count as the oldest, so the ten sold cost 1 to 10 and the next one 11. The
    // newest is the last dated receipt, at 1,000 + 250.
    QTest::newRow("dated then undated") << 250 << 250 << false << 11.0 << sum(11, 250) + sum(1001, 1250) << 1250.0;
    QTest::newRow("only undated") << 0 << 450 << false << 11.0 << sum(11, 450) << 450.0;
    // Past the first pages of 200, 800 and 3,200 rows that a server reads in turn.
    QTest::newRow("1,200 at one instant") << 1200 << 0 << true << 1011.0 << sum(1011, 2200) << 2200.0;
    QTest::newRow("1,100 dated then undated") << 1100 << 250 << false << 11.0 << sum(11, 250) + sum(1001, 2100) << 2100.0;
}

void TestFifoCosts::pagesFollowOnAtTiesAndUndatedReceipts()
{
    QFETCH(int, dated);
    QFETCH(int, undated);
    QFETCH(bool, oneInstant);
    QFETCH(double, oldest);
    QFETCH(double, allTaken);
    QFETCH(double, newest);
    CatalogFixture fixture;
    const qint64 product = CatalogFixture::addProduct("Tea", 1);
    QList<SqlRecord> rows;
    // The oldest receipt in the walk's order: the first undated one, else the first dated.
    const double oldDelivery = 10.0 * (dated + undated);
    // With 450 receipts of one piece the old delivery is 4,500, so the average receipt is about 11
    // pieces while those still on hand are of 1. It is inserted first and so has the lowest id,
    // which keeps it the oldest even where all times are equal. Its cost of 0.5 must not turn up
    // in any result.
    rows.append({{"product_id", product}, {"type", "in"}, {"quantity", oldDelivery}, {"unit_cost", 0.5},
                 {"occurred_at", undated > 0 ? QVariant() : QVariant("2026-01-01 00:00:00")}});
    for (int i = 1; i <= undated; ++i)
        rows.append({{"product_id", product}, {"type", "in"}, {"quantity", 1.0}, {"unit_cost", double(i)}, {"occurred_at", QVariant()}});
    // With oneInstant nothing is added to the time, so the receipts can be told apart by id alone.
    // Otherwise they follow each other by a minute.
    for (int i = 1; i <= dated; ++i)
        rows.append({{"product_id", product}, {"type", "in"}, {"quantity", 1.0}, {"unit_cost", 1000.0 + i},
                     {"occurred_at", QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(oneInstant ? 0 : i * 60).toString("yyyy-MM-dd HH:mm:ss")}});
    QueryBuilder::table("stock_movements").pulckInsert(rows);
    // The sale is the newest row of the ledger; its time does not matter to the costs.
    CatalogFixture::move(product, "out", oldDelivery + 10, 0, 1, "2026-06-01 00:00:00");

    FifoCostTracker tracker;
    // The sale is the old delivery plus 10, so that delivery and the next ten receipts are gone
    // and the eleventh sets the unit cost.
    QCOMPARE(tracker.unitCost(product), oldest);
    // Takes exactly what is left, 440 pieces for 450 receipts, so that the next take finds nothing
    // on hand.
    QCOMPARE(tracker.take(product, dated + undated - 10), allTaken);
    QCOMPARE(tracker.take(product, 1), newest); // shortfall at the newest receipt's cost
}

void TestFifoCosts::trackerBranch_data()
{
    QTest::addColumn<QVariant>("branch");
    QTest::addColumn<qint64>("expected");
    // The test makes branch 2 the active one, so a result of 2 shows that the argument was passed
    // over, and 3 that it was used.
    QTest::newRow("none is the active branch") << QVariant() << qint64(2);
    QTest::newRow("all is the active branch") << QVariant("all") << qint64(2);
    QTest::newRow("given") << QVariant(3) << qint64(3);
    // The fraction is dropped and not rounded, since 3.7 would otherwise become 4.
    QTest::newRow("cut to a whole id") << QVariant(3.7) << qint64(3);
    QTest::newRow("0 is the active branch") << QVariant(0) << qint64(2);
    QTest::newRow("NaN is the active branch") << QVariant(qQNaN()) << qint64(2);
}

void TestFifoCosts::trackerBranch()
{
    QFETCH(QVariant, branch);
    QFETCH(qint64, expected);
    CatalogFixture fixture;
    // Branch 1 is already there, so the two added here get the ids 2 and 3 that the data rows
    // count on.
    CatalogFixture::addBranch("Second");
    CatalogFixture::addBranch("Third");
    fixture.session->branches().setActive(2, false);
    QCOMPARE(FifoCostTracker(branch).branch(), expected);
}

void TestFifoCosts::saleLines()
{
    CatalogFixture fixture;
    const qint64 tea = CatalogFixture::addProduct("Tea", 1);
    writeLedger(tea, {"in 30 0.5", "in 10 1"});
    const qint64 sugar = CatalogFixture::addProduct("Sugar", 3);
    CatalogFixture::Product free;
    free.name = "Bag";
    free.allowStock = 0;
    free.costPrice = 0.25;
    const qint64 bag = CatalogFixture::addProduct(free);

    // Each line gives the product, its type, the quantity and the pieces per unit. The lines draw
    // on the same layers in the order listed: the first takes 24 of the 30 pieces at 0.5, so the
    // second finds only 6 of them.
    const CostedSale sale = FifoCosting::costSaleLines({
        {tea, "single", 2, 12},  // two packs of 12: 24 at 0.5
        {tea, "single", 10, 1},  // 6 at 0.5 then 4 at 1
        {sugar, "single", 0, 1}, // nothing sold: costs 0 per unit, not NaN
        {bag, "single", 3, 1},   // no stock kept: cost price
        {sugar, "single", 1.5, 1},
    });
    QCOMPARE(sale.lines.size(), 5);
    // The total is 24 x 0.5 = 12, which is 6 for each of the two packs and 0.5 for each piece.
    QCOMPARE(sale.lines[0].total, 12.0);
    QCOMPARE(sale.lines[0].unitCost, 6.0);
    QCOMPARE(sale.lines[0].baseUnitCost, 0.5);
    // A line that is no combo has no component list at all, which differs from the empty list of a
    // combo without parts.
    QVERIFY(!sale.lines[0].components);
    QCOMPARE(sale.lines[1].total, 7.0);
    QCOMPARE(sale.lines[1].unitCost, 0.7);
    QCOMPARE(sale.lines[2].total, 0.0);
    QCOMPARE(sale.lines[2].unitCost, 0.0);
    QCOMPARE(sale.lines[2].baseUnitCost, 0.0);
    QCOMPARE(sale.lines[3].unitCost, 0.25);
    // Sugar has no receipt, so its cost price of 3 is used: 1.5 x 3 = 4.5.
    QCOMPARE(sale.lines[4].total, 4.5);
    QCOMPARE(sale.total, 12.0 + 7.0 + 0.75 + 4.5);

    // Costs per unit keep 4 decimals, halves up.
    const qint64 odd = CatalogFixture::addProduct("Odd");
    writeLedger(odd, {"in 3 1"});
    // The first line uses up the stock, so the second costs 0.0003 in total. Its unit cost comes
    // out as 1 only if that small total is divided before it is rounded to cents.
    const CostedSale thirds = FifoCosting::costSaleLines({{odd, "single", 3, 1}, {odd, "single", 0.0003, 1}});
    QCOMPARE(thirds.lines[0].unitCost, 1.0);
    QCOMPARE(thirds.lines[1].baseUnitCost, 1.0); // shortfall at the newest cost
    // A quantity that is no number must cost 0 and must not spread into the total of the sale.
    const CostedSale nan = FifoCosting::costSaleLines({{odd, "single", qQNaN(), qQNaN()}});
    QCOMPARE(nan.lines[0].unitCost, 0.0);
    QCOMPARE(nan.total, 0.0);
}

void TestFifoCosts::comboLines()
{
    CatalogFixture fixture;
    const qint64 a = CatalogFixture::addProduct("A", 9);
    writeLedger(a, {"in 5 2", "in 5 4"});
    CatalogFixture::Product untracked;
    untracked.name = "Napkin";
    untracked.allowStock = 0;
    untracked.costPrice = 0.1;
    const qint64 napkin = CatalogFixture::addProduct(untracked);
    CatalogFixture::Product combo;
    combo.name = "Meal";
    combo.type = "combo";
    combo.costPrice = 5;
    const qint64 meal = CatalogFixture::addProduct(combo);
    CatalogFixture::addComboItem(meal, a, 2);
    CatalogFixture::addComboItem(meal, napkin, 1);
    // The same struct is reused with a new name, so both further sets are combos with a cost price
    // of 5 as well.
    combo.name = "Free set";
    const qint64 freeSet = CatalogFixture::addProduct(combo);
    combo.name = "Set of nothing";
    const qint64 emptySet = CatalogFixture::addProduct(combo);
    // With a cost price of 0 and no receipts this component costs nothing, which brings the
    // combo's own price into play.
    CatalogFixture::Product zero;
    zero.name = "Free";
    const qint64 freeItem = CatalogFixture::addProduct(zero);
    CatalogFixture::addComboItem(freeSet, freeItem, 1);

    // Product A has five pieces at 2 and five at 4. The first line takes three of them, so the
    // second starts with the two left at 2, and the order of the lines decides their costs.
    const CostedSale sale = FifoCosting::costSaleLines({
        {meal, "combo", 1.5, 12}, // 3 of A (the unit factor is not applied), 1.5 napkins
        {meal, "combo", 2, 1},    // 2 A at 2 then 2 A at 4
        {freeSet, "combo", 2, 1}, // free components: the combo's own unit cost (its cost price)
        {emptySet, "combo", 1, 1},
        {meal, "combo", 0, 1},
    });
    const CostedLine &first = sale.lines[0];
    QVERIFY(first.components);
    QCOMPARE(first.components->size(), 2);
    QCOMPARE(first.components->at(0).productId, a);
    QCOMPARE(first.components->at(0).quantity, 3.0);
    QCOMPARE(first.components->at(0).allowStock, true);
    QCOMPARE(first.components->at(0).baseUnitCost, 2.0);
    QCOMPARE(first.components->at(1).quantity, 1.5);
    QCOMPARE(first.components->at(1).allowStock, false);
    QCOMPARE(first.components->at(1).baseUnitCost, 0.1);
    // Three of A at 2 and 1.5 napkins at 0.1 make 6.15; divided by 1.5 meals that is 4.1. The base
    // unit cost is the same, because the factor of 12 plays no part for a combo.
    QCOMPARE(first.total, 6.0 + 0.15);
    QCOMPARE(first.unitCost, 4.1);
    QCOMPARE(first.baseUnitCost, 4.1);

    const CostedLine &second = sale.lines[1];
    QCOMPARE(second.components->at(0).quantity, 4.0);
    QCOMPARE(second.components->at(0).baseUnitCost, 3.0); // (2 x 2 + 2 x 4) / 4
    QCOMPARE(second.total, 12.0 + 0.2);

    // The components add up to 0, so two sets are charged at the combo's cost price: 2 x 5 = 10.
    // The set without components is charged the same way.
    QCOMPARE(sale.lines[2].total, 10.0);
    QCOMPARE(sale.lines[2].unitCost, 5.0);
    QCOMPARE(sale.lines[3].total, 5.0);
    QVERIFY(sale.lines[3].components->isEmpty());
    QCOMPARE(sale.lines[4].unitCost, 0.0);
    // The component's quantity is 0 too, and its unit cost must be 0 and not the result of
    // dividing by zero.
    QCOMPARE(sale.lines[4].components->at(0).baseUnitCost, 0.0);
}

void TestFifoCosts::netUnitCost_data()
{
    QTest::addColumn<QVariantMap>("line");
    QTest::addColumn<QVariant>("document"); // a map, or null for none
    QTest::addColumn<double>("expected");
    auto line = [](QVariant quantity, QVariant factor, QVariant cost, QVariant discount) {
        return QVariantMap{{"quantity", quantity}, {"unit_factor", factor}, {"unit_cost", cost}, {"discount", discount}};
    };
    const QVariant document = QVariantMap{{"subtotal", 1000}, {"discount", 100}};
    // The line is 2 x 60 - 10 = 110. The document's discount is a tenth of its subtotal, which
    // leaves 99, and spread over 2 x 12 pieces that is 4.125.
    QTest::newRow("cartons with both discounts") << line(2, 12, 60, 10) << document << 4.125;
    // Without a document the 110 is spread over 24 pieces, and 4.58333 is rounded to four
    // decimals.
    QTest::newRow("line alone") << line(2, 12, 60, 10) << QVariant() << 4.5833;
    QTest::newRow("quantity 0") << line(0, 12, 60, 0) << document << 0.0;
    // A discount of 50 on a line of 10 stops at 0 and does not give a negative cost.
    QTest::newRow("line discount beyond the line") << line(2, 1, 5, 50) << QVariant() << 0.0;
    QTest::newRow("document discount equal to the subtotal")
        << line(2, 1, 5, 0) << QVariant(QVariantMap{{"subtotal", 10}, {"discount", 10}}) << 0.0;
    QTest::newRow("document discount beyond the subtotal")
        << line(2, 1, 5, 0) << QVariant(QVariantMap{{"subtotal", 10}, {"discount", 30}}) << 0.0;
    QTest::newRow("factor 0 counts as 1") << line(4, 0, 3, 0) << QVariant() << 3.0;
    QTest::newRow("invalid factor counts as 1") << line(4, "abc", 3, 0) << QVariant() << 3.0;
    QTest::newRow("invalid cost is 0") << line(4, 1, "x", 0) << QVariant() << 0.0;
    // The figures are read from texts and the blank discount counts as 0: 3 x 7.5 = 22.5 over 3 x
    // 2 pieces is 3.75.
    QTest::newRow("texts as numbers") << line("3", "2", "7.5", "") << QVariant() << 3.75;
    // A discount cannot be shared out without a subtotal, so it is left aside and the cost stays
    // 8.
    QTest::newRow("no subtotal: no share") << line(1, 1, 8, 0) << QVariant(QVariantMap{{"discount", 5}}) << 8.0;
    // Dividing -10 by -2 would give a cost of 5 that looks right, yet the answer must be 0.
    QTest::newRow("negative quantity") << line(-2, 1, 5, 0) << QVariant() << 0.0;
    QTest::newRow("infinite cost") << line(1, 1, qInf(), 0) << QVariant() << 0.0;
}

void TestFifoCosts::netUnitCost()
{
    QFETCH(QVariantMap, line);
    QFETCH(QVariant, document);
    QFETCH(double, expected);
    // A null variant becomes no document at all, so the function is called without one and not
    // with an empty map.
    const std::optional<QVariantMap> doc = document.isNull() ? std::nullopt : std::optional(document.toMap());
    QCOMPARE(FifoCosting::netUnitCost(line, doc), expected);
}

void TestFifoCosts::round4_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << QVariant(4.58333333) << 4.5833;
    // 1/32 is exact in binary, so x * 10^4 is an exact half.
    QTest::newRow("half up") << QVariant(0.03125) << 0.0313;
    // Scaled by 10,000 this is -312.5, and halves go towards plus infinity, so it becomes -312.
    // Rounding away from zero would give -313.
    QTest::newRow("negative half goes up") << QVariant(-0.03125) << -0.0312;
    QTest::newRow("NaN") << QVariant(qQNaN()) << 0.0;
    // The value tried is minus infinity; like NaN it must come out as 0.
    QTest::newRow("infinity") << QVariant(-qInf()) << 0.0;
    QTest::newRow("text") << QVariant("2.71828") << 2.7183;
    QTest::newRow("not a number") << QVariant("abc") << 0.0;
    QTest::newRow("null") << QVariant() << 0.0;
}

void TestFifoCosts::round4()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    // QCOMPARE allows doubles only a tiny relative difference, so a result wrong in the fourth
    // decimal, such as 0.0312 for 0.0313, still fails.
    QCOMPARE(FifoCosting::round4(value), expected);
}

QTEST_GUILESS_MAIN(TestFifoCosts)
#include "tst_FifoCosts.moc"
