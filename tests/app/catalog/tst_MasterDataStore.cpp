/*
 * Exercises the store behind the simple catalogue lists (categories, units, tax rates, brands,
 * warranties, variation attributes, modifiers) through real writes to a fixture database. Each
 * test builds a fixture and signs a user in before it makes a store, because the store works on
 * the fixture's session and checks that user's rights. The entity key then decides which table and
 * rules apply. Results are mostly read back with the query builder rather than through the store,
 * so what is compared is the stored row. Several expectations depend on the database engine,
 * SQLite or MySQL.
 */
#include "CatalogFixture.h"

#include "app/catalog/MasterDataStore.h"
#include "app/catalog/ProductStore.h"
#include "app/core/AppError.h"
#include "app/data/DbConfig.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"

#include <QtTest>

namespace {

// Keeps the order in which loadValues returns the rows, so comparing the result with a list checks
// the order of the values as well as their text.
QStringList valueTexts(qint64 attribute)
{
    QStringList texts;
    for (const SqlRow &row : MasterDataStore::loadValues(attribute))
        texts.append(row.text("value"));
    return texts;
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data, so the
// body, with its fixture, starts anew for every row.
class TestMasterDataStore : public QObject
{
    Q_OBJECT

private slots:
    void namesAreUniqueWithoutCase_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("second");
        // Tells only whether the second write throws. The isUnique check must report the clash in
        // every row, whatever this column says.
        QTest::addColumn<bool>("schemaRefuses");
        QTest::newRow("category") << "category" << "drinks" << true;
        QTest::newRow("unit") << "unit" << "drinks" << true;
        QTest::newRow("tax rate") << "taxRate" << "drinks" << true;
        QTest::newRow("brand") << "brand" << "drinks" << true;
        QTest::newRow("warranty") << "warranty" << "drinks" << true;
        QTest::newRow("attribute") << "variationAttribute" << "drinks" << true;
        // The second name repeats the first letter for letter, and the write still goes through.
        // For modifiers only a caller that asks isUnique first prevents duplicates.
        QTest::newRow("modifier: the form alone refuses") << "modifier" << "Drinks" << false;
    }

    void namesAreUniqueWithoutCase()
    {
        QFETCH(QString, entity);
        QFETCH(QString, second);
        QFETCH(bool, schemaRefuses);
        CatalogFixture fixture;
        fixture.signInAdmin();
        MasterDataStore store(*fixture.session, MasterDataEntity::byKey(entity));
        // One input serves every entity. The values list matters to the attribute row, and the
        // other entities have to accept a save that carries it.
        const qint64 id = store.createOrUpdate({{"name", "Drinks"}, {"values", QVariantList{QVariantMap{{"value", "A"}}}}});
        QVERIFY(!store.isUnique("name", second));
        // Naming the record's own id leaves it out of the comparison; without that, saving an
        // existing record under its unchanged name would count as a clash.
        QVERIFY(store.isUnique("name", second, "id", id));
        bool refused = false;
        try {
            store.createOrUpdate({{"name", second}});
        } catch (const std::exception &) {
            refused = true;
        }
        QCOMPARE(refused, schemaRefuses);
        // A refused write leaves the first row alone, while the accepted modifier makes two, so
        // the list has to agree with what the write reported.
        QCOMPARE(store.data().size(), refused ? 1 : 2);
    }

    // A name the server's collation holds equal to another is refused there with the
    // field's own message, never the engine's duplicate-key text.
    void namesTheServerHoldsEqual_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("refusedOnSqlite");
        QTest::addColumn<bool>("refusedOnServer");
        QTest::newRow("letter case") << "CAFE" << true << true;
        // The engines differ here: SQLite stores Café beside Cafe, while the server's collation
        // ignores the accent and refuses it.
        QTest::newRow("accent") << "Café" << false << true;
        QTest::newRow("trailing blank") << "Cafe " << true << true;
        QTest::newRow("another name") << "Tea" << false << false;
    }

    void namesTheServerHoldsEqual()
    {
        QFETCH(QString, second);
        QFETCH(bool, refusedOnSqlite);
        QFETCH(bool, refusedOnServer);
        CatalogFixture fixture;
        fixture.signInAdmin();
        MasterDataStore store(*fixture.session, MasterDataEntity::byKey("category"));
        store.createOrUpdate({{"name", "Cafe"}});
        try {
            store.createOrUpdate({{"name", second}});
            // Reached only when the second save went through, so it fails in a row where the
            // current engine should have refused the name.
            QVERIFY(!(isMysql() ? refusedOnServer : refusedOnSqlite));
        } catch (const AppError &error) {
            QVERIFY2(isMysql() ? refusedOnServer : refusedOnSqlite, qPrintable(error.message()));
            // Comparing the user's text, not just the exception type, is what catches an engine
            // message leaking through.
            QCOMPARE(FailureText::forUser(error), t("validate.unique", {{"field", t("Name")}}));
        }
    }

    // The server keeps 191 characters of a name; both engines refuse more, counting
    // characters as the server does (an emoji is one).
    void namesLongerThanTheServerKeeps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("191 letters") << QString(191, u'x') << false;
        QTest::newRow("192 letters") << QString(192, u'x') << true;
        // Each of these emoji takes two UTF-16 units, so the QString has size 382 although it
        // holds 191 characters. A limit based on QString::size() would wrongly refuse this row.
        QTest::newRow("191 emoji") << QString::fromUcs4(std::u32string(191, U'\U0001F600').data(), 191) << false;
    }

    void namesLongerThanTheServerKeeps()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        CatalogFixture fixture;
        fixture.signInAdmin();
        MasterDataStore store(*fixture.session, MasterDataEntity::byKey("brand"));
        try {
            const qint64 id = store.createOrUpdate({{"name", name}});
            QVERIFY(!refused);
            // Reading the whole name back shows that a name at the limit is stored uncut.
            QCOMPARE(QueryBuilder::table("brands").findById(id).first().text("name"), name);
        } catch (const AppError &error) {
            QVERIFY2(refused, qPrintable(error.message()));
            QCOMPARE(FailureText::forUser(error), t("validate.max.string", {{"field", t("Name")}, {"max", 191}}));
            QCOMPARE(QueryBuilder::table("brands").count(), qint64(0));
        }
    }

    void fieldsAreStoredByKind()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        MasterDataStore taxes(*fixture.session, MasterDataEntity::byKey("taxRate"));
        const qint64 zero = taxes.createOrUpdate({{"name", "Exempt"}, {"rate", 0}, {"is_active", 1}});
        // An empty rate is not an error: it is stored as 0, just like the explicit 0 above.
        const qint64 bad = taxes.createOrUpdate({{"name", "Odd"}, {"rate", ""}, {"is_active", 0}});
        QCOMPARE(QueryBuilder::table("tax_rates").findById(zero).first().toDouble("rate"), 0.0);
        QCOMPARE(QueryBuilder::table("tax_rates").findById(bad).first().toDouble("rate"), 0.0);
        QCOMPARE(QueryBuilder::table("tax_rates").findById(bad).first().toInt("is_active"), qint64(0));

        MasterDataStore warranties(*fixture.session, MasterDataEntity::byKey("warranty"));
        // Two values here are not stored as given: the duration type "weeks" comes back as
        // "months", and a description of blanks only becomes null.
        const qint64 w = warranties.createOrUpdate({{"name", "Gold"}, {"duration_value", 2}, {"duration_type", "weeks"},
                                                    {"description", "  "}});
        const SqlRow row = QueryBuilder::table("warranties").findById(w).first();
        QCOMPARE(row.text("duration_type"), QString("months"));
        QVERIFY(row.isNull("description"));
        // A new row has the same time in both columns, so creation must not leave updated_at empty
        // or give it a different time.
        QCOMPARE(row.text("created_at"), row.text("updated_at"));

        MasterDataStore units(*fixture.session, MasterDataEntity::byKey("unit"));
        const qint64 kg = units.createOrUpdate({{"name", "Kilogram"}, {"short_name", "kg"}, {"is_fraction", 1}});
        QCOMPARE(QueryBuilder::table("units").findById(kg).first().toInt("is_fraction"), qint64(1));
        // "kg" does not occur in "Kilogram", so the single hit can only come through the short
        // name.
        units.setSearch("kg");
        units.paginate();
        QCOMPARE(units.total().value_or(0), qint64(1));
    }

    void deletingACategoryKeepsItsProducts()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        MasterDataStore store(*fixture.session, MasterDataEntity::byKey("category"));
        const qint64 category = store.createOrUpdate({{"name", "Drinks"}});
        const qint64 product = CatalogFixture::addProduct("Cola");
        // The link is written straight to the table, so the test depends on nothing but the
        // category's own delete.
        QueryBuilder::table("products").where("id", product).update({{"category_id", category}});
        store.destroy(category);
        // The product row must still exist for this read, with its category cleared. A delete that
        // cascaded to products would fail here.
        QVERIFY(QueryBuilder::table("products").findById(product).first().isNull("category_id"));
    }

    void modifierDeleteTakesItsProductLinks()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        MasterDataStore store(*fixture.session, MasterDataEntity::byKey("modifier"));
        const qint64 cheese = store.createOrUpdate({{"name", "Cheese"}, {"price", 1.5}});
        const qint64 product = CatalogFixture::addProduct("Burger");
        QueryBuilder::table("product_modifiers").insert({{"product_id", product}, {"modifier_id", cheese}});
        store.destroy(cheese);
        QCOMPARE(QueryBuilder::table("product_modifiers").count(), qint64(0));
        QCOMPARE(QueryBuilder::table("modifiers").count(), qint64(0));
    }

    void attributeValuesAreSyncedInPlace()
    {
        CatalogFixture fixture;
        fixture.signInAdmin();
        MasterDataStore store(*fixture.session, MasterDataEntity::byKey("variationAttribute"));
        // Three entries give two values: " Small " is trimmed and the empty one is dropped.
        const qint64 size = store.createOrUpdate(
            {{"name", "Size"}, {"values", QVariantList{QVariantMap{{"value", " Small "}}, QVariantMap{{"value", "Medium"}},
                                                       QVariantMap{{"value", ""}}}}});
        QCOMPARE(valueTexts(size), (QStringList{"Small", "Medium"}));
        QCOMPARE(store.data().first().text("values_list"), QString("Small, Medium"));
        QCOMPARE(store.data().first().toInt("values_count"), qint64(2));
        // The ids are needed below, because an entry that carries an id addresses an existing
        // value, while one without an id is new.
        const SqlRows stored = MasterDataStore::loadValues(size);
        const qint64 small = stored.at(0).toInt("id");
        const qint64 medium = stored.at(1).toInt("id");

        // Typing Large over Medium renames that value in place.
        store.createOrUpdate({{"name", "Size"},
                              {"values", QVariantList{QVariantMap{{"id", small}, {"value", "Small"}},
                                                      QVariantMap{{"id", medium}, {"value", "Large"}}}}},
                             QVariant(size));
        // The id must survive the rename, since variants refer to values by id; deleting and
        // inserting again would break those links.
        QCOMPARE(MasterDataStore::loadValues(size).at(1).toInt("id"), medium);
        QCOMPARE(valueTexts(size), (QStringList{"Small", "Large"}));

        // Removing a value that a variant uses fails and leaves the attribute as it was.
        const qint64 variant = CatalogFixture::addProduct("Shirt - Large");
        // The id held in medium now belongs to the value "Large", so this makes the variant use
        // the value that the next save leaves out.
        QueryBuilder::table("product_variant_attributes")
            .insert({{"product_id", variant}, {"attribute_id", size}, {"attribute_value_id", medium}});
        // The save also renames the attribute, changes Small to S and adds XL. If any of these
        // were kept after the failure, the checks below would show it, so the save must be all or
        // nothing.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 store.createOrUpdate({{"name", "Sizes"},
                                                       {"values", QVariantList{QVariantMap{{"id", small}, {"value", "S"}},
                                                                               QVariantMap{{"value", "XL"}}}}},
                                                      QVariant(size)));
        QCOMPARE(valueTexts(size), (QStringList{"Small", "Large"}));
        QCOMPARE(QueryBuilder::table("variation_attributes").findById(size).first().text("name"), QString("Size"));
    }

    void writesNeedTheEntityRights()
    {
        CatalogFixture fixture;
        // The cashier may view brands and attributes but not change them, so the refusals below
        // come from missing write rights.
        fixture.signInCashier({"brands.view", "variation_attributes.view"});
        MasterDataStore store(*fixture.session, MasterDataEntity::byKey("brand"));
        QVERIFY_THROWS_EXCEPTION(AppError, store.createOrUpdate({{"name", "Acme"}}));
        // Inserted through the query builder, which this test relies on to get past the rights
        // check that the stores apply.
        const qint64 attribute = QueryBuilder::table("variation_attributes").insert({{"name", "Colour"}}).lastInsertId;
        auto &products = fixture.session->store<ProductStore>();
        QVERIFY_THROWS_EXCEPTION(AppError, products.createAttributeValue(attribute, "Red"));
        QVERIFY_THROWS_EXCEPTION(AppError, products.createAttribute("Size"));
        // Counts cannot be negative, so a sum of zero means that both tables are empty and no
        // refused call left a row behind.
        QCOMPARE(QueryBuilder::table("brands").count() + QueryBuilder::table("variation_attribute_values").count(), qint64(0));
    }

    void attributeValueCreationAllowedWithEditRight()
    {
        CatalogFixture fixture;
        // The edit right on attributes is enough to add a value; no separate create right is
        // granted.
        fixture.signInCashier({"variation_attributes.edit"});
        const qint64 attribute = QueryBuilder::table("variation_attributes").insert({{"name", "Colour"}}).lastInsertId;
        const QVariantMap red = fixture.session->store<ProductStore>().createAttributeValue(attribute, " Red ");
        // The returned map holds the trimmed text, so a caller can show it without reading the row
        // again.
        QCOMPARE(red.value("value").toString(), QString("Red"));
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMasterDataStore)
#include "tst_MasterDataStore.moc"
