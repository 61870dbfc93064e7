/*
 * Runs the master-data page and dialog as Qt widget tests against a fixture session. The page
 * tests sign in, seed rows through a MasterDataStore bound to one entity descriptor, show the view
 * and then push a route, so the page opens on rows that already exist. What the page loads is
 * awaited with QTRY macros, since it may arrive after the push. The last test leaves the router
 * out and builds dialogs straight on a store, checking the rules and messages of three entities.
 */
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include "app/catalog/MasterDataStore.h"
#include "app/catalog/ui/AttributeValuesField.h"
#include "app/catalog/ui/CatalogRoutes.h"
#include "app/catalog/ui/MasterDataDialog.h"
#include "app/catalog/ui/MasterDataPage.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The seven master-data pages are one page and one dialog driven by descriptors.
class MasterDataScreensTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void everyEntityOpensByItsRoute_data()
    {
        QTest::addColumn<QString>("entity");
        // One data row per descriptor, named by its key, so an entity added to all() is tested
        // without a change here.
        for (const MasterDataEntity &entity : MasterDataEntity::all())
            QTest::newRow(qPrintable(entity.key)) << entity.key;
    }

    void everyEntityOpensByItsRoute()
    {
        QFETCH(QString, entity);
        const MasterDataEntity &descriptor = MasterDataEntity::byKey(entity);
        ScreenFixture fixture("en");
        // Runs again for each data row, so registering the same pages repeatedly has to be
        // harmless.
        registerCatalogPages();
        fixture.signInOnboardedAdmin();
        MasterDataStore seed(*fixture.session, descriptor);
        // The same record goes to each entity whatever columns it has; rate, duration_value and
        // values feed the cell checks at the end. No duration unit is given, so the "2 Months"
        // expected for a warranty rests on a default.
        seed.createOrUpdate({{"name", "First"}, {"rate", 15}, {"price", 2.5}, {"duration_value", 2},
                             {"values", QVariantList{QVariantMap{{"value", "Small"}}, QVariantMap{{"value", "Large"}}}}});
        fixture.show();
        QVERIFY(fixture.session->router().push(descriptor.route));
        QTRY_VERIFY(fixture.page<MasterDataPage>() != nullptr);
        MasterDataPage *page = fixture.page<MasterDataPage>();
        // value_or(-1) keeps a total that is not loaded yet apart from a real count, so the macro
        // goes on polling until the single seeded row is counted.
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(1));
        QCOMPARE(page->table()->model()->columns().size(), descriptor.columns.size());
        QCOMPARE(page->entityStore()->entity().key, entity);
        // Column 1 is the second column. U+200E, the invisible left-to-right mark, is removed
        // first, because a cell that carries it would not equal the plain text below.
        const QString second = page->table()->model()->data(page->table()->model()->index(0, 1)).toString().remove(QChar(0x200E));
        if (entity == "taxRate")
            QCOMPARE(second, QString("15.00%"));
        if (entity == "variationAttribute")
            QCOMPARE(second, QString("Small, Large"));
        if (entity == "warranty")
            QCOMPARE(second, QString("2 Months"));
    }

    void pagesAndDialogsLookRight_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::newRow("ar light") << "ar" << "light";
        QTest::newRow("ar dark") << "ar" << "dark";
        QTest::newRow("en light") << "en" << "light";
        QTest::newRow("en dark") << "en" << "dark";
    }

    void pagesAndDialogsLookRight()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        ScreenFixture fixture(locale, mode);
        registerCatalogPages();
        fixture.signInOnboardedAdmin();
        MasterDataStore units(*fixture.session, MasterDataEntity::byKey("unit"));
        // The three units cover is_fraction 1 and 0 and an inactive one. The total of 3 awaited
        // below means the page lists the inactive unit too.
        units.createOrUpdate({{"name", "Kilogram"}, {"short_name", "kg"}, {"is_fraction", 1}});
        units.createOrUpdate({{"name", "Piece"}, {"short_name", "pc"}, {"is_fraction", 0}});
        units.createOrUpdate({{"name", "Carton"}, {"short_name", "ctn"}, {"is_fraction", 0}, {"is_active", 0}});
        RouterView &view = fixture.show();
        QVERIFY(fixture.session->router().push("units.index"));
        QTRY_VERIFY(fixture.page<MasterDataPage>() != nullptr);
        MasterDataPage *page = fixture.page<MasterDataPage>();
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(3));
        // Keeps the four data rows from overwriting each other's pictures, as in
        // "catalog-units-ar-dark".
        const QString suffix = locale + "-" + mode;
        QVERIFY(Screenshots::save(Screenshots::grab(&view), "catalog-units-" + suffix));

        // first() needs a non-empty list, which the wait for a total of 3 has ensured.
        DialogForm *dialog = page->openForm(page->store()->data().first());
        QVERIFY(dialog);
        QVERIFY(Screenshots::save(Screenshots::grab(dialog), "catalog-unit-dialog-" + suffix));
        dialog->close();

        MasterDataStore attributes(*fixture.session, MasterDataEntity::byKey("variationAttribute"));
        // Must live on the heap: with WA_DeleteOnClose Qt deletes the dialog itself after close().
        // open() returns at once, where exec() would block the test before the grab.
        auto *attributeDialog = new MasterDataDialog(&attributes, std::nullopt, &view);
        attributeDialog->setAttribute(Qt::WA_DeleteOnClose);
        attributeDialog->open();
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(attributeDialog), "catalog-attribute-dialog-" + suffix));
        attributeDialog->close();

        DialogShow *show = page->openShow(page->store()->data().first());
        QVERIFY(Screenshots::save(Screenshots::grab(show), "catalog-unit-show-" + suffix));
        show->close();
    }

    void dialogChecksNamesAndEntityRules()
    {
        // No pages are registered and no route is pushed here. Each dialog is declared after the
        // store it points to, so it is destroyed before that store.
        ScreenFixture fixture("en");
        fixture.signInOnboardedAdmin();
        MasterDataStore modifiers(*fixture.session, MasterDataEntity::byKey("modifier"));
        modifiers.createOrUpdate({{"name", "Cheese"}, {"price", 1}});
        fixture.show();

        // A modifier name the schema would accept twice is refused by the dialog's check.
        MasterDataDialog dialog(&modifiers, std::nullopt);
        dialog.show();
        auto *name = static_cast<FormInput *>(dialog.field("name"));
        name->setValue("Cheese");
        // setValue() comes from code, so edited() is emitted by hand to stand for typing. The
        // answer may come later, hence the wait of up to two seconds.
        emit name->edited();
        QTRY_VERIFY_WITH_TIMEOUT(name->isInvalid(), 2000);
        QCOMPARE(name->errorMessage(), QString("Name must be unique."));
        dialog.submit();
        // Still the seeded Cheese alone: the refused submit added nothing.
        QCOMPARE(modifiers.data().size(), 1);

        // A tax rate of 0 is valid; a required rate left empty is not.
        MasterDataStore taxes(*fixture.session, MasterDataEntity::byKey("taxRate"));
        MasterDataDialog taxDialog(&taxes, std::nullopt);
        taxDialog.show();
        taxDialog.field("name")->setValue("Exempt");
        // An invalid QVariant stands for the empty field. The 0 set further down must not be taken
        // for it, so the required check cannot simply test for a non-zero number.
        taxDialog.field("rate")->setValue(QVariant());
        QVERIFY(!taxDialog.validate());
        QCOMPARE(taxDialog.field("rate")->errorMessage(), QString("Rate is required."));
        taxDialog.field("rate")->setValue(0);
        QVERIFY(taxDialog.validate());

        // Attribute values: at least one, and no two alike without case.
        MasterDataStore attributes(*fixture.session, MasterDataEntity::byKey("variationAttribute"));
        MasterDataDialog attributeDialog(&attributes, std::nullopt);
        attributeDialog.show();
        attributeDialog.field("name")->setValue("Size");
        auto *values = static_cast<AttributeValuesField *>(attributeDialog.field("values"));
        QCOMPARE(values->editors().size(), 1); // a new attribute starts with one empty value
        // The blank starting row does not count as a value, so one editor is still no value.
        QVERIFY(!attributeDialog.validate());
        QCOMPARE(values->errorMessage(), QString("Add at least one value (e.g. Small, Medium, Large)"));
        values->editors().first()->setText("Small");
        // Differs from "Small" by case and by the spaces around it, so values have to be trimmed
        // as well as case-folded before they are compared.
        values->addRow({{"value", " small "}});
        QVERIFY(!attributeDialog.validate());
        QCOMPARE(values->errorMessage(), QString("Values must be unique."));
        // validate() judges the current texts afresh: replacing the clashing value is enough to
        // pass after two failures.
        values->editors().last()->setText("Large");
        QVERIFY(attributeDialog.validate());
    }
};

QTEST_MAIN(MasterDataScreensTest)
#include "tst_MasterDataScreens.moc"
