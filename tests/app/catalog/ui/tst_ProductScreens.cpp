#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include "app/catalog/ComboScan.h"
#include "app/catalog/ProductLookups.h"
#include "app/catalog/ProductFormRules.h"
#include "app/catalog/ProductStore.h"
#include "app/catalog/ui/CatalogPages.h"
#include "app/catalog/ui/ComboSection.h"
#include "app/catalog/ui/FormCheckList.h"
#include "app/catalog/ui/PackUnitsSection.h"
#include "app/catalog/ui/ProductFormDialog.h"
#include "app/catalog/ui/ProductListTexts.h"
#include "app/catalog/ui/ProductsPage.h"
#include "app/catalog/ui/VariationSection.h"
#include "app/core/AppError.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormField.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QtTest>

namespace {

qint64 insert(const QString &table, const SqlRecord &record)
{
    return QueryBuilder::table(table).insert(record).lastInsertId;
}

// A small shop: units, a 15 % tax, a category, a brand, and products of every kind.
struct Shop
{
    qint64 piece = 0, carton = 0, vat = 0, drinks = 0, water = 0, tea = 0, shirt = 0, meal = 0;

    explicit Shop(PageSession &session)
    {
        session.settings().set("allow_wholesale_price", true);
        session.settings().set("allow_modifier", true);
        session.settings().set("allow_brand", true);
        session.settings().set("allow_variation_attribute", true);
        piece = insert("units", {{"name", "Piece"}, {"short_name", "pc"}});
        carton = insert("units", {{"name", "Carton"}, {"short_name", "ctn"}});
        vat = insert("tax_rates", {{"name", "VAT"}, {"rate", 15}});
        drinks = insert("categories", {{"name", "Drinks"}});
        insert("brands", {{"name", "Acme"}});
        insert("modifiers", {{"name", "Ice"}, {"price", 0}});
        insert("modifiers", {{"name", "Lemon"}, {"price", 1.5}});
        ProductStore &store = session.store<ProductStore>();
        water = store.save({{"name", "Mineral Water 1.5L"}, {"sku", "W-15"}, {"barcode", "6281000001"}, {"cost_price", 1},
                            {"sale_price", 2.5}, {"unit_id", piece}, {"category_id", drinks}, {"allow_stock", 1},
                            {"opening_stock", 40}, {"min_stock_level", 5}, {"tax_rate_id", vat}, {"price_includes_tax", 1},
                            {"units", QVariantList{QVariantMap{{"unit_id", carton}, {"factor", 12}, {"sale_price", 27}, {"barcode", "6281000012"}}}}});
        tea = store.save({{"name", "Green Tea"}, {"sku", "T-1"}, {"cost_price", 3}, {"sale_price", 6}, {"unit_id", piece},
                          {"allow_stock", 1}, {"opening_stock", 0}, {"min_stock_level", 0}});
        const qint64 colour = insert("variation_attributes", {{"name", "Colour"}});
        const qint64 red = insert("variation_attribute_values", {{"attribute_id", colour}, {"value", "Red"}});
        const qint64 blue = insert("variation_attribute_values", {{"attribute_id", colour}, {"value", "Blue"}});
        shirt = store.save({{"product_type", "variation"}, {"name", "T-Shirt"}, {"allow_stock", 1},
                            {"variants", QVariantList{
                                             QVariantMap{{"label", "Red"}, {"sku", "TS-R"}, {"sale_price", 40}, {"opening_stock", 3},
                                                         {"combos", QVariantList{QVariantMap{{"attribute_id", colour}, {"attribute_value_id", red}}}}},
                                             QVariantMap{{"label", "Blue"}, {"sku", "TS-B"}, {"sale_price", 45},
                                                         {"combos", QVariantList{QVariantMap{{"attribute_id", colour}, {"attribute_value_id", blue}}}}}}}});
        meal = store.save({{"product_type", "combo"}, {"name", "Breakfast Box"}, {"barcode", "COMBO-1"}, {"sale_price", 8},
                           {"allow_stock", 1},
                           {"components", QVariantList{QVariantMap{{"component_product_id", water}, {"quantity", 1}},
                                                       QVariantMap{{"component_product_id", tea}, {"quantity", 2}}}}});
        const qint64 offer = insert("offers", {{"name", "Ten off"}, {"offer_type", "percentage_discount"}, {"value", 10}});
        insert("product_offers", {{"offer_id", offer}, {"product_id", water}});
    }
};

} // namespace

class ProductScreensTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void pageFormAndDetailsLookRight_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::newRow("ar light") << "ar" << "light";
        QTest::newRow("ar dark") << "ar" << "dark";
        QTest::newRow("en light") << "en" << "light";
        QTest::newRow("en dark") << "en" << "dark";
    }

    void pageFormAndDetailsLookRight()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        ScreenFixture fixture(locale, mode);
        registerCatalogPages();
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        RouterView &view = fixture.show(QSize(1440, 860));
        QVERIFY(fixture.session->router().push("products.index"));
        QTRY_VERIFY(fixture.page<ProductsPage>() != nullptr);
        ProductsPage *page = fixture.page<ProductsPage>();
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(4)); // variants never listed
        const QString suffix = locale + "-" + mode;
        QVERIFY(Screenshots::save(Screenshots::grab(&view), "catalog-products-" + suffix));

        for (const SqlRow &row : page->store()->data()) {
            const QString kind = row.text("product_type");
            const bool units = row.toInt("units_count") > 0;
            ProductFormDialog *form = page->openProductForm(row);
            form->resize(1040, 1500);
            form->findChild<QScrollArea *>()->setMinimumHeight(1300);
            QApplication::processEvents();
            const QString name = kind == "single" ? (units ? "single-units" : "single") : kind;
            QVERIFY(Screenshots::save(Screenshots::grab(form), "catalog-product-form-" + name + "-" + suffix));
            form->close();
            if (kind != "single" || units) {
                DialogShow *details = page->openDetails(row);
                QApplication::processEvents();
                QVERIFY(Screenshots::save(Screenshots::grab(details), "catalog-product-details-" + name + "-" + suffix));
                details->close();
            }
        }
    }

    void pricesTypedWithoutTaxAreStoredWithIt()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        auto *form = new ProductFormDialog(*fixture.session, {});
        form->field("product_type")->setValue("single");
        form->field("name")->setValue("Juice");
        form->field("tax_rate_id")->setValue(shop.vat);
        form->field("price_includes_tax")->setValue(0);
        form->field("sale_price")->setValue(100);
        form->field("opening_stock")->setValue(0);
        QSignalSpy saved(form, &ProductFormDialog::saved);
        form->submit();
        QCOMPARE(saved.count(), 1);
        const qint64 id = saved.first().first().toLongLong();
        const SqlRow row = fixture.session->store<ProductStore>().findWithJoins(id).value();
        QCOMPARE(row.toDouble("sale_price"), 115.0);
        QCOMPARE(row.toInt("price_includes_tax"), qint64(0));
        delete form;

        ProductFormDialog reopened(*fixture.session, {row, {}, {}});
        QCOMPARE(reopened.field("sale_price")->value().toDouble(), 100.0);
        QCOMPARE(ProductFormRules::storedPrice(100, false, 15, 2), 115.0);
        QCOMPARE(ProductFormRules::shownPrice(115, false, 15, 2), 100.0);
    }

    void packPricesFollowUntilTypedByHand()
    {
        QList<PackUnitRow> rows(2);
        rows[0].unitId = 1;
        rows[0].factor = "24";
        rows[1].unitId = 2;
        rows[1].factor = "6";
        rows[1].salePrice = "55";
        rows[1].saleEdited = true;
        ProductFormRules::followProductPrices(rows, "", "10", "", 2);
        QCOMPARE(rows.at(0).salePrice, QString("240"));
        ProductFormRules::followProductPrices(rows, "", "12", "", 2);
        QCOMPARE(rows.at(0).salePrice, QString("288"));
        QCOMPARE(rows.at(1).salePrice, QString("55"));
    }

    void packCodesMustDifferWithoutCase_data()
    {
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("problem");
        QTest::newRow("product sku in another case") << "abc-1" << "" << "6" << "Pack unit SKU/barcode must be unique.";
        QTest::newRow("product barcode") << "" << "111" << "6" << "Pack unit SKU/barcode must be unique.";
        QTest::newRow("pack size 0") << "" << "" << "0" << "Each pack unit needs a unit and a pack size greater than zero.";
        QTest::newRow("fine") << "ABC-6" << "222" << "6" << "";
    }

    void packCodesMustDifferWithoutCase()
    {
        QFETCH(QString, sku);
        QFETCH(QString, barcode);
        QFETCH(QString, factor);
        QFETCH(QString, problem);
        PackUnitRow row;
        row.unitId = 3;
        row.factor = factor;
        row.sku = sku;
        row.barcode = barcode;
        PackUnitRow unitless;  // rows without a unit are ignored
        unitless.sku = "ABC-1";
        QCOMPARE(ProductFormRules::packUnitProblem({unitless, row}, "ABC-1", "111"), problem);
    }

    void formRulesOnScreen()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        fixture.session->settings().set("allow_branches", true);
        insert("branches", {{"name", "North"}});

        // A barcode that a pack unit carries is flagged before anything is typed.
        ProductFormDialog known(*fixture.session, {std::nullopt, "  New drink ", "6281000012"});
        QCOMPARE(known.field("name")->value().toString(), QString("New drink"));
        QTRY_VERIFY_WITH_TIMEOUT(known.field("barcode")->isInvalid(), 2000);
        QCOMPARE(known.field("barcode")->errorMessage(), QString("Barcode must be unique."));
        // With branches in use a new product starts in the active branch only.
        QCOMPARE(known.field("branch_ids")->value().toList(), QVariantList{fixture.session->branches().currentBranchId()});

        // The untouched pack price follows the sale price on screen too.
        ProductFormDialog fresh(*fixture.session, {});
        fresh.field("product_type")->setValue("single");
        fresh.packUnits()->addRow({QVariant(), shop.carton, "24", {}, {}, {}, {}, {}, false, false, false});
        fresh.field("sale_price")->setValue(10);
        QCOMPARE(fresh.packUnits()->rows().first().salePrice, QString("240"));
        fresh.field("sale_price")->setValue(12);
        QCOMPARE(fresh.packUnits()->rows().first().salePrice, QString("288"));

        // Variation and combo rules.
        fresh.field("name")->setValue("Box");
        fresh.field("product_type")->setValue("variation");
        QVERIFY(!fresh.validate());
        fresh.field("product_type")->setValue("combo");
        QVERIFY(!fresh.validate());
        QVERIFY(fresh.combo()->addByCode("w-15").found);
        QVERIFY(fresh.combo()->addByCode("W-15").found);
        QCOMPARE(fresh.combo()->rows().size(), 1);
        QCOMPARE(fresh.combo()->rows().first().quantity, 2.0);
        fresh.field("sale_price")->setValue(9);
        QVERIFY(fresh.validate());
        QCOMPARE(fresh.payload().value("cost_price").toDouble(), 2.0); // estimated from the components
    }

    void comboScanRefusesWhatCannotBeAComponent()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        const SqlRows candidates = ProductStore::loadComponentProducts(shop.meal);
        QList<ComboComponentRow> rows{{QVariant(), 1}};
        auto lookup = [](const QString &code) { return ProductLookups::findProductByCode(code); };
        ComboScan::Result result = ComboScan::add("COMBO-1", candidates, rows, lookup);
        QVERIFY(!result.found);
        QVERIFY(result.message.endsWith("This product cannot be used as a component"));
        result = ComboScan::add("nothing-here", candidates, rows, lookup);
        QCOMPARE(result.message, QString("No product matches \"nothing-here\""));
        result = ComboScan::add("t-1", candidates, rows, lookup);
        QCOMPARE(result.message, QString("Green Tea × 1"));
        QCOMPARE(rows.first().productId.toLongLong(), shop.tea); // the empty row took it
        QVERIFY(!ComboScan::add("  ", candidates, rows, lookup).found);
    }

    void listCellsAndDeleteText()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        ProductStore &store = fixture.session->store<ProductStore>();
        store.paginate();
        QHash<qint64, SqlRow> byId;
        for (const SqlRow &row : store.data())
            byId.insert(row.toInt("id"), row);
        QVERIFY(ProductListTexts::stockLow(byId.value(shop.tea)));     // 0 at a minimum of 0
        QVERIFY(!ProductListTexts::stockLow(byId.value(shop.water)));  // 40 at a minimum of 5
        const ProductListTexts::Price water = ProductListTexts::price(byId.value(shop.water));
        QVERIFY(!water.struck.isEmpty());
        QVERIFY(water.shown.startsWith("2.25"));
        QVERIFY(ProductListTexts::price(byId.value(shop.shirt)).shown.contains(" - "));
        QCOMPARE(ProductListTexts::kindCell(byId.value(shop.shirt)), QString("Variations (2)"));

        const AppError inUse("PRODUCT_IN_USE", "PRODUCT_IN_USE",
                             QJsonObject{{"reasons", QJsonArray{"sales", "stock", "combos"}}});
        QCOMPARE(ProductsPage::deleteFailureText(inUse),
                 QString("This product cannot be deleted because it is linked to Sales, Stock, Combos."));
    }
};

QTEST_MAIN(ProductScreensTest)
#include "tst_ProductScreens.moc"
