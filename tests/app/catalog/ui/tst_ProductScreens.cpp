/*
 * Tests the product list, the product form with its pack unit, variation and combo sections, and
 * the rules behind them. Most tests sign in as an admin and build a Shop, which seeds lookup rows
 * by direct inserts and products through ProductStore. They then open the list, build a
 * ProductFormDialog from a stored row or from nothing, or call the rule functions without a
 * screen. Expected numbers come from the Shop's prices, costs and stock, so changing a seeded
 * value changes results in several tests. Where rights matter, signInWith() swaps the user after
 * seeding and before the screen is built.
 */
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include "app/catalog/ComboScan.h"
#include "app/catalog/ProductLookups.h"
#include "app/catalog/ProductFormRules.h"
#include "app/catalog/ProductStore.h"
#include "app/catalog/StockEntryRule.h"
#include "app/catalog/ui/CatalogRoutes.h"
#include "app/catalog/ui/ComboSection.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/catalog/ui/FormCheckList.h"
#include "app/catalog/ui/PackUnitsSection.h"
#include "app/catalog/ui/ProductFormDialog.h"
#include "app/catalog/ui/ProductNameDelegate.h"
#include "app/catalog/ui/ProductListTexts.h"
#include "app/catalog/ui/ProductsPage.h"
#include "app/catalog/ui/VariationSection.h"
#include "app/core/AppError.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormField.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QtTest>

namespace {

// Writes straight to the table, past the stores and their checks, and returns the new id so that
// later rows can refer to it.
qint64 insert(const QString &table, const SqlRecord &record)
{
    return QueryBuilder::table(table).insert(record).lastInsertId;
}

// A small picture as the product form stores one (a JPEG data URL).
QString sampleImage()
{
    // RGB32 has no transparency, which suits JPEG, a format that cannot store any.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(0x0e, 0xa5, 0xe9));
    QPainter painter(&image);
    painter.setBrush(QColor(0xfa, 0xfa, 0xfa));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(40, 16, 40, 48));
    // Drawing has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    // The buffer writes into bytes, which must outlive it, and has to be open for writing before
    // save() can use it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Signs the session in as a new user whose role has these rights (the shop is set up).
void signInWith(ScreenFixture &fixture, const QString &username, const QStringList &permissions)
{
    // Ends the current user's session first, so anything that needs the admin's rights must be
    // seeded before this call.
    fixture.session->auth().logout();
    const qint64 role = QueryBuilder::table("roles").insert({{"name", username}}).lastInsertId;
    for (const QString &permission : permissions) {
        // The permission is looked up by name and inserted only when absent, so a second call
        // naming the same one, as the clerk and the lead both do with products.create, reuses its
        // row.
        const SqlRows known = QueryBuilder::table("permissions").where("name", permission).get();
        const qint64 id = known.isEmpty() ? QueryBuilder::table("permissions").insert({{"name", permission}}).lastInsertId
                                          : known.first().toInt("id");
        QueryBuilder::table("role_has_permissions").insert({{"role_id", role}, {"permission_id", id}});
    }
    // Role, permissions and user are all written before login(), so the session starts with its
    // rights complete. The username doubles as the role's name.
    ScreenFixture::addUser(username, "secret1", false, role);
    fixture.session->auth().login(username, "secret1");
}

// Turns a row's menu into one comparable list: each action gives its object name, with ":off"
// added when disabled. A single compare such as {"show", "edit", "stock:off"} then checks
// presence, order and state together.
QStringList menuEntries(DataTable *table, int row)
{
    QStringList ids;
    QMenu *menu = table->actionMenu(row);
    for (QAction *action : menu->actions())
        ids << action->objectName() + (action->isEnabled() ? "" : ":off");
    // The menu from actionMenu() is deleted here, after its actions have been read, because
    // actions it owns go with it.
    delete menu;
    return ids;
}

// A small shop: units, a 15 % tax, a category, a brand, and products of every kind.
struct Shop
{
    // Ids that the tests refer to, each 0 until the constructor fills it. Rows that are not looked
    // up by id, such as the brand and the modifiers, are not kept.
    qint64 piece = 0, carton = 0, vat = 0, drinks = 0, water = 0, tea = 0, shirt = 0, meal = 0;

    // Each test signs in before building a Shop. The order matters inside too: units, tax and
    // category come before the products that point to them, and the combo comes after its
    // components.
    explicit Shop(PageSession &session)
    {
        // Branches, barcodes and SKUs have settings of their own that are left alone here; the
        // tests that depend on them set them after the Shop is built.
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
        // The single product with a pack unit. Its carton of 12 sells at 27, not at 12 x 2.5 = 30,
        // and has its own barcode, which a form test later uses as a duplicate. Stock of 40 is
        // well above the minimum of 5.
        water = store.save(ProductForm::fromValues(
            {{"name", "Mineral Water 1.5L"},
             {"image", sampleImage()},
             {"sku", "W-15"},
             {"barcode", "6281000001"},
             {"cost_price", 1},
             {"sale_price", 2.5},
             {"unit_id", piece},
             {"category_id", drinks},
             {"allow_stock", 1},
             {"opening_stock", 40},
             {"min_stock_level", 5},
             {"tax_rate_id", vat},
             {"price_includes_tax", 1},
             {"units", QVariantList{QVariantMap{
                           {"unit_id", carton}, {"factor", 12}, {"sale_price", 27}, {"barcode", "6281000012"}}}}}));
        // The plain single product: no pack units, no tax and no barcode, so scans find it by its
        // SKU. Stock 0 at a minimum of 0 is the edge case of the low-stock check.
        tea = store.save(ProductForm::fromValues({{"name", "Green Tea"},
                                                  {"sku", "T-1"},
                                                  {"cost_price", 3},
                                                  {"sale_price", 6},
                                                  {"unit_id", piece},
                                                  {"allow_stock", 1},
                                                  {"opening_stock", 0},
                                                  {"min_stock_level", 0}}));
        // The attribute and its values must exist first, since each variant names them by id in
        // its combos.
        const qint64 colour = insert("variation_attributes", {{"name", "Colour"}});
        const qint64 red = insert("variation_attribute_values", {{"attribute_id", colour}, {"value", "Red"}});
        const qint64 blue = insert("variation_attribute_values", {{"attribute_id", colour}, {"value", "Blue"}});
        // Two variants at 40 and 45 give the list a price range to show.
        shirt = store.save(ProductForm::fromValues(
            {{"product_type", "variation"},
             {"name", "T-Shirt"},
             {"allow_stock", 1},
             {"variants",
              QVariantList{QVariantMap{{"label", "Red"},
                                       {"sku", "TS-R"},
                                       {"sale_price", 40},
                                       {"opening_stock", 3},
                                       {"combos", QVariantList{QVariantMap{{"attribute_id", colour},
                                                                           {"attribute_value_id", red}}}}},
                           QVariantMap{{"label", "Blue"},
                                       {"sku", "TS-B"},
                                       {"sale_price", 45},
                                       {"combos", QVariantList{QVariantMap{{"attribute_id", colour},
                                                                           {"attribute_value_id", blue}}}}}}}}));
        // Saved last because its components need the ids of water and tea. No cost is given: the
        // form works it out from the components, 1 x 1 + 2 x 3 = 7.
        meal = store.save(ProductForm::fromValues(
            {{"product_type", "combo"},
             {"name", "Breakfast Box"},
             {"barcode", "COMBO-1"},
             {"sale_price", 8},
             {"allow_stock", 1},
             {"components", QVariantList{QVariantMap{{"component_product_id", water}, {"quantity", 1}},
                                         QVariantMap{{"component_product_id", tea}, {"quantity", 2}}}}}));
        // Ten per cent off the water turns its 2.5 into the 2.25 that the list test expects.
        const qint64 offer = insert("offers", {{"name", "Ten off"}, {"offer_type", "percentage_discount"}, {"value", 10}});
        insert("product_offers", {{"offer_id", offer}, {"product_id", water}});
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot named with _data runs before its namesake and
// supplies the rows that QFETCH reads, so the two names and the column names must match. Each test
// that needs a session builds its own fixture.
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
        // Water, tea, shirt and meal; counting the shirt's Red and Blue as well would give 6.
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(4)); // variants never listed
        const QString suffix = locale + "-" + mode;
        QVERIFY(Screenshots::save(Screenshots::grab(&view), "catalog-products-" + suffix));

        for (const SqlRow &row : page->store()->data()) {
            const QString kind = row.text("product_type");
            const bool units = row.toInt("units_count") > 0;
            ProductFormDialog *form = page->openProductForm(row);
            // Makes the dialog and its scroll area tall enough for the grab to take in fields that
            // would otherwise be scrolled out of sight.
            form->resize(1040, 1500);
            form->findChild<QScrollArea *>()->setMinimumHeight(1300);
            QApplication::processEvents();
            // Gives each product its own file name: water is "single-units", tea "single", shirt
            // "variation" and meal "combo". Without the units part, water and tea would write the
            // same picture.
            const QString name = kind == "single" ? (units ? "single-units" : "single") : kind;
            QVERIFY(Screenshots::save(Screenshots::grab(form), "catalog-product-form-" + name + "-" + suffix));
            // The water and the shirt are grabbed a second time at a narrow width, where their
            // rows turn into cards.
            if (units || kind == "variation") {
                form->resize(420, 1500);
                // The cards are built on the resize; let their layouts settle before the grab.
                for (int i = 0; i < 3; ++i)
                    QApplication::processEvents();
                QVERIFY(form->isNarrow());
                // The section itself: the cards sit below the fields.
                QWidget *cards = form->section(kind == "variation" ? "variation" : "units");
                QVERIFY(Screenshots::save(Screenshots::grab(cards), "catalog-product-form-" + name + "-cards-" + suffix));
            }
            form->close();
            // Skips the details of the tea alone, the one single product without pack units.
            if (kind != "single" || units) {
                DialogShow *details = page->openDetails(row);
                QApplication::processEvents();
                QVERIFY(Screenshots::save(Screenshots::grab(details), "catalog-product-details-" + name + "-" + suffix));
                details->close();
            }
        }
    }

    // Follows one price through a save and a reopening: 100 typed without 15 % tax is stored as
    // 115 with price_includes_tax 0, and shown as 100 again. The flag has to be stored with the
    // price, as it is what tells the form to take the tax back out.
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
        // The spy must be connected before submit(). The count is read right after it without
        // waiting, so the save has to finish, and saved() has to be emitted, inside the call. The
        // signal's first argument is the product's id.
        QSignalSpy saved(form, &ProductFormDialog::saved);
        form->submit();
        QCOMPARE(saved.count(), 1);
        const qint64 id = saved.first().first().toLongLong();
        const SqlRow row = fixture.session->store<ProductStore>().findWithJoins(id).value();
        QCOMPARE(row.toDouble("sale_price"), 115.0);
        QCOMPARE(row.toInt("price_includes_tax"), qint64(0));
        delete form;

        // The braces hold the row to edit, a starting name and a starting barcode. A form for a
        // new product leaves the row empty.
        ProductFormDialog reopened(*fixture.session, {row, {}, {}});
        QCOMPARE(reopened.field("sale_price")->value().toDouble(), 100.0);
        // The same conversion without a screen: 100 x 1.15 = 115 on the way in, 115 / 1.15 = 100
        // on the way out.
        QCOMPARE(ProductFormRules::storedPrice(100, false, 15, 2), 115.0);
        QCOMPARE(ProductFormRules::shownPrice(115, false, 15, 2), 100.0);
    }

    // A pack's sale price is its factor times the product's price until saleEdited is set. The
    // first row goes from 24 x 10 = 240 to 24 x 12 = 288, worked out afresh on each call. The
    // second would become 6 x 12 = 72 if its flag were ignored, but keeps the typed 55.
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
        // The product in this test has SKU "ABC-1" and barcode "111", so "abc-1" clashes once case
        // is ignored. An empty problem text means the rows are accepted, and codes left empty do
        // not clash with each other.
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
        // This SKU equals the product's own, so the row would be reported if it were checked; the
        // "fine" case passes because it is skipped.
        unitless.sku = "ABC-1";
        QCOMPARE(ProductFormRules::packUnitProblem({unitless, row}, "ABC-1", "111"), problem);
    }

    void formRulesOnScreen()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        // Set before the dialog is built, so that the form starts with branches in use. North is a
        // second branch beside the active one, so a field that preselected all branches would fail
        // the check below.
        fixture.session->settings().set("allow_branches", true);
        insert("branches", {{"name", "North"}});

        // A barcode that a pack unit carries is flagged before anything is typed.
        ProductFormDialog known(*fixture.session, {std::nullopt, "  New drink ", "6281000012"});
        // The starting name is trimmed on its way into the field.
        QCOMPARE(known.field("name")->value().toString(), QString("New drink"));
        QTRY_VERIFY_WITH_TIMEOUT(known.field("barcode")->isInvalid(), 2000);
        QCOMPARE(known.field("barcode")->errorMessage(), QString("Barcode must be unique."));
        // With branches in use a new product starts in the active branch only.
        QCOMPARE(known.field("branch_ids")->value().toList(), QVariantList{fixture.session->branches().currentBranchId()});

        // The untouched pack price follows the sale price on screen too.
        ProductFormDialog fresh(*fixture.session, {});
        fresh.field("product_type")->setValue("single");
        // PackUnitRow is filled by position: unit second, factor third, sale price fifth, barcode
        // seventh, SKU eighth, then three flags of which the middle one is saleEdited. With the
        // flags false the price is free to follow the product's, giving 24 x 10 = 240 and then 24
        // x 12 = 288.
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
        // Both spellings find the water, as codes match without regard to case. The second scan
        // raises the quantity of the existing row to 2 and adds no other.
        QVERIFY(fresh.combo()->addByCode("w-15").found);
        QVERIFY(fresh.combo()->addByCode("W-15").found);
        QCOMPARE(fresh.combo()->rows().size(), 1);
        QCOMPARE(fresh.combo()->rows().first().quantity, 2.0);
        fresh.field("sale_price")->setValue(9);
        QVERIFY(fresh.validate());
        // Two waters at a cost of 1 each.
        QCOMPARE(fresh.payload().costPrice.toDouble(), 2.0); // estimated from the components
    }

    // A combo's components are chosen among the other products, read when its section
    // shows: its rows and estimated cost are those of its components, and a product turned
    // into a combo prices the components it is given.
    void comboComponentsAndCost()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        ProductStore &store = fixture.session->store<ProductStore>();
        ProductFormDialog meal(*fixture.session, {store.findWithJoins(shop.meal).value(), {}, {}});
        const QList<ComboComponentRow> rows = meal.combo()->rows();
        // Rows come back in the order the components were saved: water first, then tea.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).productId.toLongLong(), shop.water);
        QCOMPARE(rows.at(1).quantity, 2.0);
        QCOMPARE(meal.payload().costPrice.toDouble(), 7.0); // 1 x 1 + 2 x 3
        // The tea is already a component, so its quantity goes from 2 to 3 and the cost to 1 x 1 +
        // 3 x 3 = 10.
        QVERIFY(meal.combo()->addByCode("T-1").found);
        QCOMPARE(meal.payload().costPrice.toDouble(), 10.0);

        ProductFormDialog water(*fixture.session, {store.findWithJoins(shop.water).value(), {}, {}});
        water.field("product_type")->setValue("combo");
        QVERIFY(!water.combo()->addByCode("W-15").found); // not itself
        QVERIFY(water.combo()->addByCode("T-1").found);
        // One tea at a cost of 3. The water's own stored cost of 1 no longer counts once the
        // product is a combo.
        QCOMPARE(water.payload().costPrice.toDouble(), 3.0);
    }

    // A component's quantity takes only a count: a minus, letters or an exponent typed into
    // it are refused, so the component is kept with what the field shows.
    void comboQuantityTakesOnlyACount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Refusal works key by key, not on the whole text. From "-2.5x" the minus and the x are
        // dropped and 2.5 stays; from "1e5" only the e goes, leaving 15, not 100000. With "abc" no
        // key is accepted, so the old 2 is never replaced.
        QTest::newRow("minus and letter") << "-2.5x" << "2.5";
        QTest::newRow("letters only") << "abc" << "2";
        QTest::newRow("exponent") << "1e5" << "15";
    }

    void comboQuantityTakesOnlyACount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        ProductStore &store = fixture.session->store<ProductStore>();
        ProductFormDialog meal(*fixture.session, {store.findWithJoins(shop.meal).value(), {}, {}});
        QList<QLineEdit *> quantities;
        // The quantity fields are recognised by their English placeholder, so this search relies
        // on the fixture running in "en".
        for (QLineEdit *edit : meal.combo()->findChildren<QLineEdit *>())
            if (edit->placeholderText() == "Quantity")
                quantities.append(edit);
        QCOMPARE(quantities.size(), 2);
        // Tea is the second component, and the check for two fields above makes index 1 valid.
        QLineEdit *tea = quantities.at(1);
        QCOMPARE(tea->text(), QString("2"));
        tea->setFocus();
        // Selects the old 2 so that the first accepted key replaces it; otherwise the typed
        // figures would be added to it.
        tea->selectAll();
        QTest::keyClicks(tea, typed);
        QCOMPARE(tea->text(), shown);
        // Read without Enter or a change of focus, so the section has to take up the quantity as
        // it is typed.
        const QList<ComboComponentRow> rows = meal.combo()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).quantity, shown.toDouble());
    }

    void comboScanRefusesWhatCannotBeAComponent()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        // The candidates for the meal's own form. The meal itself is not among them, so COMBO-1 is
        // a known code that cannot be used here.
        const SqlRows candidates = ProductStore::loadComponentProducts(shop.meal);
        // Starts as an empty combo does, with one row that has no product and a quantity of 1. The
        // two refusals below must leave it empty, because the tea is then expected to fill it.
        QList<ComboComponentRow> rows{{QVariant(), 1}};
        // Searches beyond the candidates, which lets the message tell a product that exists but
        // may not be a component from a code that matches nothing.
        auto lookup = [](const QString &code) { return ProductLookups::findProductByCode(code); };
        ComboScan::Result result = ComboScan::add("COMBO-1", candidates, rows, lookup);
        QVERIFY(!result.found);
        QVERIFY(result.message.endsWith("This product cannot be used as a component"));
        result = ComboScan::add("nothing-here", candidates, rows, lookup);
        QCOMPARE(result.message, QString("No product matches \"nothing-here\""));
        // Lower case still matches the SKU "T-1", and the scan is counted as 1 in the row it
        // fills.
        result = ComboScan::add("t-1", candidates, rows, lookup);
        QCOMPARE(result.message, QString("Green Tea × 1"));
        QCOMPARE(rows.first().productId.toLongLong(), shop.tea); // the empty row took it
        // A code made of spaces alone is not a match either.
        QVERIFY(!ComboScan::add("  ", candidates, rows, lookup).found);
    }

    // The form's scan looks codes up the way the shop uses them: with barcodes switched off a
    // barcode finds nothing.
    void comboScanFollowsTheCodeSettings_data()
    {
        QTest::addColumn<bool>("barcode");
        QTest::addColumn<bool>("sku");
        QTest::addColumn<QString>("message");
        // COMBO-1 is the meal's barcode, and the meal has no SKU. With barcodes on it is found and
        // refused by name; with SKUs alone in use nothing matches.
        QTest::newRow("barcodes on") << true << false << "Breakfast Box — This product cannot be used as a component";
        QTest::newRow("barcodes off") << false << true << "No product matches \"COMBO-1\"";
    }

    void comboScanFollowsTheCodeSettings()
    {
        QFETCH(bool, barcode);
        QFETCH(bool, sku);
        QFETCH(QString, message);
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        // Changed after the Shop is seeded and before the form is built, so the same stored
        // products are scanned under different settings.
        fixture.session->settings().set("allow_barcode", barcode);
        fixture.session->settings().set("allow_sku", sku);
        ProductFormDialog form(*fixture.session, {});
        form.field("product_type")->setValue("combo");
        QCOMPARE(form.combo()->addByCode("COMBO-1").message, message);
        // The form is never shown, so isVisible() would be false for any child. isVisibleTo() asks
        // whether the button would show once the form did, and it must under both settings.
        QVERIFY(form.combo()->cameraButton()->isVisibleTo(&form));
    }

    void manageStockEntryFollowsTheProduct_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("allowStock");
        QTest::addColumn<bool>("mayRecord");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("usable");
        QTest::newRow("single, kept") << "single" << 1 << true << true << true;
        QTest::newRow("single, kept, no right") << "single" << 1 << false << true << false;
        QTest::newRow("single, not kept") << "single" << 0 << true << false << false;
        QTest::newRow("variation, kept") << "variation" << 1 << true << true << false;
        QTest::newRow("combo, kept") << "combo" << 1 << true << true << false;
        QTest::newRow("combo, not kept") << "combo" << 0 << true << false << false;
    }

    // shown() looks at the row alone: the entry is there when stock is kept. usable() also needs
    // the right to record and a single product, so variations and combos keep a disabled entry
    // even for a user who has the right.
    void manageStockEntryFollowsTheProduct()
    {
        QFETCH(QString, kind);
        QFETCH(int, allowStock);
        QFETCH(bool, mayRecord);
        QFETCH(bool, shown);
        QFETCH(bool, usable);
        // A row built by hand, without a database; the values must follow the order of the shape's
        // columns.
        const SqlRow row(std::make_shared<SqlRowShape>(QStringList{"product_type", "allow_stock"}),
                         {kind, qint64(allowStock)});
        QCOMPARE(StockEntryRule::shown(row), shown);
        QCOMPARE(StockEntryRule::usable(row, mayRecord), usable);
    }

    void rowMenuHidesManageStockWhereNoStockIsKept()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        // Saved while the admin is still signed in, since the clerk below holds just the rights to
        // view and edit.
        const qint64 service = fixture.session->store<ProductStore>().save(
            ProductForm::fromValues({{"name", "Gift wrapping"}, {"sale_price", 3}, {"allow_stock", 0}}));
        signInWith(fixture, "clerk", {"products.view", "products.edit"});
        ProductsPage page(*fixture.session);
        // The page is neither shown nor reached by a route, so the table is mounted by hand; its
        // rows are read straight afterwards without waiting.
        page.table()->mount();
        // Finds rows by product id, so the checks do not depend on how the list is sorted.
        QHash<qint64, int> rowOf;
        for (int row = 0; row < page.table()->model()->rowCount(); ++row)
            rowOf.insert(page.table()->model()->row(row).toInt("id"), row);
        // Without stock_movements.create the entry shows, disabled; without stock it is gone.
        QCOMPARE(menuEntries(page.table(), rowOf.value(shop.tea)), (QStringList{"show", "edit", "stock:off", "delete:off"}));
        QCOMPARE(menuEntries(page.table(), rowOf.value(service)), (QStringList{"show", "edit", "delete:off"}));
        QCOMPARE(menuEntries(page.table(), rowOf.value(shop.shirt)), (QStringList{"show", "edit", "stock:off", "delete:off"}));
    }

    void theListShowsAThumbnailOfTheImage()
    {
        // Covering a 36 x 36 square scales the height from 80 to 36, a factor of 0.45. The width
        // becomes 54, of which 18 must be cut away.
        const QPixmap thumb = ProductNameDelegate::thumbnail(sampleImage(), ProductNameDelegate::ThumbSize);
        QCOMPARE(thumb.size(), QSize(36, 36)); // a 120 x 80 picture covers the square
        // Input that gives no picture yields a null pixmap: an empty text, a data URL whose
        // content does not load as an image, and a web address.
        QVERIFY(ProductNameDelegate::thumbnail(QString(), 36).isNull());
        QVERIFY(ProductNameDelegate::thumbnail("data:image/jpeg;base64,bm90IGFuIGltYWdl", 36).isNull());
        QVERIFY(ProductNameDelegate::thumbnail("https://example.com/a.jpg", 36).isNull());
    }

    void inlineCreateOfAttributesNeedsTheRight()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        // The clerk may create and edit products but not attributes. The form sits in a block of
        // its own so that it is gone before the next user signs in.
        signInWith(fixture, "clerk", {"products.create", "products.edit"});
        {
            ProductFormDialog form(*fixture.session, {});
            FormCheckList *attributes = form.variations()->attributeList();
            attributes->filterEdit()->setText("Material");
            QVERIFY(attributes->showsNoResults());
            // isHidden() is true only for a widget that is itself hidden, so it gives a real
            // answer although this form is never shown.
            QVERIFY(attributes->createButton()->isHidden()); // no variation_attributes.create
            // The store refuses too, whatever a screen offers; the refusal shows under the section.
            QVERIFY(!form.variations()->chooseOrCreateAttribute("Material"));
            QVERIFY(!form.variations()->findChild<QLabel *>("variationError")->text().isEmpty());
            QCOMPARE(QueryBuilder::table("variation_attributes").where("name", "Material").count(), qint64(0));
            QVERIFY(attributes->value().toList().isEmpty());
        }
        signInWith(fixture, "lead", {"products.create", "variation_attributes.create"});
        // Inserted before the form is built and switched off, so the name is taken in the table
        // without being on offer in the list.
        insert("variation_attributes", {{"name", "Fabric"}, {"is_active", 0}});
        ProductFormDialog form(*fixture.session, {});
        form.field("product_type")->setValue("variation");
        VariationSection *section = form.variations();
        FormCheckList *attributes = section->attributeList();
        // The spaces must be dropped before saving: the row is looked up below as "Material"
        // exactly.
        attributes->filterEdit()->setText("  Material ");
        QVERIFY(attributes->showsNoResults());
        QVERIFY(!attributes->createButton()->isHidden());
        form.resize(1040, 900);
        form.show();
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(section), "catalog-variation-inline-create-en"));
        QTest::mouseClick(attributes->createButton(), Qt::LeftButton);
        const SqlRows material = QueryBuilder::table("variation_attributes").where("name", "Material").get();
        QCOMPARE(material.size(), 1);
        // The new attribute is checked as soon as it is created, and the filter is cleared so that
        // the whole list shows again.
        QCOMPARE(attributes->value().toList(), QVariantList{material.first().value("id")});
        QVERIFY(attributes->filterEdit()->text().isEmpty());
        // An existing name in another case is chosen, not created again.
        QVERIFY(section->chooseOrCreateAttribute("colour"));
        QCOMPARE(QueryBuilder::table("variation_attributes").count(), qint64(3)); // Colour, Fabric, Material
        QCOMPARE(attributes->value().toList().size(), 2);
        // Options stay sorted by name: Colour, Material.
        QCOMPARE(attributes->list()->item(0)->text(), QString("Colour"));
        QCOMPARE(attributes->list()->item(1)->text(), QString("Material"));
        // A switched-off attribute still holds its name: a clear refusal, the selection kept.
        QVERIFY(!section->chooseOrCreateAttribute("fabric"));
        QCOMPARE(section->findChild<QLabel *>("variationError")->text(), QString("Name must be unique."));
        QCOMPARE(attributes->value().toList().size(), 2);

        // Values: typed into the attribute's own list, Enter creates and checks.
        FormCheckList *values = section->valueList(material.first().toInt("id"));
        QVERIFY(values);
        values->filterEdit()->setText("Cotton");
        QVERIFY(values->showsNoResults());
        QTest::keyClick(values->filterEdit(), Qt::Key_Return);
        QCOMPARE(QueryBuilder::table("variation_attribute_values").where("value", "Cotton").count(), qint64(1));
        QCOMPARE(values->value().toList().size(), 1);
        // False only if the dialog has closed with a non-zero result, which is what an accepted
        // dialog leaves behind.
        QVERIFY(form.isVisible() || !form.result()); // Enter never reached the dialog's Save
        // Colour is checked too, but none of its values is. It has to be left out of the
        // combinations, for counting its zero values would leave no variant at all instead of the
        // one labelled Cotton.
        QVERIFY(section->generate({{"sale_price", 5}}));
        QCOMPARE(section->variants().size(), 1);
        QCOMPARE(section->variants().first().value("label").toString(), QString("Cotton"));
    }

    // A variant's prices take only figures: a minus, letters or an exponent typed into them
    // are refused, so no variant is stored with a negative cost or a price read as 0.
    void variantFiguresTakeOnlyFigures_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The first column is the object name of the field to type into. Keys are refused one at a
        // time, so "4x2" becomes 42 and "1e3" becomes 13, not 1000.
        QTest::newRow("cost minus") << "variantCost" << "-5" << "5";
        QTest::newRow("sale letters") << "variantSale" << "4x2" << "42";
        QTest::newRow("wholesale exponent") << "variantWholesale" << "1e3" << "13";
        QTest::newRow("apply cost minus") << "applyCost" << "-7.5" << "7.5";
    }

    void variantFiguresTakeOnlyFigures()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        ProductStore &store = fixture.session->store<ProductStore>();
        ProductFormDialog form(*fixture.session, {store.findWithJoins(shop.shirt).value(), {}, {}});
        // QVERIFY leaves the test at once when no field has that name, so the pointer is not used
        // while null.
        QLineEdit *edit = form.variations()->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        edit->setFocus();
        // The stored figure is selected first, so the accepted keys replace it. They are sent
        // straight to the widget, which is why the form need not be shown.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    void narrowScreensShowCardsAndKeepWhatWasTyped()
    {
        ScreenFixture fixture("ar");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        ProductStore &store = fixture.session->store<ProductStore>();
        ProductFormDialog form(*fixture.session, {store.findWithJoins(shop.water).value(), {}, {}});
        form.resize(1040, 900);
        form.show();
        QApplication::processEvents();
        QVERIFY(!form.isNarrow());
        // The second flag of the three marks the 14 as typed by hand. Following the product's
        // price would give 6 x 2.5 = 15, so the 14 read back below shows that both the price and
        // its flag survived the change to cards.
        form.packUnits()->addRow({QVariant(), shop.carton, "6", {}, "14", {}, "PK-6", "SKU-6", false, true, false});
        // The switch happens within resize() itself: isNarrow() is checked with no events
        // processed in between.
        form.resize(420, 900);
        QVERIFY(form.isNarrow());
        QList<QWidget *> cards;
        for (QWidget *widget : form.packUnits()->findChildren<QWidget *>("card")) {
            // Several kinds of widget may carry the object name "card", so the role property
            // decides which ones count.
            if (widget->property("role") == "packUnitCard")
                cards << widget;
        }
        // The stored carton of 12 and the row just added.
        QCOMPARE(cards.size(), 2);
        // Barcode and SKU of each card carry a camera button.
        QCOMPARE(form.packUnits()->findChildren<QAction *>("scanCode").size(), 4);
        const QList<PackUnitRow> rows = form.packUnits()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.last().salePrice, QString("14"));
        QVERIFY(rows.last().saleEdited);
        QCOMPARE(rows.last().barcode, QString("PK-6"));
        form.resize(1040, 900);
        QVERIFY(!form.isNarrow());
        QCOMPARE(form.packUnits()->rows().last().sku, QString("SKU-6"));
        // findChildren() also returns hidden widgets, so the cards' actions must really be gone,
        // not merely out of sight.
        QCOMPARE(form.packUnits()->findChildren<QAction *>("scanCode").size(), 0);

        ProductFormDialog variation(*fixture.session, {store.findWithJoins(shop.shirt).value(), {}, {}});
        // Narrowed before it is first shown, so this form has to come up with cards straight away.
        variation.resize(420, 900);
        variation.show();
        QApplication::processEvents();
        QVERIFY(variation.isNarrow());
        int variantCards = 0;
        for (QWidget *widget : variation.variations()->findChildren<QWidget *>("card"))
            variantCards += widget->property("role") == "variantCard" ? 1 : 0;
        QCOMPARE(variantCards, 2);
        // Two variants with one button each; unlike on the pack unit cards, the SKU has none.
        QCOMPARE(variation.variations()->findChildren<QAction *>("scanCode").size(), 2); // one per barcode
        QCOMPARE(variation.variations()->variants().first().value("sku").toString(), QString("TS-R"));
    }

    void listCellsAndDeleteText()
    {
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        Shop shop(*fixture.session);
        ProductStore &store = fixture.session->store<ProductStore>();
        // Loads the rows the list would show; data() is read straight after it.
        store.paginate();
        QHash<qint64, SqlRow> byId;
        for (const SqlRow &row : store.data())
            byId.insert(row.toInt("id"), row);
        // Being exactly at the minimum already counts as low.
        QVERIFY(ProductListTexts::stockLow(byId.value(shop.tea)));     // 0 at a minimum of 0
        QVERIFY(!ProductListTexts::stockLow(byId.value(shop.water)));  // 40 at a minimum of 5
        const ProductListTexts::Price water = ProductListTexts::price(byId.value(shop.water));
        QVERIFY(!water.struck.isEmpty());
        // 2.5 less the ten per cent offer; struck holds the price before the offer. Only the start
        // is compared, which leaves room for whatever follows the figure.
        QVERIFY(water.shown.startsWith("2.25"));
        // The shirt has no single price, so its variants at 40 and 45 are shown as a range.
        QVERIFY(ProductListTexts::price(byId.value(shop.shirt)).shown.contains(" - "));
        QCOMPARE(ProductListTexts::kindCell(byId.value(shop.shirt)), QString("Variations (2)"));

        // The error is built by hand, so no product has to be deleted. Each reason code becomes a
        // readable label, and the order given is kept.
        const AppError inUse("PRODUCT_IN_USE", "PRODUCT_IN_USE",
                             QJsonObject{{"reasons", QJsonArray{"sales", "stock", "combos"}}});
        QCOMPARE(ProductsPage::deleteFailureText(inUse),
                 QString("This product cannot be deleted because it is linked to Sales, Stock, Combos."));
    }
};

// Defines a main() as the other test file does, so the two must be built as separate programs.
QTEST_MAIN(ProductScreensTest)
#include "tst_ProductScreens.moc"
