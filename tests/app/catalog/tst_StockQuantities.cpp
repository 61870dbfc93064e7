/*
 * Puts the SQL fragments from StockQuantities into real queries over a small seeded catalogue and
 * compares the results with figures worked out by hand. evaluate reads one expression for one
 * product, quantityOf wraps it for the stock quantity, and availableIds lists the products that
 * pass the branch condition. A null branch argument means the active branch, so the tests seed
 * rows under explicit branch ids and then choose the active one. One test reads SQLite's query
 * plan instead of the figures, to hold the fragments to the indexes they depend on.
 */
#include "CatalogFixture.h"

#include "app/data/DbConfig.h"
#include "app/catalog/StockBranch.h"
#include "app/core/AppError.h"
#include "app/catalog/StockQuantities.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The value of an expression for one product; `name` is the column it is named by.
double evaluate(const QString &expression, qint64 productId, const QString &name = {})
{
    const QString column = name.isEmpty() ? expression + " AS v" : expression;
    const SqlRows rows = QueryBuilder::open()->select("SELECT " + column + " FROM products p WHERE p.id = ?", {productId});
    return rows.isEmpty() ? qQNaN() : rows.first().toDouble(name.isEmpty() ? "v" : name);
}

double quantityOf(qint64 productId, const QVariant &branch = {})
{
    return evaluate(StockQuantities::stockQuantitySql(branch), productId);
}

// The condition is appended to a WHERE that is already complete, so it has to be either empty or
// start with its own AND.
QList<qint64> availableIds(const QVariant &branch = {})
{
    QList<qint64> ids;
    for (const SqlRow &row : QueryBuilder::open()->select(
             "SELECT p.id FROM products p WHERE 1 = 1" + StockQuantities::productBranchCondition(branch) + " ORDER BY p.id"))
        ids.append(row.toInt("id"));
    return ids;
}

} // namespace

class TestStockQuantities : public QObject
{
    Q_OBJECT
private slots:
    void branchArgument_data();
    void branchArgument();
    void comboSets_data();
    void comboSets();
    void variationParentSumsItsVariants();
    void valueAndUnitCost();
    void derivedTables();
    void sumsReadOnlyTheStockIndex_data();
    void sumsReadOnlyTheStockIndex();
    void availability();
    void aliasesAreChecked();
};

// Anything that is not a usable branch number falls back to the active branch. Rows that test this
// with 0 make branch 2 active, so the expected 5 cannot be mistaken for branch 1's 7.
void TestStockQuantities::branchArgument_data()
{
    QTest::addColumn<QVariant>("branch");
    QTest::addColumn<int>("active");
    QTest::addColumn<double>("expected");
    // Branch 1: in 10, out 3; branch 2: in 5; branch 7: in 4.
    QTest::newRow("active branch") << QVariant() << 1 << 7.0;
    QTest::newRow("active branch after a switch") << QVariant() << 2 << 5.0;
    // 7 in branch 1, 5 in branch 2 and 4 in branch 7.
    QTest::newRow("all") << QVariant("all") << 1 << 16.0;
    QTest::newRow("another branch") << QVariant(2) << 1 << 5.0;
    // The fraction is cut, not rounded: rounding would ask for branch 8, which has no stock, and
    // give 0 instead of 4.
    QTest::newRow("7.9 is branch 7") << QVariant(7.9) << 1 << 4.0;
    QTest::newRow("text 7.9 is branch 7") << QVariant("7.9") << 1 << 4.0;
    QTest::newRow("0 is the active branch") << QVariant(0) << 2 << 5.0;
    QTest::newRow("-2 is the active branch") << QVariant(-2) << 1 << 7.0;
    QTest::newRow("text is the active branch") << QVariant("main") << 1 << 7.0;
    QTest::newRow("infinity is the active branch") << QVariant(qInf()) << 1 << 7.0;
}

void TestStockQuantities::branchArgument()
{
    QFETCH(QVariant, branch);
    QFETCH(int, active);
    QFETCH(double, expected);
    CatalogFixture fixture;
    // Branch 1 comes with the fixture, so these take ids 2 to 7 and the data rows can name branch
    // 7 directly.
    for (int i = 2; i <= 7; ++i)
        CatalogFixture::addBranch(QString("Branch %1").arg(i));
    const qint64 product = CatalogFixture::addProduct("Tea");
    CatalogFixture::move(product, "in", 10, 1, 1);
    CatalogFixture::move(product, "out", 3, 1, 1);
    CatalogFixture::move(product, "in", 5, 1, 2);
    CatalogFixture::move(product, "in", 4, 1, 7);
    fixture.session->branches().setActive(active, false);

    QCOMPARE(quantityOf(product, branch), expected);
    // The product's own column reads the same rows for a single product.
    QCOMPARE(evaluate(StockQuantities::stockQuantityColumn(branch), product, "stock_quantity"), expected);
    // Stock stays per branch while several branches are switched off.
    QVERIFY(!fixture.session->settings().allowBranches());
}

// Each component allows its stock divided by the quantity per set, cut towards zero, and the
// smallest result wins. In the first row 5 / 2 gives 2 and 7 / 3 gives 2, so 2 sets.
void TestStockQuantities::comboSets_data()
{
    QTest::addColumn<QVariant>("stockA"); // null: no movement at all
    QTest::addColumn<QVariant>("stockB");
    QTest::addColumn<double>("perSetA");
    QTest::addColumn<double>("perSetB");
    QTest::addColumn<int>("bKeepsStock");
    QTest::addColumn<double>("expected");
    QTest::newRow("whole sets are cut") << QVariant(5) << QVariant(7) << 2.0 << 3.0 << 1 << 2.0;
    // -1 / 2 = -0.5 is cut to 0; rounding down would give -1. In the next row -3 / 2 = -1.5
    // becomes -1 in the same way.
    QTest::newRow("negative half set is 0") << QVariant(-1) << QVariant(7) << 2.0 << 3.0 << 1 << 0.0;
    QTest::newRow("negative stock stays negative") << QVariant(-3) << QVariant(7) << 2.0 << 3.0 << 1 << -1.0;
    // A tracked component with an empty ledger counts as stock 0 and so limits the sets to 0; it
    // is not skipped.
    QTest::newRow("component without movements") << QVariant(5) << QVariant() << 2.0 << 3.0 << 1 << 0.0;
    // An item of quantity 0 is left out altogether, which also avoids a division by zero. Its
    // stock of -10 therefore does not matter.
    QTest::newRow("item of quantity 0 is ignored") << QVariant(5) << QVariant(-10) << 2.0 << 0.0 << 1 << 2.0;
    QTest::newRow("all items of quantity 0") << QVariant(5) << QVariant(7) << 0.0 << 0.0 << 1 << 0.0;
    // 1 / 0.25 allows 4 sets, so B with 7 / 3 is the limit.
    QTest::newRow("fractional quantity per set") << QVariant(1) << QVariant(7) << 0.25 << 3.0 << 1 << 2.0;
    // A component that keeps no stock never limits the sets: its ledger is empty, or
    // holds rows from before it stopped keeping stock.
    QTest::newRow("untracked component without movements") << QVariant(5) << QVariant() << 2.0 << 3.0 << 0 << 2.0;
    QTest::newRow("untracked component below one set") << QVariant(5) << QVariant(-4) << 2.0 << 3.0 << 0 << 2.0;
    QTest::newRow("untracked component alone with a tracked one at 0") << QVariant() << QVariant(9) << 2.0 << 3.0 << 0
                                                                       << 0.0;
    // A is ignored for its quantity 0 and B keeps no stock, so nothing limits the sets; the answer
    // is then 0, not an endless supply.
    QTest::newRow("only an untracked component left") << QVariant(5) << QVariant() << 0.0 << 3.0 << 0 << 0.0;
}

void TestStockQuantities::comboSets()
{
    QFETCH(QVariant, stockA);
    QFETCH(QVariant, stockB);
    QFETCH(double, perSetA);
    QFETCH(double, perSetB);
    QFETCH(int, bKeepsStock);
    QFETCH(double, expected);
    CatalogFixture fixture;
    const qint64 a = CatalogFixture::addProduct("A");
    CatalogFixture::Product other;
    other.name = "B";
    other.allowStock = bKeepsStock;
    const qint64 b = CatalogFixture::addProduct(other);
    CatalogFixture::Product combo;
    combo.name = "Set";
    combo.type = "combo";
    const qint64 set = CatalogFixture::addProduct(combo);
    CatalogFixture::addComboItem(set, a, perSetA);
    CatalogFixture::addComboItem(set, b, perSetB);
    for (const auto &[product, stock] : {std::pair{a, stockA}, std::pair{b, stockB}}) {
        // Skipping keeps the component's ledger in this branch really empty, which is a different
        // case from a movement of quantity 0.
        if (stock.isNull())
            continue;
        const double q = stock.toDouble();
        CatalogFixture::move(product, q >= 0 ? "in" : "out", std::abs(q), 1);
    }
    // Movements of another branch never count.
    CatalogFixture::addBranch("Other");
    // Where A has no stock of its own in branch 1, counting these 100 would give 50 sets instead
    // of 0.
    CatalogFixture::move(a, "in", 100, 1, 2);
    CatalogFixture::move(set, "in", 50, 1, 1); // the combo's own rows do not count as sets

    QCOMPARE(quantityOf(set), expected);
    // The same rule for callers that hold the per-product stock.
    const double a0 = stockA.isNull() ? 0 : stockA.toDouble();
    const double b0 = stockB.isNull() ? 0 : stockB.toDouble();
    // The C++ function and the SQL have to agree on every data row, so a change to the rule must
    // be made in both. Callers pass a missing ledger as 0.
    QCOMPARE(StockQuantities::comboSets({{a0, perSetA, true}, {b0, perSetB, bKeepsStock == 1}}), expected);
}

// A parent's stock is the sum over its variants: 4 for S, 1 - 2 = -1 for M and 0 for L make 3. A
// negative variant lowers the sum and is not held at 0.
void TestStockQuantities::variationParentSumsItsVariants()
{
    CatalogFixture fixture;
    CatalogFixture::Product parent;
    parent.name = "Shirt";
    parent.type = "variation";
    const qint64 shirt = CatalogFixture::addProduct(parent);
    CatalogFixture::Product variant;
    // Variants carry the same type as their parent; only parentId sets them apart.
    variant.type = "variation";
    variant.parentId = shirt;
    variant.name = "Shirt S";
    const qint64 small = CatalogFixture::addProduct(variant);
    variant.name = "Shirt M";
    const qint64 medium = CatalogFixture::addProduct(variant);
    variant.name = "Shirt L";
    const qint64 large = CatalogFixture::addProduct(variant); // never moved
    CatalogFixture::move(small, "in", 4, 2);
    CatalogFixture::move(medium, "in", 1, 3);
    CatalogFixture::move(medium, "out", 2, 3);
    CatalogFixture::move(shirt, "in", 100, 9); // the parent's own rows do not count

    QCOMPARE(quantityOf(shirt), 3.0);
    // 4 x 2 + (1 - 2) x 3
    QCOMPARE(evaluate(StockQuantities::stockValueSql({}), shirt), 5.0);
    // Variants are read by their own column; the parent's own column sees only its own rows.
    QCOMPARE(evaluate(StockQuantities::stockQuantityColumn({}), small, "stock_quantity"), 4.0);
    // A variant that was never moved reads as 0, not as NULL.
    QCOMPARE(evaluate(StockQuantities::stockQuantityColumn({}), large, "stock_quantity"), 0.0);
    QCOMPARE(evaluate(StockQuantities::stockQuantityColumn({}), shirt, "stock_quantity"), 100.0);
}

void TestStockQuantities::valueAndUnitCost()
{
    CatalogFixture fixture;
    const qint64 averaged = CatalogFixture::addProduct("Averaged", 9);
    const qint64 balanced = CatalogFixture::addProduct("Balanced", 1.5);
    const qint64 empty = CatalogFixture::addProduct("Empty", QVariant()); // no cost price: 0
    // Bought and sold at 2, unlike the cost price of 9, so the result shows which of the two was
    // used.
    CatalogFixture::move(averaged, "in", 10, 2);
    CatalogFixture::move(averaged, "out", 4, 2);
    // Stock returns to 0, where an average per unit cannot be formed, so the combo has to use the
    // cost price of 1.5.
    CatalogFixture::move(balanced, "in", 3, 5);
    CatalogFixture::move(balanced, "out", 3, 5);
    CatalogFixture::Product combo;
    combo.name = "Set";
    combo.type = "combo";
    combo.costPrice = 77; // a combo's own cost price is never used
    const qint64 set = CatalogFixture::addProduct(combo);
    CatalogFixture::addComboItem(set, averaged, 2);
    CatalogFixture::addComboItem(set, balanced, 3);
    CatalogFixture::addComboItem(set, empty, 1);
    combo.name = "Empty set";
    const qint64 emptySet = CatalogFixture::addProduct(combo);

    // S = 6, SV = 12: 2 per unit; S = 0: cost price 1.5; nothing: 0.
    QCOMPARE(evaluate(StockQuantities::unitCostSql({}), set), 2 * 2.0 + 3 * 1.5 + 0);
    QCOMPARE(evaluate(StockQuantities::unitCostSql({}), emptySet), 0.0);
    QCOMPARE(quantityOf(emptySet), 0.0); // a combo without items has no sets
    // For a product that is not a combo the unit cost is its plain cost price, 9. The average of 2
    // comes in only when it is a component of a combo.
    QCOMPARE(evaluate(StockQuantities::unitCostSql({}), averaged), 9.0);
    QCOMPARE(evaluate(StockQuantities::unitCostSql({}), empty), 0.0);
    QCOMPARE(evaluate(StockQuantities::stockValueSql({}), averaged), 12.0);
    // The combo itself is worth nothing, because the stock belongs to its components and would
    // otherwise be counted twice.
    QCOMPARE(evaluate(StockQuantities::stockValueSql({}), set), 0.0);
    // In another branch the component has no stock: its cost price stands in.
    CatalogFixture::addBranch("Other");
    // 2 x 9 + 3 x 1.5 = 22.5.
    QCOMPARE(evaluate(StockQuantities::unitCostSql(2), set), 2 * 9.0 + 3 * 1.5);
    QVERIFY(StockQuantities::stockValueSql({}, {"p", "stock_value"}).endsWith(" AS stock_value"));
}

void TestStockQuantities::derivedTables()
{
    CatalogFixture fixture;
    CatalogFixture::addBranch("Other");
    CatalogFixture::Product parent;
    parent.name = "Shirt";
    parent.type = "variation";
    const qint64 shirt = CatalogFixture::addProduct(parent);
    // The same struct is reused: with parentId set, the next two products become variants of the
    // shirt.
    parent.parentId = shirt;
    parent.name = "Shirt S";
    const qint64 small = CatalogFixture::addProduct(parent);
    parent.name = "Shirt M";
    const qint64 medium = CatalogFixture::addProduct(parent);
    const qint64 tea = CatalogFixture::addProduct("Tea");
    CatalogFixture::move(small, "in", 4);
    CatalogFixture::move(medium, "out", 1);
    // Only the figures for branch 2 and for all branches may contain these 10; the shirt has 4 - 1
    // = 3 in branch 1 and 13 overall.
    CatalogFixture::move(medium, "in", 10, 0, 2);
    CatalogFixture::move(tea, "in", 2);

    // The fragment is used as a table in FROM. Whole maps are compared, so a row too many fails
    // just like a wrong quantity; tea, which has no parent, must not turn up in the sums by
    // parent.
    auto table = [](const QString &derived, const QString &key) {
        QMap<qint64, double> result;
        for (const SqlRow &row : QueryBuilder::open()->select("SELECT " + key + ", qty FROM " + derived + " t"))
            result.insert(row.toInt(key), row.toDouble("qty"));
        return result;
    };
    QCOMPARE(table(StockQuantities::stockByProductSql({}), "product_id"),
             (QMap<qint64, double>{{small, 4}, {medium, -1}, {tea, 2}}));
    QCOMPARE(table(StockQuantities::stockByParentSql({}), "parent_id"), (QMap<qint64, double>{{shirt, 3}}));
    QCOMPARE(table(StockQuantities::stockByParentSql("all"), "parent_id"), (QMap<qint64, double>{{shirt, 13}}));
    // Products without movements in the branch are left out, not listed with 0.
    QCOMPARE(table(StockQuantities::stockByProductSql(2), "product_id"), (QMap<qint64, double>{{medium, 10}}));
}

// Every read of the ledger behind a stock figure is answered from the index that holds the
// columns the sums need, so a large ledger is never visited row by row.
void TestStockQuantities::sumsReadOnlyTheStockIndex_data()
{
    QTest::addColumn<QString>("sql");
    // A sum per product must look its rows up, never walk the whole ledger once per product.
    QTest::addColumn<bool>("perProductLookUp");
    const QString perProduct = "SELECT p.id, %1 FROM products p";
    // Both forms are tried because leaving out the branch condition changes which index can answer
    // the query.
    for (const auto &[name, branch] : {std::pair{"", QVariant()}, std::pair{", all branches", QVariant("all")}}) {
        QTest::addRow("quantity%s", name) << perProduct.arg(StockQuantities::stockQuantitySql(branch)) << true;
        QTest::addRow("value%s", name) << perProduct.arg(StockQuantities::stockValueSql(branch)) << true;
        QTest::addRow("unit cost%s", name) << perProduct.arg(StockQuantities::unitCostSql(branch)) << true;
        QTest::addRow("own quantity%s", name) << perProduct.arg(StockQuantities::stockQuantityColumn(branch)) << true;
        QTest::addRow("by product%s", name) << "SELECT * FROM " + StockQuantities::stockByProductSql(branch) + " t" << false;
        QTest::addRow("by parent%s", name) << "SELECT * FROM " + StockQuantities::stockByParentSql(branch) + " t" << false;
    }
}

void TestStockQuantities::sumsReadOnlyTheStockIndex()
{
    // The checks below match the wording of SQLite's EXPLAIN QUERY PLAN, so they cannot be run on
    // MySQL.
    if (isMysql())
        QSKIP("Query plans are SQLite's own.");
    QFETCH(QString, sql);
    QFETCH(bool, perProductLookUp);
    CatalogFixture fixture;
    CatalogFixture::move(CatalogFixture::addProduct("Tea"), "in", 2);
    // Picks the plan steps that read the ledger, by its table name or the alias sm; steps on other
    // tables are free to use any plan.
    static const QRegularExpression ledgerStep("^(SCAN|SEARCH) (stock_movements|sm)\\b");
    int ledgerSteps = 0;
    for (const SqlRow &step : QueryBuilder::open()->select("EXPLAIN QUERY PLAN " + sql)) {
        const QString detail = step.text("detail");
        if (!ledgerStep.match(detail).hasMatch())
            continue;
        ++ledgerSteps;
        // SQLite writes COVERING when the index alone holds all the columns needed. A column added
        // to the sums but not to the index would lose that word and fail here.
        static const QRegularExpression coveringIndex("USING COVERING INDEX idx_stock_movements_(stock|product)_sum\\b");
        QVERIFY2(coveringIndex.match(detail).hasMatch(), qPrintable(detail));
        // SEARCH goes straight to the matching entries, while SCAN walks the whole index, which
        // would then happen once for each product. The derived tables visit the ledger only once
        // and may scan.
        if (perProductLookUp)
            QVERIFY2(detail.startsWith("SEARCH"), qPrintable(detail));
    }
    // Without this, a fragment with a new table alias would match no step and the test would pass
    // without checking anything.
    QVERIFY(ledgerSteps > 0);
}

// A product with no branch rows is offered everywhere, and one with rows only in those branches. A
// variant without rows follows its parent, so it comes and goes with the product offered in the
// second branch.
void TestStockQuantities::availability()
{
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 second = CatalogFixture::addBranch("Second");
    const qint64 everywhere = CatalogFixture::addProduct("Everywhere");
    const qint64 onlySecond = CatalogFixture::addProduct("Only second");
    CatalogFixture::offerIn(onlySecond, second);
    const qint64 both = CatalogFixture::addProduct("Both");
    CatalogFixture::offerIn(both, 1);
    CatalogFixture::offerIn(both, second);
    CatalogFixture::Product variant;
    variant.name = "Variant of only second";
    variant.type = "variation";
    variant.parentId = onlySecond; // no rows of its own: follows its parent
    const qint64 child = CatalogFixture::addProduct(variant);

    const QList<qint64> all{everywhere, onlySecond, both, child};
    // Off: no filter, whatever branch is asked for.
    QCOMPARE(availableIds(), all);
    QCOMPARE(availableIds(1), all);
    QVERIFY(StockQuantities::productBranchCondition({}).isEmpty());

    // From here on the filter applies; in branch 1 the product offered only in the second branch
    // drops out, and its variant with it.
    fixture.setAllowBranches(true);
    QCOMPARE(availableIds(), (QList<qint64>{everywhere, both}));
    QCOMPARE(availableIds(second), all);
    QCOMPARE(availableIds("all"), all);
    fixture.session->branches().setActive(second, false);
    QCOMPARE(availableIds(), all);
    QCOMPARE(availableIds(-2), all); // falls back to the active branch
}

// Aliases become part of the SQL text and cannot be bound as parameters, so whatever is not a
// plain name has to throw before a statement is built from it.
void TestStockQuantities::aliasesAreChecked()
{
    CatalogFixture fixture;
    QVERIFY_THROWS_EXCEPTION(AppError, StockQuantities::stockQuantitySql({}, {"p; DROP TABLE products", {}}));
    QVERIFY_THROWS_EXCEPTION(AppError, StockQuantities::stockQuantityColumn({}, {"p", "x y"}));
    QVERIFY_THROWS_EXCEPTION(AppError, StockQuantities::stockBranchCondition({}, "sm)"));
    const qint64 product = CatalogFixture::addProduct("Tea");
    CatalogFixture::move(product, "in", 2);
    // An ordinary alias with an empty column name still gives a working expression.
    QCOMPARE(evaluate(StockQuantities::stockQuantitySql({}, {"p", {}}), product), 2.0);
    // The other tests pass the literal "all", so this ties it to the constant.
    QCOMPARE(QString(StockBranch::ALL_BRANCHES), QString("all"));
}

QTEST_GUILESS_MAIN(TestStockQuantities)
#include "tst_StockQuantities.moc"
