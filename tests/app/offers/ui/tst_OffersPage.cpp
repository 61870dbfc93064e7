/*
 * Drives the offers page and its dialogs as widgets over a real store, with an administrator
 * signed in and a chosen language. Tests fill fields by name, submit, and then look both at the
 * message shown on the field and at the rows in the database. The page itself is shown in Arabic
 * and English to check its headers and statuses, and can save pictures of its windows on request.
 * Language and layout direction belong to the whole process, so the language is set before the
 * widgets are built.
 */
#include "support/HeaderTitles.h"
#include "support/ShellFixture.h"

#include "app/i18n/Translator.h"
#include "app/offers/OfferFormRules.h"
#include "app/offers/OfferKinds.h"
#include "app/offers/OfferStore.h"
#include "app/offers/ui/AssignProductsDialog.h"
#include "app/offers/ui/FormDateTime.h"
#include "app/offers/ui/OfferDetailsDialog.h"
#include "app/offers/ui/OfferFormDialog.h"
#include "app/offers/ui/OfferTiersField.h"
#include "app/offers/ui/OffersPage.h"
#include "app/offers/ui/OffersRoutes.h"
#include "app/shell/Router.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/FormField.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QtTest>

namespace {

// The catalogue's own look-ups over the test's database.
OfferProductLookup tableLookup()
{
    return OfferProductLookup::catalogue();
}

qint64 countOf(const QString &table)
{
    return QueryBuilder::table(table).count();
}

// A name the dialog does not hold fails the test with that name as the message. QVERIFY2 returns
// from this helper only, so the calling test goes on to its next line.
void setField(OfferFormDialog &dialog, const QString &name, const QVariant &value)
{
    FormField *field = dialog.field(name);
    QVERIFY2(field, qPrintable(name));
    field->setValue(value);
}

// The name has to be one the dialog holds, as the field is used without a check.
QString errorOf(OfferFormDialog &dialog, const QString &name)
{
    return dialog.field(name)->errorMessage();
}

// A signed-in administrator; the session picks the device's language, so the test's comes after.
struct PageFixture : ShellFixture
{
    // English is the default because most tests compare with English messages.
    explicit PageFixture(const QString &locale = QStringLiteral("en"))
    {
        signInAdmin();
        Translator::instance().setLocale(locale);
    }
};

} // namespace

class TestOffersPage : public QObject
{
    Q_OBJECT
private slots:
    void kindShowsItsFields_data();
    void kindShowsItsFields();
    void formRefusals_data();
    void formRefusals();
    void closedFormLeavesNoField_data();
    void closedFormLeavesNoField();
    void takenNameIsRefusedOnSave();
    void tieredOfferSavedAsPercentageLosesItsTiers();
    void assignKeepsChosenProductsAcrossSearches();
    void detailsShowTheKindsFields();
    void routeOpensThePageInTheFrame();
    void columnHeadersReadApart_data();
    void columnHeadersReadApart();
    void rendersInBothLanguages_data();
    void rendersInBothLanguages();
};

// Each row lists only the fields that tell its kind apart. Those common to all the tested kinds
// are added in the test itself.
void TestOffersPage::kindShowsItsFields_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    QTest::newRow("percentage") << "percentage_discount" << QStringList{"value", "max_discount"}
                                << QStringList{"tiers", "coupon_code", "buy_quantity", "reward_value"};
    QTest::newRow("coupon") << "coupon" << QStringList{"coupon_code", "discount_kind", "min_amount"}
                            << QStringList{"tiers", "get_product_id"};
    // reward_value is hidden here because a new form starts with a free reward, which needs no
    // amount.
    QTest::newRow("buy product get product, free reward")
        << "buy_product_get_product" << QStringList{"buy_quantity", "get_product_id", "get_quantity", "reward_type"}
        << QStringList{"reward_value", "value"};
    QTest::newRow("tiered") << "tiered_discount" << QStringList{"tiers", "max_discount"} << QStringList{"value"};
}

void TestOffersPage::kindShowsItsFields()
{
    QFETCH(QString, type);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    PageFixture fixture;
    OfferFormDialog dialog(fixture.session->store<OfferStore>(), tableLookup());
    dialog.setType(type);
    // These five must be visible whatever the kind.
    for (const QString &name : shown + QStringList{"name", "offer_type", "starts_at", "ends_at", "is_active"})
        QVERIFY2(dialog.isShown(name), qPrintable(name));
    // Neither of these two may appear for the kinds listed above.
    for (const QString &name : hidden + QStringList{"branch_ids", "min_quantity"})
        QVERIFY2(!dialog.isShown(name), qPrintable(name));
    if (type == "tiered_discount") {
        // The cast is not checked at run time: it holds as long as the "tiers" field is built as
        // an OfferTiersField. Choosing the kind gives one tier row to fill in, not an empty list.
        auto *tiers = static_cast<OfferTiersField *>(dialog.field("tiers"));
        QCOMPARE(tiers->tierCount(), 1);
    }
}

// The rows come from the table of kinds, so a kind added there is tested without a change here.
void TestOffersPage::closedFormLeavesNoField_data()
{
    QTest::addColumn<QString>("type");
    for (const offers::OfferTypeInfo &info : offers::offerTypeInfos())
        QTest::newRow(qPrintable(info.type)) << info.type;
}

// The fields another kind shows are hidden, not in the grid: they go with the dialog too.
void TestOffersPage::closedFormLeavesNoField()
{
    QFETCH(QString, type);
    PageFixture fixture;
    // Created on the heap so that the test decides when it is destroyed and can look at the fields
    // afterwards.
    auto *dialog = new OfferFormDialog(fixture.session->store<OfferStore>(), tableLookup());
    dialog->setType(type);
    // A QPointer turns null when its object is destroyed, which a plain pointer would not show.
    QList<QPointer<FormField>> fields;
    int hidden = 0;
    for (const char *name : {"name", "offer_type", "value", "discount_kind", "max_discount", "min_quantity", "min_amount",
                                "buy_quantity", "get_product_id", "get_quantity", "reward_type", "reward_value",
                                "bundle_price", "coupon_code", "tiers", "starts_at", "ends_at", "branch_ids", "is_active"}) {
        // Names for which the dialog has no field are skipped.
        if (FormField *field = dialog->field(name)) {
            fields.append(field);
            hidden += dialog->isShown(name) ? 0 : 1;
        }
    }
    // Without at least one hidden field the check below would say nothing about the case it is
    // meant for.
    QVERIFY(hidden > 0);
    delete dialog;
    for (const QPointer<FormField> &field : std::as_const(fields))
        QVERIFY(field.isNull());
}

void TestOffersPage::formRefusals_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");

    // No kind is given, so the default one applies: 150 is over its limit of 100.
    QTest::newRow("percentage above 100")
        << QVariantMap{{"value", 150}} << "value" << "A percentage offer cannot exceed 100%.";
    QTest::newRow("end before start")
        << QVariantMap{{"value", 10}, {"starts_at", QDateTime(QDate(2026, 12, 20), QTime(10, 0))},
                       {"ends_at", QDateTime(QDate(2026, 12, 19), QTime(10, 0))}}
        << "ends_at" << "The offer end date must be after the start date.";
    // The value is filled in, which leaves the code as the only thing missing.
    QTest::newRow("coupon without code") << QVariantMap{{"offer_type", "coupon"}, {"value", 10}} << "coupon_code"
                                         << "Coupon Code is required.";
}

void TestOffersPage::formRefusals()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, field);
    QFETCH(QString, message);

    PageFixture fixture;
    OfferFormDialog dialog(fixture.session->store<OfferStore>(), tableLookup());
    // A name is set in every case, so that a missing name is not among the refusals.
    setField(dialog, "name", "Deal");
    // The kind is chosen before the other fields, since it decides which of them are shown. The
    // map is walked in key order, so leaving it to the loop would set "ends_at" before
    // "offer_type".
    if (values.contains("offer_type"))
        dialog.setType(values.value("offer_type").toString());
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key() != "offer_type")
            setField(dialog, it.key(), it.value());
    }
    dialog.submit();
    QCOMPARE(errorOf(dialog, field), message);
    // The form refuses before anything is written.
    QCOMPARE(countOf("offers"), 0);
}

void TestOffersPage::takenNameIsRefusedOnSave()
{
    PageFixture fixture;
    auto &store = fixture.session->store<OfferStore>();
    QVariantMap existing = offers::newOfferForm();
    existing["name"] = "Deal";
    existing["value"] = 5;
    // Saved through the store directly, as the dialog is only needed for the second offer.
    store.save(OfferForm::fromValues(existing));

    OfferFormDialog dialog(store, tableLookup());
    setField(dialog, "name", "Deal");
    setField(dialog, "value", 10);
    dialog.submit(); // at once: the 500 ms check has not run
    // The refusal comes from the save itself and still has to end up as a message on the name
    // field.
    QCOMPARE(errorOf(dialog, "name"), QString("Offer Name must be unique."));
    QCOMPARE(countOf("offers"), 1);
}

void TestOffersPage::tieredOfferSavedAsPercentageLosesItsTiers()
{
    PageFixture fixture;
    auto &store = fixture.session->store<OfferStore>();
    OfferFormDialog create(store, tableLookup());
    // The spy must be connected before submit(), or the signal would be missed. Its first argument
    // is the id of the saved offer.
    QSignalSpy saved(&create, &OfferFormDialog::saved);
    setField(create, "name", "Volume");
    create.setType("tiered_discount");
    setField(create, "tiers", QVariantList{QVariantMap{{"min_quantity", 2}, {"discount_type", "percentage"},
                                                       {"discount_value", 5}},
                                           QVariantMap{{"min_quantity", 5}, {"discount_type", "fixed"},
                                                       {"discount_value", 1.5}}});
    create.submit();
    QCOMPARE(saved.size(), 1);
    const qint64 id = saved.first().first().toLongLong();
    QCOMPARE(countOf("offer_tiers"), 2);

    // Passing a stored row makes the dialog edit that offer; without one it creates a new offer.
    // Both tiers have to be read back into the form.
    OfferFormDialog edit(store, tableLookup(), store.findWithCount(id));
    QCOMPARE(static_cast<OfferTiersField *>(edit.field("tiers"))->tierCount(), 2);
    // The two tiers are still in the form's field when the kind changes, yet the save must delete
    // their rows.
    edit.setType("percentage_discount");
    setField(edit, "value", 10);
    edit.submit();
    QCOMPARE(countOf("offer_tiers"), 0);
    QCOMPARE(store.findWithCount(id)->text("offer_type"), QString("percentage_discount"));
}

// The selection is kept apart from the search results, so a product that drops out of the list
// stays chosen.
void TestOffersPage::assignKeepsChosenProductsAcrossSearches()
{
    PageFixture fixture;
    auto &store = fixture.session->store<OfferStore>();
    QVariantMap values = offers::newOfferForm();
    values["name"] = "Drinks";
    values["value"] = 5;
    const qint64 id = store.save(OfferForm::fromValues(values));
    const qint64 tea = QueryBuilder::table("products").insert({{"name", "Tea"}}).lastInsertId;
    QueryBuilder::table("products").insert({{"name", "Coffee"}});
    store.syncOfferProducts(id, {tea});

    AssignProductsDialog dialog(store, tableLookup(), *store.findWithCount(id));
    // The dialog opens with the stored assignment already selected and, with no search text, lists
    // both products.
    QCOMPARE(dialog.selectedIds(), QList<qint64>{tea});
    QCOMPARE(dialog.results().size(), 2);
    dialog.searchBox()->setText("Cof");
    // Called directly so that the test does not depend on when typing starts a search.
    dialog.search();
    QCOMPARE(dialog.results().size(), 1);
    // Only Coffee is listed now. Choosing it makes two, because Tea is still selected though not
    // shown; saving writes both.
    dialog.setChosen(dialog.results().first(), true);
    QCOMPARE(dialog.selectedIds().size(), 2);
    dialog.save();
    QCOMPARE(store.loadAssignedProductIds(id).size(), 2);
}

void TestOffersPage::detailsShowTheKindsFields()
{
    PageFixture fixture;
    auto &store = fixture.session->store<OfferStore>();
    QVariantMap values = offers::newOfferForm();
    values["name"] = "Save";
    values["offer_type"] = "coupon";
    values["coupon_code"] = "SAVE10";
    values["value"] = 10;
    values["min_amount"] = 50;
    const qint64 id = store.save(OfferForm::fromValues(values));
    OfferDetailsDialog dialog(store, *store.findWithCount(id));
    // For a coupon the type also carries the code.
    QCOMPARE(dialog.valueOf("Offer Type"), QString("Coupon - SAVE10"));
    // The stored value is 10; the percent sign comes from the discount kind, which the values
    // above leave at its default.
    QCOMPARE(dialog.valueOf("Value"), QString("10%"));
    QCOMPARE(dialog.valueOf("Coupon Code"), QString("SAVE10"));
    QVERIFY(dialog.valueOf("Bundle Price").isEmpty()); // not a field of coupons
    // Retries while events are processed, as the label may get its text only after the dialog is
    // built.
    QTRY_COMPARE(dialog.productsLabel()->text(), QString("No products selected"));
}

void TestOffersPage::routeOpensThePageInTheFrame()
{
    PageFixture fixture;
    // The factory can be looked up only once the pages are registered.
    registerOffersPages();
    const PageFactory factory = Router::pageFactory("offers.index");
    QVERIFY(factory);
    // The frame gets no parent, so the unique_ptr is its only owner and deletes the page along
    // with it.
    std::unique_ptr<QWidget> frame(factory(*fixture.session, {QStringLiteral("offers.index"), {}, {}, {}}, nullptr));
    QVERIFY(frame->findChild<OffersPage *>());
}

// The titles stand in the order of the columns on screen, so moving a column means changing both
// rows.
void TestOffersPage::columnHeadersReadApart_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("arabic") << "ar"
                            << QStringList{"العرض", "النوع", "القيمة", "تاريخ البداية", "تاريخ النهاية", "المنتجات", "الحالة",
                                           "التفعيل", "تاريخ التحديث", "تاريخ الإنشاء"};
    QTest::newRow("english") << "en"
                             << QStringList{"Offer", "Type", "Value", "Start Date", "End Date", "Products", "Status",
                                            "Is Active", "Updated At", "Created At"};
}

// The computed status (live, scheduled, expired) and the active switch are two columns: their
// headers differ in either language.
void TestOffersPage::columnHeadersReadApart()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, titles);
    PageFixture fixture(locale);
    OffersPage page(fixture.session->store<OfferStore>(), tableLookup());
    page.resize(1366, 768);
    page.show();
    // The headers are read from the shown window, so it has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QStringList shown = headertitles::shown(*page.table()->view());
    // Columns without a title give empty texts, which would otherwise count as repeats of each
    // other.
    shown.removeAll(QString());
    for (QString &title : shown)
        title = title.trimmed();
    // Checked before the full list, so that two equal headers are reported as such and not as a
    // general mismatch.
    QCOMPARE(headertitles::repeated(shown), QStringList());
    QCOMPARE(shown, titles);
}

void TestOffersPage::rendersInBothLanguages_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("arabic") << "ar";
    QTest::newRow("english") << "en";
}

void TestOffersPage::rendersInBothLanguages()
{
    QFETCH(QString, locale);
    PageFixture fixture(locale);
    // Set for the whole application, so that dialogs opened from the page follow it too.
    QApplication::setLayoutDirection(locale == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    // A fixed theme keeps the look from depending on an earlier setting.
    ThemeManager::apply("aura", "blue", "light");
    auto &store = fixture.session->store<OfferStore>();
    // Lays the given values over the defaults of a new offer, so each call below names only what
    // differs.
    const auto add = [&](const QVariantMap &values) {
        QVariantMap form = offers::newOfferForm();
        for (auto it = values.begin(); it != values.end(); ++it)
            form[it.key()] = it.value();
        return store.save(OfferForm::fromValues(form));
    };
    // The four offers differ in kind and in state: one without dates, one with a later start, one
    // whose end has passed and one switched off.
    add({{"name", "Weekend 20%"}, {"value", 20}, {"max_discount", 15}});
    add({{"name", "Buy 2 get 1"}, {"offer_type", "buy_x_get_y"}, {"buy_quantity", 2}, {"get_quantity", 1},
         {"starts_at", "2027-01-01 00:00:00"}});
    add({{"name", "SAVE10"}, {"offer_type", "coupon"}, {"coupon_code", "SAVE10"}, {"value", 10},
         {"ends_at", "2026-01-01 00:00:00"}});
    add({{"name", "Lunch bundle"}, {"offer_type", "bundle_price"}, {"bundle_price", 25}, {"is_active", 0}});

    OffersPage page(store, tableLookup());
    page.setLayoutDirection(QApplication::layoutDirection());
    page.resize(1280, 720);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Waits until the rows have arrived in the model; index() below would be invalid before that.
    QTRY_COMPARE(page.table()->model()->rowCount(), 4);
    // The newest offer is on top, so row 0 is "Lunch bundle" and row 1 is "SAVE10", which ended on
    // 2026-01-01. Column 6, counted from 0, is the status.
    const QString statuses = page.table()->model()->index(1, 6).data().toString();
    // The expected word goes through the same translator, so one check serves both languages.
    QVERIFY(statuses.contains(Translator::instance().translate("Expired")));

    OfferFormDialog *form = page.openOfferForm();
    form->setType("buy_product_get_product");
    form->resize(760, 720);
    // Lets the event loop lay out the fields that the new kind shows before anything is drawn.
    QTest::qWait(50);
    // Names the folder for the pictures. When it is unset the block below is skipped and the test
    // only checks that everything opens. The folder has to exist already, as saving a picture does
    // not create it.
    const QString shots = qEnvironmentVariable("QUVENDA_SHOTS");
    if (!shots.isEmpty()) {
        page.grab().save(QDir(shots).filePath("offers-page-" + locale + ".png"));
        form->grab().save(QDir(shots).filePath("offers-form-" + locale + ".png"));
        form->setType("tiered_discount");
        QTest::qWait(20);
        form->grab().save(QDir(shots).filePath("offers-form-tiered-" + locale + ".png"));
        // The same row as above, "SAVE10", so both dialogs show a coupon. It is a copy and stays
        // usable if the store reloads its list.
        const SqlRow coupon = page.store()->data().at(1);
        OfferDetailsDialog *details = page.openDetails(coupon);
        details->resize(600, 640);
        QTest::qWait(20);
        details->grab().save(QDir(shots).filePath("offers-details-" + locale + ".png"));
        details->close();
        // The products must be there before the dialog opens: first() on its results needs at
        // least one.
        QueryBuilder::table("products").insert({{"name", "Cola 330ml"}, {"barcode", "6221000000017"}});
        QueryBuilder::table("products").insert({{"name", "Chips"}, {"product_type", "combo"}});
        AssignProductsDialog *assign = page.openAssign(coupon);
        assign->setChosen(assign->results().first(), true);
        QTest::qWait(20);
        assign->grab().save(QDir(shots).filePath("offers-assign-" + locale + ".png"));
        assign->close();
    }
    form->close();
    // Language and direction outlive this test, so both go back to English and left to right for
    // whatever runs next.
    Translator::instance().setLocale("en");
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

QTEST_MAIN(TestOffersPage)
#include "tst_OffersPage.moc"
