/*
 * Checks how products are found by text, by code and by id for price checks, purchases, returns,
 * stock movements and the choice of a parent product. Each test fills a fixture database with
 * products, pack units, offers or branches and then calls the lookups, which take no session or
 * store, so the fixture must be set up first. The lookups differ on purpose in what they accept
 * and return: some look at pack codes, some leave out combos, some ignore the branch or the active
 * flag. Many checks therefore ask several lookups about the same data.
 */
#include "CatalogFixture.h"

#include "app/catalog/ProductLookups.h"

#include <QtTest>

namespace {

QStringList namesOf(const SqlRows &rows)
{
    QStringList names;
    for (const SqlRow &row : rows)
        names.append(row.text("name"));
    return names;
}

// Reads the name held in the lookup's row. For purchases and returns that is the display name with
// a code attached, such as "Tea - 622", not the bare product name.
QStringList namesOf(const QList<LookupProduct> &products)
{
    QStringList names;
    for (const LookupProduct &product : products)
        names.append(product.row.text("name"));
    return names;
}

// Creates a new unit on every call and returns the id of the product_units row, not of the unit.
// That row id is what the lookups report as product_unit_id or as a unit's value.
qint64 addPack(qint64 product, const QString &unitName, const QVariant &shortName, double factor, double salePrice,
               const QVariant &barcode, int active = 1, double costPrice = 0)
{
    const qint64 unit = CatalogFixture::addUnit(unitName, shortName);
    return QueryBuilder::table("product_units")
        .insert({{"product_id", product},
                 {"unit_id", unit},
                 {"factor", factor},
                 {"sale_price", salePrice},
                 {"cost_price", costPrice},
                 {"barcode", barcode},
                 {"is_active", active}})
        .lastInsertId;
}

// An SKU left out stays a null QVariant, which the display name cases treat the same as an empty
// one.
CatalogFixture::Product coded(const QString &name, const QVariant &barcode, const QVariant &sku = {})
{
    CatalogFixture::Product p;
    p.name = name;
    p.barcode = barcode;
    p.sku = sku;
    return p;
}

} // namespace

class TestProductLookups : public QObject
{
    Q_OBJECT
private slots:
    void displayName_data();
    void displayName();
    void searchTextMatchesWildcardsAsThemselves_data();
    void searchTextMatchesWildcardsAsThemselves();
    void blankSearchGivesTheFirstRowsByName();
    void priceCheckThroughAPackUnit();
    void priceCheckColumnsAndOffers();
    void purchasableAndReturnableCodes();
    void packUnitHolder_data();
    void packUnitHolder();
    void unitEntries();
    void branchAvailability();
};

void TestProductLookups::displayName_data()
{
    QTest::addColumn<QVariant>("barcode");
    QTest::addColumn<QVariant>("sku");
    QTest::addColumn<QString>("expected");
    QTest::newRow("barcode before SKU") << QVariant("622") << QVariant("A1") << "Tea - 622";
    // An empty barcode counts as none. Testing only for null would give "Tea - " here instead of
    // falling back to the SKU.
    QTest::newRow("empty barcode: SKU") << QVariant("") << QVariant("A1") << "Tea - A1";
    QTest::newRow("no barcode: SKU") << QVariant() << QVariant("A1") << "Tea - A1";
    QTest::newRow("neither") << QVariant() << QVariant() << "Tea";
    // With no usable code the name stands alone, without a trailing separator.
    QTest::newRow("both empty") << QVariant("") << QVariant("") << "Tea";
}

void TestProductLookups::displayName()
{
    QFETCH(QVariant, barcode);
    QFETCH(QVariant, sku);
    QFETCH(QString, expected);
    CatalogFixture fixture;
    CatalogFixture::addProduct(coded("Tea", barcode, sku));
    // Only the purchase and return searches append the code; the plain name search returns the
    // name as stored.
    QCOMPARE(namesOf(ProductLookups::searchPurchasableProducts("tea")), QStringList{expected});
    QCOMPARE(namesOf(ProductLookups::searchReturnableProducts("Tea")), QStringList{expected});
    QCOMPARE(namesOf(ProductLookups::searchProductNames("tea")), QStringList{"Tea"});
}

void TestProductLookups::searchTextMatchesWildcardsAsThemselves_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Taken as a LIKE wildcard, the percent sign would let "1000 juice" match as well.
    QTest::newRow("percent") << "100%" << QStringList{"100% juice"};
    // The underscore has to be found as a character. "Juicebox" has nothing between its e and b,
    // so it stays out.
    QTest::newRow("underscore") << "e_b" << QStringList{"Juice_box"};
    // In a MySQL LIKE pattern a bare backslash escapes the next character, so an unescaped a\b
    // would look for "ab" and find "ab cup" instead.
    QTest::newRow("backslash") << "a\\b" << QStringList{"a\\b cup"};
    // The exclamation mark must itself be escaped in the pattern; it finds "Wow!" and leaves "Wow"
    // out.
    QTest::newRow("escape character") << "!" << QStringList{"Wow!"};
    // Expected names are listed in QString order, since the results are sorted that way before
    // comparing: "%" comes before "0", and "_" before "b".
    QTest::newRow("case of Latin letters") << "JUICE" << QStringList{"100% juice", "1000 juice", "Juice_box", "Juicebox"};
    QTest::newRow("trimmed") << "  box " << QStringList{"Juice_box", "Juicebox"};
}

void TestProductLookups::searchTextMatchesWildcardsAsThemselves()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    CatalogFixture fixture;
    for (const char *name : {"100% juice", "1000 juice", "Juice_box", "Juicebox", "a\\b cup", "ab cup", "Wow!", "Wow"})
        CatalogFixture::addProduct(name);
    // Which rows match; their order is the engine's collation ("_" sorts before letters on
    // SQLite, after capitals on a server).
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    // The three searches must treat the text alike, so a change to the matching in one of them
    // shows up as a difference here.
    QCOMPARE(sorted(namesOf(ProductLookups::searchProductNames(text))), expected);
    QCOMPARE(sorted(namesOf(ProductLookups::searchParentProducts(text))), expected);
    QCOMPARE(sorted(namesOf(ProductLookups::searchMovementProducts(text))), expected);
}

void TestProductLookups::blankSearchGivesTheFirstRowsByName()
{
    CatalogFixture fixture;
    QList<SqlRecord> rows;
    // Inserted from 60 down to 1, so rows returned in insertion order would start with Item 60.
    // The two-digit padding makes text order equal number order.
    for (int i = 60; i >= 1; --i)
        rows.append({{"name", QString("Item %1").arg(i, 2, 10, QChar('0'))}});
    QueryBuilder::table("products").pulckInsert(rows);
    CatalogFixture::Product off;
    // This name sorts before "Item 01", so it would come first if inactive products were let in.
    off.name = "Item 00 (off)";
    off.isActive = 0;
    CatalogFixture::addProduct(off);
    // Null, empty and all-blank text mean the same: no filter, not a search that finds nothing.
    for (const QVariant &blank : {QVariant(), QVariant(""), QVariant("   ")}) {
        const QStringList names = namesOf(ProductLookups::searchProductNames(blank));
        QCOMPARE(names.size(), ProductLookups::LOOKUP_LIMIT);
        QCOMPARE(names.first(), QString("Item 01"));
        // Of the 60 active items the first 50 by name are kept, so the sort must happen before the
        // limit is applied.
        QCOMPARE(names.last(), QString("Item 50"));
        QCOMPARE(ProductLookups::searchParentProducts(blank).size(), ProductLookups::LOOKUP_LIMIT);
    }
}

void TestProductLookups::priceCheckThroughAPackUnit()
{
    CatalogFixture fixture;
    CatalogFixture::Product water = coded("Water", "W1");
    water.salePrice = 5;
    const qint64 id = CatalogFixture::addProduct(water);
    // Stock is counted in the product's own unit, so the 30 here are single waters, not cartons.
    CatalogFixture::move(id, "in", 30);
    const qint64 carton = addPack(id, "Carton", "ctn", 12, 50, "CTN-12");
    // This pack's unit has no short name, which sets up the fallback to the full name checked
    // below.
    const qint64 box = addPack(id, "Box", QVariant(), 6, 27, "BOX-6");
    addPack(id, "Crate", "cr", 24, 90, "CRATE-24", 0);

    // The code is given in lower case with blanks around it, and both differences must be ignored.
    const std::optional<CheckedMap> byPack = ProductLookups::findProductByCode(" ctn-12 ");
    QVERIFY(byPack);
    QCOMPARE(byPack->value("id").toLongLong(), id);
    // The quantity is not converted to the matched pack: it stays 30 rather than 30 / 12 = 2.5.
    QCOMPARE(byPack->value("stock_quantity").toDouble(), 30.0);
    const QVariantMap matched = byPack->value("matched_unit").toMap();
    QCOMPARE(matched.value("product_unit_id").toLongLong(), carton);
    QCOMPARE(matched.value("unit_factor").toDouble(), 12.0);
    // The price is the pack's own sale price of 50, not the factor times the single price, which
    // would be 12 * 5 = 60.
    QCOMPARE(matched.value("unit_price").toDouble(), 50.0);
    // The short name is preferred here; the Box below, which has none, shows its full name.
    QCOMPARE(matched.value("unit_name").toString(), QString("ctn"));
    QCOMPARE(ProductLookups::findProductByCode("BOX-6")->value("matched_unit").toMap().value("unit_name").toString(),
             QString("Box"));
    Q_UNUSED(box);
    // An inactive pack unit finds nothing; the product's own code carries no matched unit.
    QVERIFY(!ProductLookups::findProductByCode("CRATE-24"));
    QVERIFY(!ProductLookups::findProductByCode("w1")->has("matched_unit"));
    // Only the columns asked for are compared.
    QVERIFY(!ProductLookups::findProductByCode("CTN-12", {false, true}));
    // The first flag is the one that admits a pack's barcode. The second alone does not find it,
    // and with both off nothing can match.
    QVERIFY(ProductLookups::findProductByCode("CTN-12", {true, false}));
    QVERIFY(!ProductLookups::findProductByCode("CTN-12", {false, false}));
    QVERIFY(!ProductLookups::findProductByCode("  "));
    // An inactive product is not found through its pack either.
    QueryBuilder::table("products").where("id", id).update({{"is_active", 0}});
    QVERIFY(!ProductLookups::findProductByCode("CTN-12"));
}

void TestProductLookups::priceCheckColumnsAndOffers()
{
    CatalogFixture fixture;
    const qint64 category = QueryBuilder::table("categories").insert({{"name", "Clothes"}}).lastInsertId;
    const qint64 tax = QueryBuilder::table("tax_rates").insert({{"name", "VAT"}, {"rate", 14}}).lastInsertId;
    CatalogFixture::Product parent = coded("Shirt", "SH");
    parent.type = "variation";
    const qint64 shirt = CatalogFixture::addProduct(parent);
    // The image and the category are set on the parent only, so the variant can show the image
    // only by way of its parent.
    QueryBuilder::table("products").where("id", shirt).update({{"image", "data:image/jpeg;base64,AA"},
                                                               {"category_id", category}, {"tax_rate_id", tax}});
    CatalogFixture::Product variant = coded("Shirt S", "SH-S", "S-1");
    variant.type = "variation";
    variant.parentId = shirt;
    const qint64 small = CatalogFixture::addProduct(variant);
    // The variant gets a tax rate of its own, so the tax checks below do not depend on the
    // parent's rate.
    QueryBuilder::table("products").where("id", small).update({{"tax_rate_id", tax}});
    const qint64 offer = QueryBuilder::table("offers")
                             .insert({{"name", "Tiered"}, {"offer_type", "tiered_discount"}, {"value", 0}, {"is_active", 1}})
                             .lastInsertId;
    // The offer is linked to the parent alone; the variant has no link of its own.
    QueryBuilder::table("product_offers").insert({{"offer_id", offer}, {"product_id", shirt}});
    QueryBuilder::table("offer_tiers").insert({{"offer_id", offer}, {"min_quantity", 3}, {"discount_type", "percentage"},
                                               {"discount_value", 10}});

    // The variant is found by its SKU, in lower case.
    const std::optional<CheckedMap> found = ProductLookups::findProductByCode("s-1");
    QVERIFY(found);
    QCOMPARE(found->value("id").toLongLong(), small);
    QCOMPARE(found->value("parent_image").toString(), QString("data:image/jpeg;base64,AA"));
    QCOMPARE(found->value("tax_rate_name").toString(), QString("VAT"));
    QCOMPARE(found->value("tax_rate_value").toDouble(), 14.0);
    QCOMPARE(found->value("offer_id").toLongLong(), offer); // the parent's offer
    // The offer's own value is 0 because its discount sits in the tiers, so has_offer must not be
    // worked out from that value.
    QCOMPARE(found->value("has_offer").toInt(), 1);
    QCOMPARE(found->value("offer_tiers").toList().size(), 1);
    // The parent itself is found as well, with its category.
    QCOMPARE(ProductLookups::findProductByCode("SH")->value("category_name").toString(), QString("Clothes"));
}

void TestProductLookups::purchasableAndReturnableCodes()
{
    CatalogFixture fixture;
    const qint64 water = CatalogFixture::addProduct(coded("Water", "W1", "SKU-W"));
    const qint64 carton = addPack(water, "Carton", "ctn", 12, 50, "CTN-12");
    CatalogFixture::Product combo = coded("Meal", "M1");
    combo.type = "combo";
    CatalogFixture::addProduct(combo);

    // Purchases accept the SKU as well as the barcode, without regard to case.
    QCOMPARE(ProductLookups::findPurchasableProductByCode("sku-w")->row.toInt("id"), water);
    QVERIFY(!ProductLookups::findPurchasableProductByCode("CTN-12")); // pack codes are not looked at
    QVERIFY(!ProductLookups::findPurchasableProductByCode("M1"));     // combos are not bought
    // Empty and null codes find nothing, unlike a blank search text, which lists products.
    QVERIFY(!ProductLookups::findPurchasableProductByCode(""));
    QVERIFY(!ProductLookups::findPurchasableProductByCode(QVariant()));

    const std::optional<LookupProduct> returned = ProductLookups::findReturnableProductByCode(" CTN-12");
    QVERIFY(returned);
    QCOMPARE(returned->row.toInt("id"), water);
    // The id of the matching pack is passed on, so a caller can start the return in cartons rather
    // than single pieces.
    QCOMPARE(returned->matchedUnitValue, std::optional<qint64>(carton));
    // Found by its own code, the product comes back with no matched unit at all, not with a 0.
    QVERIFY(!ProductLookups::findReturnableProductByCode("W1")->matchedUnitValue);
    QVERIFY(ProductLookups::findReturnableProductByCode("M1")); // combos are returned
    QVERIFY(!ProductLookups::findReturnableProductByCode("nothing"));
}

void TestProductLookups::packUnitHolder_data()
{
    QTest::addColumn<QString>("code");
    // Product name, unit name and factor joined by "|"; an empty text means that no pack holds the
    // code.
    QTest::addColumn<QString>("holder");
    QTest::newRow("a carton's barcode") << "CTN-12" << "Water|Carton|12";
    QTest::newRow("case and blanks aside") << " ctn-12 " << "Water|Carton|12";
    // The unit of this pack has an empty name, so its short name is shown. The order is the
    // reverse of the price check, which prefers the short name: Carton appears here in full, not
    // as "ctn".
    QTest::newRow("a pack's SKU") << "PK-6" << "Water|ctn6|6";
    QTest::newRow("a pack no longer used") << "OLD-24" << "Water|Tray|24";
    QTest::newRow("a switched-off product's pack") << "GONE-2" << "Juice|Pair|2";
    // Only packs are searched, so a code that belongs to a product itself has no holder here.
    QTest::newRow("a product's own code") << "W1" << "";
    QTest::newRow("nothing") << "nothing" << "";
    QTest::newRow("empty") << "  " << "";
}

// The product that holds a code through one of its packs, whatever the pack's or the
// product's state: a new product could not take that code either way.
void TestProductLookups::packUnitHolder()
{
    QFETCH(QString, code);
    QFETCH(QString, holder);
    CatalogFixture fixture;
    const qint64 water = CatalogFixture::addProduct(coded("Water", "W1", "SKU-W"));
    addPack(water, "Carton", "ctn", 12, 50, "CTN-12");
    const qint64 six = addPack(water, "", "ctn6", 6, 26, {});
    // addPack takes no SKU, so it is set afterwards; this pack has no barcode and can be found by
    // its SKU alone.
    QueryBuilder::table("product_units").where("id", six).update({{"sku", "PK-6"}});
    addPack(water, "Tray", "tr", 24, 90, "OLD-24", 0);
    CatalogFixture::Product juice = coded("Juice", "J1");
    const qint64 juiceId = CatalogFixture::addProduct(juice);
    QueryBuilder::table("products").where("id", juiceId).update({{"is_active", 0}});
    addPack(juiceId, "Pair", "pr", 2, 9, "GONE-2");

    const std::optional<SqlRow> found = ProductLookups::findPackUnitHolder(code);
    QString read;
    // Joined in the form used by the table, where QString::number turns 12.0 into "12". Without a
    // hit the text stays null, which QString compares as equal to the empty text expected.
    if (found)
        read = QStringList{found->text("product_name"), found->text("unit_name"), QString::number(found->toDouble("factor"))}.join('|');
    QCOMPARE(read, holder);
}

void TestProductLookups::unitEntries()
{
    CatalogFixture fixture;
    const qint64 kg = CatalogFixture::addUnit("Kilogram", "kg");
    QueryBuilder::table("units").where("id", kg).update({{"is_fraction", 1}});
    CatalogFixture::Product rice = coded("Rice", "R1");
    rice.unitId = kg;
    rice.costPrice = 2;
    rice.salePrice = 3;
    const qint64 id = CatalogFixture::addProduct(rice);
    // The pack costs 9.5 and sells at 14, so the two prices tell below which one a lookup took.
    const qint64 bag = addPack(id, "Bag", "bg", 5, 14, "BAG", 1, 9.5);
    addPack(id, "Old sack", "os", 50, 100, "SACK", 0);
    // Switched off before the lookup by ids, which must still find the product.
    QueryBuilder::table("products").where("id", id).update({{"is_active", 0}});

    // The repeated id is returned once, and null, empty and zero ids are skipped rather than
    // reported as errors.
    const QMap<qint64, LookupProduct> byId = ProductLookups::findPurchasableProductsByIds({id, id, QVariant(), "", 0});
    QCOMPARE(byId.keys(), QList<qint64>{id}); // also while switched off
    const QList<LookupUnit> units = byId.value(id).units;
    // Two entries: the product's own unit and the bag. The inactive sack is left out.
    QCOMPARE(units.size(), 2);
    // The product's own unit comes first, with value 0 and factor 1. The value 0 marks it apart
    // from packs, whose value is their product_units id.
    QCOMPARE(units[0].value, qint64(0));
    QCOMPARE(units[0].factor, 1.0);
    // Purchase lookups price each unit at cost: 2 for a kilogram and 9.5 for the bag.
    QCOMPARE(units[0].price, 2.0);
    QCOMPARE(units[0].unitName, QString("Kilogram"));
    QCOMPARE(units[0].unitIsFraction, 1);
    QCOMPARE(units[1].value, bag);
    QCOMPARE(units[1].factor, 5.0);
    QCOMPARE(units[1].price, 9.5);
    QCOMPARE(units[1].unitName, QString("Bag"));
    QVERIFY(ProductLookups::findPurchasableProductsByIds({}).isEmpty());
    QVERIFY(!ProductLookups::findPurchasableProduct(id)); // switched off: not offered for new purchases

    QueryBuilder::table("products").where("id", id).update({{"is_active", 1}});
    const QList<LookupProduct> sale = ProductLookups::searchReturnableProducts("rice");
    QCOMPARE(sale.size(), 1);
    // The same units in a return carry sale prices, 3 and 14, so the two kinds of lookup cannot
    // share one price column.
    QCOMPARE(sale[0].units[0].price, 3.0);
    QCOMPARE(sale[0].units[1].price, 14.0);
    QCOMPARE(ProductLookups::findPurchasableProduct(id)->units.size(), 2);
    QCOMPARE(ProductLookups::findMovementProduct(id)->text("name"), QString("Rice"));
    QCOMPARE(ProductLookups::findProductSummary(id)->text("product_type"), QString("single"));
    QVERIFY(!ProductLookups::findProductSummary(QVariant()));
}

void TestProductLookups::branchAvailability()
{
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 second = CatalogFixture::addBranch("Second");
    const qint64 away = CatalogFixture::addProduct(coded("Away", "AW"));
    // Away is offered in the second branch, while the signed-in user works in another one.
    CatalogFixture::offerIn(away, second);
    const qint64 here = CatalogFixture::addProduct(coded("Here", "HE"));

    // Off: every product everywhere.
    QCOMPARE(namesOf(ProductLookups::searchProductNames("")), (QStringList{"Away", "Here"}));
    // From here on, the searches and code lookups for the price check, purchases, returns and
    // movements leave out what the current branch does not offer.
    fixture.setAllowBranches(true);
    QCOMPARE(namesOf(ProductLookups::searchProductNames("")), QStringList{"Here"});
    QCOMPARE(namesOf(ProductLookups::searchMovementProducts("")), QStringList{"Here"});
    QCOMPARE(namesOf(ProductLookups::searchPurchasableProducts("")), QStringList{"Here - HE"});
    QCOMPARE(namesOf(ProductLookups::searchReturnableProducts("")), QStringList{"Here - HE"});
    QVERIFY(!ProductLookups::findProductByCode("AW"));
    QVERIFY(!ProductLookups::findPurchasableProductByCode("AW"));
    QVERIFY(!ProductLookups::findReturnableProductByCode("AW"));
    QVERIFY(ProductLookups::findProductByCode("HE"));
    // These ignore branches.
    QCOMPARE(namesOf(ProductLookups::searchParentProducts("")), (QStringList{"Away", "Here"}));
    QVERIFY(ProductLookups::findProductSummary(away));
    // Lookups by id have to keep working for a product the current branch does not offer, just as
    // they do for one that is switched off.
    QVERIFY(ProductLookups::findPurchasableProductsByIds({away}).contains(away));
    // The branch setting stays on, yet Away is found again once its branch is inactive, so the
    // result depends on the state of the branches as well as on the setting.
    fixture.session->branches().setActive(second, false);
    QVERIFY(ProductLookups::findProductByCode("AW"));
    Q_UNUSED(here);
}

QTEST_GUILESS_MAIN(TestProductLookups)
#include "tst_ProductLookups.moc"
