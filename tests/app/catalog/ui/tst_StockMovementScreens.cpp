/*
 * Drives the stock movements page, its entry dialog and its trigger buttons as live widgets, then
 * reads the result from their fields or from the database. Every test that opens a screen first
 * builds a ScreenFixture, adds and logs in an admin, and only then inserts products and movements.
 * Those rows go in through QueryBuilder rather than the stores, so their contents are exactly what
 * the test wrote. One test saves pictures in both languages; the others follow header texts,
 * validation, expiry dates and the confirmation asked before a document's movement changes.
 */
#include "support/ScreenFixture.h"

#include "app/catalog/ProductLookups.h"
#include "app/catalog/StockMovementStore.h"
#include "app/catalog/ui/StockMovementButton.h"
#include "app/catalog/ui/StockMovementDialog.h"
#include "app/catalog/ui/StockMovementsPage.h"
#include "app/core/Clock.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/FormDate.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/ToastService.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QImage>
#include <QSet>
#include <QTableView>
#include <QtTest>

namespace {

// The cost price is fixed at 2, which newEntryIsValidatedAndSaved() later expects as the unit
// cost. The shelf life is counted in months, and without a unit the column is stored as null.
qint64 addProduct(const QString &name, const QVariant &unitId = {}, int allowExpiry = 0, int shelfLife = 0)
{
    return QueryBuilder::table("products")
        .insert({{"name", name}, {"unit_id", unitId}, {"cost_price", 2}, {"allow_expiry", allowExpiry},
                 {"expire_after_value", shelfLife}, {"expire_after_type", "months"}})
        .lastInsertId;
}

// Writes the row directly, so no dialog or store check applies. With a source type the source id
// is a fixed 7, which no test looks up; without one both columns are null. Every row gets the same
// time, so tests must not rely on dates to tell movements apart.
qint64 addMovement(qint64 product, const QString &type, double quantity, const QString &reason,
                   const QVariant &reference, const QVariant &source = {})
{
    return QueryBuilder::table("stock_movements")
        .insert({{"product_id", product}, {"type", type}, {"quantity", quantity}, {"unit_cost", 2},
                 {"reason", reason}, {"reference", reference}, {"source_type", source},
                 {"source_id", source.isNull() ? QVariant() : QVariant(7)},
                 {"occurred_at", "2026-12-14 10:30:00"}})
        .lastInsertId;
}

// A failed QVERIFY leaves only this helper, not the test that called it, so later pictures are
// still taken after one fails.
void verifyPicture(const QImage &image, const QString &name)
{
    QVERIFY2(!image.isNull(), qPrintable(name));
    QSet<QRgb> colours;
    // Reading every third pixel both ways keeps this quick: a 1280 by 720 picture needs 427 x 240
    // = 102480 reads instead of 921600. A blank picture yields one colour and fails the check
    // below, which needs at least 101.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 100, qPrintable(QStringLiteral("%1: %2 colours").arg(name).arg(colours.size())));
    // The variable redirects the pictures; otherwise they land in the temporary folder. A later
    // run writes to the same names.
    const QString dir = qEnvironmentVariable("QUVENDA_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/quvenda-shots"));
    QDir().mkpath(dir);
    QVERIFY(image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Finds a dialog the page opened by itself, for which the test holds no pointer. Hidden dialogs
// are passed over, so one that was closed but not yet deleted is not returned. The result is null
// when none is visible, so callers check it first.
template <class Dialog>
Dialog *openedDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The four movements mix in and out, with and without a unit, a source document and a reference.
// render() waits for exactly this number of rows, so both must change together.
void seed()
{
    const qint64 kg = QueryBuilder::table("units").insert({{"name", "Kilogram"}, {"short_name", "kg"}}).lastInsertId;
    const qint64 rice = addProduct("Basmati rice", kg);
    const qint64 milk = addProduct("Fresh milk", {}, 1, 1);
    addMovement(rice, "in", 50, "purchase", "SUP-4411", "purchase");
    addMovement(rice, "out", 2.5, "sale", "INV-00012", "sale");
    addMovement(milk, "in", 12, "count", "C-1");
    addMovement(milk, "out", 1, "damaged", {});
}

} // namespace

class TestStockMovementScreens : public QObject
{
    Q_OBJECT
private slots:
    void render_data();
    void render();
    void dialogHeadersFollowTheirTrigger();
    void newEntryIsValidatedAndSaved();
    void expiryDatesFollowTheProduct();
    void documentRowsAskBeforeChange();
};

// The locale also ends each picture's name, which keeps the two runs from overwriting each other.
void TestStockMovementScreens::render_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("ar") << "ar";
    QTest::newRow("en") << "en";
}

void TestStockMovementScreens::render()
{
    QFETCH(QString, locale);
    ScreenFixture fixture(locale);
    ScreenFixture::addUser("admin", "secret1", true);
    fixture.session->auth().login("admin", "secret1");
    seed();
    StockMovementsPage page(*fixture.session);
    page.resize(1280, 720);
    page.show();
    // Retrying keeps the event loop running until the page holds the seeded rows, so a list that
    // fills after show() is not pictured empty.
    QTRY_COMPARE(page.movements().data().size(), 4);
    QApplication::processEvents();
    verifyPicture(page.grab().toImage(), "stock-movements-" + locale);

    StockMovementDialog *entry = page.openEntry();
    // Lets pending layout and paint events run before the grab.
    QApplication::processEvents();
    verifyPicture(entry->grab().toImage(), "stock-movement-new-" + locale);
    entry->close();
    StockMovementDialog *edit = page.openEntry(page.movements().data().at(0));
    QApplication::processEvents();
    verifyPicture(edit->grab().toImage(), "stock-movement-edit-" + locale);
    edit->close();
}

// The button's text and the dialog's header are separate: the Edit button, for example, opens a
// dialog headed "Edit Record".
void TestStockMovementScreens::dialogHeadersFollowTheirTrigger()
{
    ScreenFixture fixture("en");
    ScreenFixture::addUser("admin", "secret1", true);
    fixture.session->auth().login("admin", "secret1");
    const qint64 rice = addProduct("Rice");
    const qint64 moved = addMovement(rice, "in", 1, "count", {});
    const SqlRow product = QueryBuilder::table("products").findById(rice).first();
    // The edit trigger gets the store's joined row, while the manage trigger below gets a plain
    // products row; what the third argument means depends on the trigger.
    const SqlRow movement = fixture.session->store<StockMovementStore>().findWithJoins(moved);

    StockMovementButton add(*fixture.session, StockMovementButton::Trigger::AddNew);
    StockMovementButton manage(*fixture.session, StockMovementButton::Trigger::ManageStock, product);
    StockMovementButton edit(*fixture.session, StockMovementButton::Trigger::Edit, movement);
    QCOMPARE(add.text(), QString("Add New"));
    QCOMPARE(manage.text(), QString("Manage Stock"));
    QCOMPARE(edit.text(), QString("Edit"));

    StockMovementDialog *fresh = add.openDialog();
    QCOMPARE(fresh->headerText(), QString("Add New"));
    QVERIFY(fresh->productField()->isEnabled());
    QCOMPARE(fresh->typeField()->value().toString(), QString("in"));
    fresh->close();
    StockMovementDialog *forProduct = manage.openDialog();
    QCOMPARE(forProduct->headerText(), QString("Manage Stock - Rice"));
    QVERIFY(!forProduct->productField()->isEnabled()); // locked to the given product
    QCOMPARE(forProduct->productField()->value().toLongLong(), rice);
    forProduct->close();
    StockMovementDialog *editing = edit.openDialog();
    QCOMPARE(editing->headerText(), QString("Edit Record"));
    editing->close();
}

// One dialog is submitted twice, so this also shows that a refused entry can be corrected and
// saved without reopening it.
void TestStockMovementScreens::newEntryIsValidatedAndSaved()
{
    ScreenFixture fixture("en");
    ScreenFixture::addUser("admin", "secret1", true);
    fixture.session->auth().login("admin", "secret1");
    const qint64 rice = addProduct("Rice");
    StockMovementDialog dialog(*fixture.session);
    QSignalSpy saved(&dialog, &StockMovementDialog::saved);
    dialog.submit();
    QVERIFY(dialog.productField()->isInvalid());
    QCOMPARE(dialog.productField()->errorMessage(), QString("Product is required."));
    QVERIFY(dialog.quantityField()->isInvalid()); // 0 is not above zero
    QCOMPARE(saved.count(), 0);

    dialog.productField()->setValue(rice);
    dialog.typeField()->setValue("out");
    dialog.quantityField()->setValue(3);
    dialog.submit();
    QCOMPARE(saved.count(), 1);
    // No movement was inserted beforehand, so the first row is the one just saved.
    const SqlRow row = fixture.session->store<StockMovementStore>().data().first();
    QCOMPARE(row.toInt("product_id"), rice);
    QCOMPARE(row.text("type"), QString("out"));
    QCOMPARE(row.toDouble("unit_cost"), 2.0); // no receipts: the cost price
    // One toast in total after both submits.
    QCOMPARE(fixture.toasts->toasts().size(), 1);
}

void TestStockMovementScreens::expiryDatesFollowTheProduct()
{
    ScreenFixture fixture("en");
    ScreenFixture::addUser("admin", "secret1", true);
    fixture.session->auth().login("admin", "secret1");
    // The setting is on for both products and only milk has its own allow_expiry flag, so any
    // difference between the two choices comes from the product.
    fixture.session->settings().set("allow_expiry", true);
    const qint64 milk = addProduct("Milk", {}, 1, 2);
    const qint64 salt = addProduct("Salt");
    StockMovementDialog dialog(*fixture.session);
    dialog.show();
    // The option carries the whole lookup row as a map beside the id and label.
    dialog.productField()->choose({milk, "Milk", {}, ProductLookups::findMovementProduct(milk)->toMap()});
    QVERIFY(dialog.datesShown());
    const QDate today = QDate::fromString(stamp::todayLocal(), Qt::ISODate);
    QCOMPARE(dialog.packingField()->value().toString(), today.toString(Qt::ISODate));
    // The expiry is packing date plus the product's 2 months. addMonths() stops at the end of a
    // short month, so 31 December gives the last day of February.
    QCOMPARE(dialog.expiryField()->value().toString(), today.addMonths(2).toString(Qt::ISODate));
    // Switching products in the same dialog must empty the dates filled for milk, not just hide
    // them.
    dialog.productField()->choose({salt, "Salt", {}, ProductLookups::findMovementProduct(salt)->toMap()});
    QVERIFY(!dialog.datesShown());
    QVERIFY(dialog.packingField()->value().isNull());
    QVERIFY(dialog.expiryField()->value().isNull());
}

void TestStockMovementScreens::documentRowsAskBeforeChange()
{
    ScreenFixture fixture("en");
    ScreenFixture::addUser("admin", "secret1", true);
    fixture.session->auth().login("admin", "secret1");
    const qint64 rice = addProduct("Rice");
    // The last argument ties the movement to a sale; the question names that document.
    const qint64 sold = addMovement(rice, "out", 2, "sale", "INV-00012", "sale");
    StockMovementsPage page(*fixture.session);
    page.show();
    QTRY_COMPARE(page.movements().data().size(), 1);
    const SqlRow row = page.movements().data().first();

    page.askDelete(row);
    // askDelete() returns while its question is still open, which is what lets the test find and
    // answer it.
    auto *question = openedDialog<ConfirmDialog>();
    QVERIFY(question);
    QVERIFY(question->message().contains("Sale INV-00012"));
    question->reject();
    QVERIFY(QueryBuilder::table("stock_movements").where("id", sold).exists());

    StockMovementDialog *edit = page.openEntry(row);
    edit->quantityField()->setValue(5);
    edit->submit();
    // The rejected question must be hidden by now, or this search could return it again instead of
    // the new one.
    question = openedDialog<ConfirmDialog>();
    QVERIFY(question);
    QVERIFY(question->message().contains("Sale INV-00012"));
    question->accept();
    // The row is read from the database until the quantity goes from 2 to 5, so a save finishing
    // after accept() returns is still seen.
    QTRY_COMPARE(QueryBuilder::table("stock_movements").findById(sold).first().toDouble("quantity"), 5.0);
}

QTEST_MAIN(TestStockMovementScreens)
#include "tst_StockMovementScreens.moc"
