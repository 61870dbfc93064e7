/*
 * Exercises the product store end to end against a real database: saving, editing, deleting,
 * importing and listing products, with their pack units, variants, combo parts, links and opening
 * stock. Each test builds its own CatalogFixture, signs a user in, takes the store from the
 * session and calls it, then checks the tables, the loaders or the store's page. Helpers write
 * rows past the store where a test needs a state to start from, such as a sale or a clashing code.
 * Many checks count whole tables, so a fixture that began with products or movements in them would
 * break the numbers.
 */
#include "CatalogFixture.h"

#include "app/data/DbConfig.h"
#include "app/catalog/ProductStore.h"
#include "app/catalog/VariantGenerator.h"
#include "app/core/AppError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Counts every row of the table, with no filter, so an expected value has to include the rows a
// test added for its setup.
qint64 rowCount(const QString &table)
{
    return QueryBuilder::table(table).count();
}

// Writes a completed sale with one line straight into the tables. No stock movement is added here,
// so a product sold this way is in use by sales only. The returned id is that of the sale line,
// not of the sale.
qint64 addSale(qint64 product, const QVariant &unitId = {})
{
    const qint64 sale = QueryBuilder::table("sales").insert({{"status", "completed"}}).lastInsertId;
    return QueryBuilder::table("sale_items")
        .insert({{"sale_id", sale}, {"product_id", product}, {"quantity", 1}, {"product_unit_id", unitId}})
        .lastInsertId;
}

// Adds a product through the fixture instead of ProductStore::save, so a test can set up parents,
// variants and codes without relying on the method it is about to check.
qint64 addProduct(const QString &name, const QString &type = "single", const QVariant &parent = {},
                  const QVariant &sku = {}, const QVariant &barcode = {}, double salePrice = 0)
{
    CatalogFixture::Product p;
    p.name = name;
    p.type = type;
    p.parentId = parent;
    p.sku = sku;
    p.barcode = barcode;
    p.salePrice = salePrice;
    return CatalogFixture::addProduct(p);
}

// Builds a complete form for a single product that a test can bend to its case. Values in extra
// win, because inserting a key that is already in the map replaces its value: single("Meal",
// {{"product_type", "combo"}}) gives a combo that still has price 10 and cost 4.
QVariantMap single(const QString &name, QVariantMap extra = {})
{
    QVariantMap form{{"product_type", "single"}, {"name", name}, {"sale_price", 10}, {"cost_price", 4},
                     {"allow_stock", 1},         {"is_active", 1}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        form.insert(it.key(), it.value());
    return form;
}

// Reads the reasons in the order the error lists them, so comparing the result also checks that
// order. An error without such details gives an empty list, which then fails the comparison
// instead of stopping the test.
QStringList reasonsOf(const AppError &error)
{
    QStringList reasons;
    for (const QJsonValue &value : error.details().toObject().value("reasons").toArray())
        reasons.append(value.toString());
    return reasons;
}

// Each pair holds the id of an attribute value and then its text. The generator builds a variant's
// key from the ids and its label from the texts.
VariantAttributeChoice choice(qint64 attribute, const QList<QPair<qint64, QString>> &values)
{
    return {attribute, values};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name. The fixture is a local variable of each test, so nothing carries
// over from one row or test to the next.
class TestProductStore : public QObject
{
    Q_OBJECT

private slots:
    // The last column is the number of stock movements expected after the save: one only when
    // stock is tracked and the opening quantity is above zero.
    void openingStockOnlyOnCreateWhenTrackedAndPositive_data()
    {
        QTest::addColumn<QVariant>("allowStock");
        QTest::addColumn<QVariant>("opening");
        QTest::addColumn<int>("movements");
        QTest::newRow("tracked, 5") << QVariant(1) << QVariant(5) << 1;
        QTest::newRow("not tracked") << QVariant(0) << QVariant(5) << 0;
        QTest::newRow("zero") << QVariant(1) << QVariant(0) << 0;
        QTest::newRow("negative") << QVariant(1) << QVariant(-2) << 0;
        QTest::newRow("blank") << QVariant(1) << QVariant("") << 0;
    }

    void openingStockOnlyOnCreateWhenTrackedAndPositive()
    {
        QFETCH(QVariant, allowStock);
        QFETCH(QVariant, opening);
        QFETCH(int, movements);
        CatalogFixture fixture;
        fixture.signInAdmin();
        auto &store = fixture.session->store<ProductStore>();
        const qint64 id = store.save(
            ProductForm::fromValues(single("Tea", {{"allow_stock", allowStock}, {"opening_stock", opening}})));
        QCOMPARE(rowCount("stock_movements"), qint64(movements));
        // The movement is read only for the row that expects one; in the other cases the table is
        // empty and there is no first row to take.
        if (movements) {
            const SqlRow row = QueryBuilder::table("stock_movements").first().first();
            QCOMPARE(row.text("type"), QString("in"));
            QCOMPARE(row.toDouble("quantity"), 5.0);
            // The form gives no unit cost for the opening stock. The 4 is the product's cost_price
            // from single().
            QCOMPARE(row.toDouble("unit_cost"), 4.0);
            QCOMPARE(row.text("source_type"), QString("opening"));
            QCOMPARE(row.toInt("source_id"), id);
            QCOMPARE(row.toInt("branch_id"), fixture.session->branches().currentBranchId());
        }
        // An edit never writes opening stock, whatever the form holds.
        store.save(ProductForm::fromValues(single("Tea", {{"opening_stock", 9}})), id);
        QCOMPARE(rowCount("stock_movements"), qint64(movements));
    }

    void packUnitsDropInvalidAndKeepTheirIds()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        const qint64 box = CatalogFixture::addUnit("Box");
        const qint64 carton = CatalogFixture::addUnit("Carton");
        auto &store = fixture.session->store<ProductStore>();
        // Of these four entries two are valid: the second has a factor of 0 and the third names no
        // unit, so both are dropped without failing the save.
        const QVariantList units{QVariantMap{{"unit_id", box}, {"factor", 6}, {"sale_price", 55}, {"barcode", "B6"}},
                                 QVariantMap{{"unit_id", carton}, {"factor", 0}},
                                 QVariantMap{{"factor", 12}},
                                 QVariantMap{{"unit_id", carton}, {"factor", 24}, {"sale_price", 200}}};
        const qint64 id = store.save(ProductForm::fromValues(single("Water", {{"units", units}})));
        SqlRows saved = ProductStore::loadProductUnits(id);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(0).toInt("sort"), qint64(0));
        // Sort numbers run over the units that were kept. The carton is the fourth entry of the
        // form but gets 1, not 3.
        QCOMPARE(saved.at(1).toInt("sort"), qint64(1));
        QCOMPARE(saved.at(1).toDouble("factor"), 24.0);
        QCOMPARE(saved.at(0).text("unit_name"), QString("Box"));

        // Edited in place by id; the carton row, used by a sale, cannot be removed.
        const qint64 boxRow = saved.at(0).toInt("id");
        const qint64 cartonRow = saved.at(1).toInt("id");
        // The sale line holds the id of the product_units row, not of the unit "Carton" itself.
        // That reference is what blocks the removal below, and the reason edits must keep row ids.
        addSale(id, cartonRow);
        // Leaving the carton out of the list asks for its removal. The save also changes the name
        // and the box price, so the checks after the refusal can show that the product row was
        // rolled back too.
        const QVariantList edited{QVariantMap{{"id", boxRow}, {"unit_id", box}, {"factor", 6}, {"sale_price", 58}}};
        try {
            store.save(ProductForm::fromValues(single("Water renamed", {{"units", edited}})), id);
            // QFAIL records the failure without raising an AppError, so the catch below cannot
            // swallow it.
            QFAIL("removing a unit that a sale names must be refused");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QString("UNIT_IN_USE"));
            QCOMPARE(error.message(), QString("This unit is used by documents and cannot be removed"));
        }
        // Nothing of the refused save stays.
        QCOMPARE(QueryBuilder::table("products").findById(id).first().text("name"), QString("Water"));
        QCOMPARE(ProductStore::loadProductUnits(id).size(), 2);

        QVariantList kept = edited;
        // With its id given, the carton row is updated where it stands: the price goes from 200 to
        // 210, the id stays, and the sale line still points at the right row.
        kept.append(QVariantMap{{"id", cartonRow}, {"unit_id", carton}, {"factor", 24}, {"sale_price", 210}});
        store.save(ProductForm::fromValues(single("Water", {{"units", kept}})), id);
        saved = ProductStore::loadProductUnits(id);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(0).toInt("id"), boxRow);
        QCOMPARE(saved.at(0).toDouble("sale_price"), 58.0);
        QCOMPARE(saved.at(1).toInt("id"), cartonRow);
        QCOMPARE(saved.at(1).toDouble("sale_price"), 210.0);
    }

    void linksFollowTheForm()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        const qint64 second = CatalogFixture::addBranch("North");
        // An inactive branch, here to show that linking to all branches includes closed ones.
        const qint64 closed = QueryBuilder::table("branches").insert({{"name", "Closed"}, {"is_active", 0}}).lastInsertId;
        const qint64 cheese = QueryBuilder::table("modifiers").insert({{"name", "Cheese"}, {"price", 2}}).lastInsertId;
        const qint64 plan = QueryBuilder::table("installment_plans").insert({{"name", "Six months"}}).lastInsertId;
        auto &store = fixture.session->store<ProductStore>();

        // An empty branch list means every branch, not none, while an empty modifier list means
        // none. The modifier is named twice and followed by a blank entry, and must still end up
        // as a single link.
        const qint64 id =
            store.save(ProductForm::fromValues(single("Burger", {{"branch_ids", QVariantList{}},
                                                                 {"modifierIds", QVariantList{cheese, cheese, ""}},
                                                                 {"installmentPlanIds", QVariantList{plan}}})));
        QCOMPARE(ProductStore::loadProductBranchIds(id), (QVariantList{1, second, closed}));
        QCOMPARE(ProductStore::loadProductModifierIds(id), QVariantList{cheese});
        QCOMPARE(ProductStore::loadProductInstallmentPlanIds(id), QVariantList{plan});

        // Without installmentPlanIds the plan links stay; an empty modifier list clears them.
        store.save(ProductForm::fromValues(
                       single("Burger", {{"branch_ids", QVariantList{second}}, {"modifierIds", QVariantList{}}})),
                   id);
        // The branch list replaces the earlier links: three branches become one.
        QCOMPARE(ProductStore::loadProductBranchIds(id), QVariantList{second});
        QVERIFY(ProductStore::loadProductModifierIds(id).isEmpty());
        QCOMPARE(ProductStore::loadProductInstallmentPlanIds(id), QVariantList{plan});
    }

    // Each row names a way of using the product and the reasons the refusal must give, in order.
    // The test below turns the name into rows.
    void destroyRefusesProductsInUse_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QStringList>("reasons");
        QTest::newRow("sales and stock") << "sales+stock" << QStringList{"sales", "stock"};
        QTest::newRow("variant sold") << "variant-sale" << QStringList{"sales"};
        QTest::newRow("variant stock") << "variant-stock" << QStringList{"stock"};
        QTest::newRow("combo component") << "combo" << QStringList{"combos"};
        QTest::newRow("sale return") << "return" << QStringList{"returns"};
    }

    void destroyRefusesProductsInUse()
    {
        QFETCH(QString, use);
        QFETCH(QStringList, reasons);
        CatalogFixture fixture;
        fixture.signInAdmin();
        auto &store = fixture.session->store<ProductStore>();
        // Both names that begin with "variant" make the product a variation, since there the use
        // lies on its child and not on the product itself.
        const qint64 product = addProduct("Shirt", use.startsWith("variant") ? "variation" : "single");
        // The child, the pack unit and the branch link are added in every case. They are what a
        // deletion would take along, so the checks at the end can tell whether a refused one had
        // already removed something.
        const qint64 variant = addProduct("Shirt - Red", "single", product);
        const qint64 unit = QueryBuilder::table("product_units").insert({{"product_id", product}, {"factor", 6}}).lastInsertId;
        CatalogFixture::offerIn(product, 1);
        if (use == "sales+stock") {
            addSale(product);
            CatalogFixture::move(product, "in", 3);
        } else if (use == "variant-sale") {
            addSale(variant);
        } else if (use == "variant-stock") {
            CatalogFixture::move(variant, "in", 3);
        } else if (use == "combo") {
            const qint64 combo = addProduct("Pack", "combo");
            // The product under test is a component of the combo. Deleting it would leave the pack
            // without one of its parts.
            CatalogFixture::addComboItem(combo, product, 2);
        } else {
            // The return is tied to no sale, so "returns" is the only reason that may appear.
            const qint64 ret = QueryBuilder::table("sale_returns").insert({{"sale_id", QVariant()}}).lastInsertId;
            QueryBuilder::table("sale_return_items").insert({{"sale_return_id", ret}, {"product_id", product}, {"quantity", 1}});
        }
        try {
            // The parent is the one deleted even when only its variant was sold or stocked, so the
            // check has to look at the children as well.
            store.destroy(product);
            QFAIL("a product in use must not be deleted");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QString("PRODUCT_IN_USE"));
            QCOMPARE(reasonsOf(error), reasons);
        }
        QVERIFY(QueryBuilder::table("products").where("id", product).exists());
        QVERIFY(QueryBuilder::table("products").where("id", variant).exists());
        QVERIFY(QueryBuilder::table("product_units").where("id", unit).exists());
        QVERIFY(QueryBuilder::table("product_branches").where("product_id", product).exists());
    }

    // The counterpart of the refusals above. This product is the only one in the database, so a
    // table count of zero proves that its pack unit and branch links went with it.
    void destroyDeletesAnUnusedProductWithItsRows()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        auto &store = fixture.session->store<ProductStore>();
        const qint64 box = CatalogFixture::addUnit("Box");
        const qint64 id = store.save(ProductForm::fromValues(
            single("Juice", {{"units", QVariantList{QVariantMap{{"unit_id", box}, {"factor", 6}}}}})));
        store.destroy(id);
        QCOMPARE(rowCount("products"), qint64(0));
        QCOMPARE(rowCount("product_units"), qint64(0));
        QCOMPARE(rowCount("product_branches"), qint64(0));
    }

    void rightsAreCheckedByTheStore()
    {
        CatalogFixture fixture;
        // This user may view products and nothing more. The store itself must refuse both ways of
        // writing, and the count afterwards shows that no row was written before the refusal.
        fixture.signInCashier({"products.view"});
        auto &store = fixture.session->store<ProductStore>();
        QVERIFY_THROWS_EXCEPTION(AppError, store.save(ProductForm::fromValues(single("Tea"))));
        QVERIFY_THROWS_EXCEPTION(AppError, store.bulkImport({single("Tea")}));
        QCOMPARE(rowCount("products"), qint64(0));
    }

    void codesAreUniqueAcrossProductsAndPackUnits()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        // The pack unit added next belongs to this same product. Excepting the product's id
        // therefore frees its own sku S7, but not the barcode X-1 that its unit carries.
        const qint64 seven = addProduct("Seven", "single", {}, "S7", "111");
        QueryBuilder::table("product_units").insert({{"product_id", seven}, {"factor", 6}, {"barcode", "X-1"}});
        auto &store = fixture.session->store<ProductStore>();
        QVERIFY(store.isUnique("sku", "S7", "id", seven));          // its own code, excepted
        QVERIFY(!store.isUnique("sku", "s7"));                       // any case
        QVERIFY(!store.isUnique("barcode", "x-1", "id", seven));     // a pack unit's code: no exception
        QVERIFY(store.isUnique("barcode", "222", "id", seven));
    }

    // A pack unit's code that another product already carries would scan to that product and
    // block its next save: the save is refused and nothing of it is kept.
    void packUnitCodesAreRefusedWhenAnotherProductHasThem_data()
    {
        // The column name becomes a key of the unit's map in the test, so one test body covers
        // both kinds of code.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("code");
        QTest::addRow("barcode") << "barcode" << "6290000000002";
        QTest::addRow("sku") << "sku" << "SKU0000002";
        QTest::addRow("sku in another case") << "sku" << "sku0000002";
    }

    void packUnitCodesAreRefusedWhenAnotherProductHasThem()
    {
        QFETCH(QString, column);
        QFETCH(QString, code);
        CatalogFixture fixture;
        fixture.signInAdmin();
        addProduct("Napkins", "single", {}, "SKU0000002", "6290000000002");
        const qint64 box = CatalogFixture::addUnit("Box");
        auto &store = fixture.session->store<ProductStore>();
        // Sugar is first saved without pack units, so after the refused edit the product_units
        // table has to be empty.
        const qint64 sugar = store.save(ProductForm::fromValues(single("Sugar")));
        const QVariantList units{QVariantMap{{"unit_id", box}, {"factor", 12}, {"sale_price", 110}, {column, code}}};
        try {
            store.save(ProductForm::fromValues(single("Sugar 1L", {{"units", units}})), sugar);
            QFAIL("a code of another product must be refused");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(QLatin1String("unique"), Qt::CaseInsensitive), qPrintable(error.message()));
        }
        QCOMPARE(QueryBuilder::table("products").findById(sugar).first().text("name"), QString("Sugar"));
        QCOMPARE(rowCount("product_units"), qint64(0));
        // A code of no other product is kept.
        const QVariantList fresh{QVariantMap{{"unit_id", box}, {"factor", 12}, {"sale_price", 110}, {column, "BOX-12"}}};
        // The same edit with another code goes through, which shows that the code alone was the
        // cause of the refusal.
        store.save(ProductForm::fromValues(single("Sugar 1L", {{"units", fresh}})), sugar);
        QCOMPARE(ProductStore::loadProductUnits(sugar).first().text(column), QString("BOX-12"));
    }

    void aFailingSaveLeavesNothingBehind()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        addProduct("Other", "single", {}, "DUP");
        auto &store = fixture.session->store<ProductStore>();
        QVariantMap form = single("Shirt", {{"product_type", "variation"}, {"opening_stock", 0}});
        // Red is valid and has opening stock; Blue's sku "dup" clashes with "DUP" in another case.
        // With the bad variant last, anything already written for the parent and for Red has to be
        // undone.
        form.insert("variants", QVariantList{QVariantMap{{"label", "Red"}, {"sku", "R1"}, {"sale_price", 5}, {"opening_stock", 2}},
                                             QVariantMap{{"label", "Blue"}, {"sku", "dup"}, {"sale_price", 5}}});
        QVERIFY_THROWS_EXCEPTION(std::exception, store.save(ProductForm::fromValues(form)));
        // The one product left is "Other" from the setup.
        QCOMPARE(rowCount("products"), qint64(1));
        QCOMPARE(rowCount("stock_movements"), qint64(0));
        QCOMPARE(rowCount("product_branches"), qint64(0));
        QCOMPARE(rowCount("product_variant_attributes"), qint64(0));
        QVERIFY(store.data().isEmpty()); // nothing put on the page for a save that did not happen
    }

    void variantsAreTheCartesianProductInOrder()
    {
        // The attribute without values is left out of the product. Counted as a factor of zero it
        // would wipe out the list; skipped, it leaves 2 x 3 = 6 variants, with the last attribute
        // changing fastest.
        const QList<VariantAttributeChoice> choices{choice(1, {{11, "Red"}, {12, "Blue"}}),
                                                    choice(2, {{21, "S"}, {22, "M"}, {23, "L"}}), choice(3, {})};
        const QList<QVariantMap> variants = VariantGenerator::generate(choices, {}, {{"sale_price", "7"}});
        QStringList labels;
        for (const QVariantMap &variant : variants)
            labels.append(variant.value("label").toString());
        QCOMPARE(labels, (QStringList{"Red / S", "Red / M", "Red / L", "Blue / S", "Blue / M", "Blue / L"}));
        // The key joins the value ids in attribute order, 11 for Red and 21 for S. It does not
        // depend on the texts.
        QCOMPARE(variants.first().value("key").toString(), QString("11-21"));
        QCOMPARE(variants.first().value("sale_price").toDouble(), 7.0);
        // When no attribute has a value there is nothing to combine, and the result is empty
        // rather than one variant without a label.
        QVERIFY(VariantGenerator::generate({choice(1, {})}, {}, {}).isEmpty());
    }

    void regeneratingKeepsVariantsAndRetiresTheRest()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        auto &store = fixture.session->store<ProductStore>();
        const qint64 colour = store.createAttribute("Colour").value("id").toLongLong();
        const qint64 size = store.createAttribute("Size").value("id").toLongLong();
        // Creates the attribute value in the database and pairs its new id with its text, the
        // shape that choice() takes.
        auto value = [&](qint64 attribute, const QString &text) {
            return qMakePair(store.createAttributeValue(attribute, text).value("id").toLongLong(), text);
        };
        const auto red = value(colour, "Red"), blue = value(colour, "Blue");
        const auto s = value(size, "S"), m = value(size, "M"), l = value(size, "L");

        QVariantMap form = single("Shirt", {{"product_type", "variation"}});
        form.insert("variants", QVariantList());
        // The empty second argument means that there are no variants yet to match, so all 2 x 3 =
        // 6 come out new.
        QList<QVariantMap> generated = VariantGenerator::generate({choice(colour, {red, blue}), choice(size, {s, m, l})}, {},
                                                                  {{"sale_price", 9}});
        QVariantList list;
        for (const QVariantMap &variant : generated)
            list.append(variant);
        form.insert("variants", list);
        const qint64 parent = store.save(ProductForm::fromValues(form));
        QList<QVariantMap> stored = ProductStore::loadVariants(parent);
        QCOMPARE(stored.size(), 6);
        QCOMPARE(stored.first().value("name").toString(), QString("Shirt - Red / S"));

        // The stored order follows the generated one: Red / S, M, L take places 0 to 2, so place 3
        // is Blue / S.
        const qint64 soldBlue = stored.at(3).value("id").toLongLong(); // Blue / S
        addSale(soldBlue);
        QList<QVariantMap> current;
        // fromStored turns each saved row back into the form the generator works with, so that it
        // can recognise combinations that already exist.
        for (const QVariantMap &child : stored)
            current.append(VariantGenerator::fromStored(child));
        // Blue is no longer chosen. The three Red combinations match entries in current and must
        // come back with their stored ids; without those the save would take them for new
        // variants.
        const QList<QVariantMap> again = VariantGenerator::generate({choice(colour, {red}), choice(size, {s, m, l})}, current, {});
        QCOMPARE(again.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(again.at(i).value("id"), stored.at(i).value("id"));
        list.clear();
        for (const QVariantMap &variant : again)
            list.append(variant);
        form.insert("variants", list);
        store.save(ProductForm::fromValues(form), parent);

        stored = ProductStore::loadVariants(parent);
        // Blue / M and Blue / L have no sales and are deleted. Blue / S is named by a sale line,
        // so its row stays and is only made inactive: 3 + 1 = 4.
        QCOMPARE(stored.size(), 4); // three Red, the sold Blue / S switched off
        QCOMPARE(stored.last().value("id").toLongLong(), soldBlue);
        QCOMPARE(stored.last().value("is_active").toInt(), 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(stored.at(i).value("is_active").toInt(), 1);
    }

    void aNewVariationIsListedWithItsVariantsRangeAndStock()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        const qint64 north = CatalogFixture::addBranch("North");
        auto &store = fixture.session->store<ProductStore>();
        // Loads the page while there are no products, so that the row found on it later can only
        // have come from the save.
        store.paginate();
        QVariantMap form = single("Shirt", {{"product_type", "variation"}});
        form.insert("variants", QVariantList{QVariantMap{{"label", "S"}, {"sale_price", 12}, {"opening_stock", 4}},
                                             QVariantMap{{"label", "M"}, {"sale_price", 15}, {"opening_stock", 1.5}},
                                             QVariantMap{{"label", "L"}, {"sale_price", 9}}});
        const qint64 parent = store.save(ProductForm::fromValues(form));
        const qint64 small = ProductStore::loadVariants(parent).first().value("id").toLongLong();
        // Another branch's movement of a variant is not this branch's stock.
        QueryBuilder::table("stock_movements")
            .insert({{"branch_id", north}, {"product_id", small}, {"type", "in"}, {"quantity", 100}});
        // Quantities are stored as positive numbers and the type gives the direction, so this
        // "out" takes 0.5 away from the stock.
        QueryBuilder::table("stock_movements")
            .insert({{"branch_id", 1}, {"product_id", small}, {"type", "out"}, {"quantity", 0.5}});
        QCOMPARE(store.data().size(), 1); // put first on the page by the save
        // The two movements above were written past the store after the save, so the row on the
        // page has to be read again before its stock is checked.
        store.refreshRow(parent);
        const SqlRow row = store.data().first();
        QCOMPARE(row.toInt("id"), parent);
        QCOMPARE(row.toInt("variants_count"), qint64(3));
        // The range comes from the variants' prices 12, 15 and 9. The parent's own price of 10
        // plays no part in it.
        QCOMPARE(row.toDouble("variant_min_price"), 9.0);
        QCOMPARE(row.toDouble("variant_max_price"), 15.0);
        QCOMPARE(row.toDouble("stock_quantity"), 5.0); // 4 + 1.5 - 0.5
    }

    // The list row of a variation parent (read after every save and for every parent on a
    // page) must reach its variants through the parent index: a plan that walks every product
    // or every movement of the branch costs tens of milliseconds on a large shop.
    void aVariationParentsRowReadsOnlyItsVariants()
    {
        if (isMysql())
            QSKIP("Query plans are SQLite's own.");
        CatalogFixture fixture;
        fixture.signInAdmin();
        const qint64 parent = addProduct("Shirt", "variation");
        addProduct("Shirt - S", "single", parent);
        // A subclass that gets at the store's own list query and returns it as SQL text with its
        // bound values, so the plan examined is that of the real query and not of a copy.
        struct ListRow : ProductStore
        {
            using ProductStore::ProductStore;
            SqlStatement of(qint64 id) const { return baseQuery().where(QStringLiteral("p.id"), id).toGet(); }
        };
        const SqlStatement statement = ListRow(*fixture.session).of(parent);
        const SqlRows plan = QueryBuilder::open()->select("EXPLAIN QUERY PLAN " + statement.sql, statement.values);
        // Without this check an empty plan would pass, because the loop below would have no step
        // to reject.
        QVERIFY(!plan.isEmpty());
        QStringList steps;
        for (const SqlRow &step : plan)
            steps << step.text("detail");
        for (const QString &step : std::as_const(steps)) {
            // Three kinds of step are refused: a SCAN, which walks a whole table or index; a
            // SEARCH that names a table and nothing more; and an index search narrowed by
            // branch_id alone, which reads every movement of the branch. A search that goes on to
            // narrow by product_id ends differently and passes. On failure the whole plan is
            // printed.
            QVERIFY2(!step.startsWith("SCAN ") && !step.contains(QRegularExpression("^SEARCH \\w+$"))
                         && !step.endsWith("(branch_id=?)"),
                     qPrintable(steps.join('\n')));
        }
    }

    void comboComponentsReplacedWhole()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        auto &store = fixture.session->store<ProductStore>();
        const qint64 a = CatalogFixture::addProduct("Fries", 1);
        const qint64 b = CatalogFixture::addProduct("Cola", 0.5);
        QVariantMap form = single("Meal", {{"product_type", "combo"}});
        // The third entry names no component and is dropped, so two items are saved.
        form.insert("components", QVariantList{QVariantMap{{"component_product_id", a}, {"quantity", 2}},
                                               QVariantMap{{"component_product_id", b}, {"quantity", ""}},
                                               QVariantMap{{"quantity", 3}}});
        const qint64 combo = store.save(ProductForm::fromValues(form));
        SqlRows items = ProductStore::loadComboItems(combo);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).toDouble("quantity"), 2.0);
        QCOMPARE(items.at(1).toDouble("quantity"), 1.0); // a blank quantity gives 1
        // The new list stands in for the old one and is not merged with it: Fries disappears and
        // Cola is the only item left.
        form.insert("components", QVariantList{QVariantMap{{"component_product_id", b}, {"quantity", 4}}});
        store.save(ProductForm::fromValues(form), combo);
        items = ProductStore::loadComboItems(combo);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0).text("component_name"), QString("Cola"));
    }

    void bulkImportSkipsBadRowsAndKeepsTheOthers()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        const qint64 second = CatalogFixture::addBranch("North");
        addProduct("Existing", "single", {}, {}, "999");
        auto &store = fixture.session->store<ProductStore>();
        // Row 3 repeats the sku of row 2 in another case, row 4 has the barcode of "Existing", and
        // row 5 names a category that the test never created. Rows 2 and 6 are valid, so a bad row
        // must neither stop nor undo the good ones around it.
        const QList<QVariantMap> records{
            {{"__rowNumber", 2}, {"name", "Tea"}, {"sku", "T1"}, {"opening_stock", 5}, {"allow_stock", true}, {"cost_price", 2}},
            {{"__rowNumber", 3}, {"name", "Tea again"}, {"sku", "t1"}},
            {{"__rowNumber", 4}, {"name", "Coffee"}, {"barcode", "999"}},
            {{"__rowNumber", 5}, {"name", "Broken"}, {"category_id", 4242}, {"opening_stock", 3}, {"allow_stock", 1}},
            {{"__rowNumber", 6}, {"name", "Milk"}, {"is_active", 0}},
        };
        const ProductStore::BulkImportResult result = store.bulkImport(records);
        QCOMPARE(result.inserted, 2);
        QCOMPARE(result.skipped.size(), 3);
        QCOMPARE(result.skipped.at(0).rowNumber, 3);
        QVERIFY(result.skipped.at(0).reason.contains("t1"));
        // The column may be named in English or Arabic, so the check does not depend on the
        // language in use.
        QVERIFY(result.skipped.at(0).reason.contains("SKU") || result.skipped.at(0).reason.contains(QString::fromUtf8("رمز")));
        QCOMPARE(result.skipped.at(1).rowNumber, 4);
        QCOMPARE(result.skipped.at(2).rowNumber, 5);
        // The broken row left nothing behind: no product, no movement, no branch link.
        QCOMPARE(rowCount("products"), qint64(3));
        QCOMPARE(rowCount("stock_movements"), qint64(1));
        const qint64 tea = QueryBuilder::table("products").where("sku", "T1").first().first().toInt("id");
        // The record has no branch list, and the product is linked to every branch.
        QCOMPARE(ProductStore::loadProductBranchIds(tea), (QVariantList{1, second}));
        QCOMPARE(QueryBuilder::table("products").where("name", "Milk").first().first().toInt("is_active"), qint64(0));
        // The test never calls paginate(), so the import itself has to bring the total up to date.
        // The -1 keeps a missing total from passing as a real count.
        QCOMPARE(store.total().value_or(-1), qint64(3));
    }

    // A sheet long enough to be written in many transactions: a code taken by a row written
    // earlier in the sheet is still refused, and every row is counted exactly once.
    void longImportCountsEveryRowOnce()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        auto &store = fixture.session->store<ProductStore>();
        QList<QVariantMap> records;
        QList<int> repeated;
        for (int r = 0; r < 2000; ++r) {
            // Every tenth row repeats an earlier sku: r = 9 uses S-4, which the row with r = 4
            // already took. Since r - 5 ends in 4, the row it copies is never a repeat itself.
            // That makes 200 repeats and 1800 rows to insert.
            const bool repeat = r % 10 == 9;
            if (repeat)
                repeated.append(r + 2);
            records.append({{"__rowNumber", r + 2}, {"name", QStringLiteral("Item %1").arg(r)},
                            {"sku", QStringLiteral("S-%1").arg(repeat ? r - 5 : r)}, {"opening_stock", 1}, {"allow_stock", 1}});
        }
        const ProductStore::BulkImportResult result = store.bulkImport(records);
        QCOMPARE(result.inserted, 1800);
        QList<int> skipped;
        for (const auto &row : result.skipped)
            skipped.append(row.rowNumber);
        // Compares the row numbers in order, so a row that is missing, reported twice or out of
        // sequence fails the test, even if the totals agree.
        QCOMPARE(skipped, repeated);
        QCOMPARE(rowCount("products"), qint64(1800));
        // Each inserted row has an opening stock of 1, so there must be exactly one movement for
        // each product.
        QCOMPARE(rowCount("stock_movements"), qint64(1800));
        QCOMPARE(QueryBuilder::table("products").where("sku", "S-4").count(), qint64(1));
    }

    void listShowsTopLevelProductsAndSearchesCodes()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        const qint64 parent = addProduct("Shirt", "variation");
        addProduct("Shirt - ABC", "single", parent, {}, {}, 12);
        addProduct("Shirt - Blue", "single", parent, {}, {}, 15);
        addProduct("Fabc drink");
        addProduct("Water", "single", {}, "xAbCx");
        addProduct("Bread", "single", {}, {}, "12abc");
        auto &store = fixture.session->store<ProductStore>();
        store.paginate();
        // Six products were added, but the two variants are shown only through their parent, which
        // leaves four rows.
        QCOMPARE(store.total().value_or(-1), qint64(4));
        // The parent was added first and stands last on the page.
        const SqlRow shirt = store.data().last();
        QCOMPARE(shirt.toInt("variants_count"), qint64(2));
        QCOMPARE(shirt.toDouble("variant_min_price"), 12.0);
        QCOMPARE(shirt.toDouble("variant_max_price"), 15.0);
        QCOMPARE(shirt.toInt("has_offer"), qint64(0));
        store.setSearch("abc");
        store.paginate();
        // The matches are Fabc drink by name, Water by its sku xAbCx and Bread by its barcode
        // 12abc, wherever the text stands and in any case. The variant "Shirt - ABC" adds neither
        // itself nor its parent to the result.
        QCOMPARE(store.total().value_or(-1), qint64(3));
        // The search is cleared before the filter is set, since Shirt, the one variation, does not
        // match "abc".
        store.setSearch({});
        store.setFilter("product_type", "variation");
        store.paginate();
        QCOMPARE(store.total().value_or(-1), qint64(1));
    }
};

// Supplies a main() with a QCoreApplication, so the tests run without a display. The .moc file is
// included after the class because a Q_OBJECT class declared in a .cpp file needs its generated
// code in the same file.
QTEST_GUILESS_MAIN(TestProductStore)
#include "tst_ProductStore.moc"
