/*
 * Drives the label page, the catalogue page and the purchase label dialog inside a ScreenFixture,
 * and checks their state, their texts and pictures of them. Each test registers the printing
 * pages, signs in and then works on the live widgets; those that need a page reach it through
 * openRoute(), which goes by the router and waits for the page to appear. Shop data is seeded
 * before a page opens. The dialog route of PrintDispatch is static, so the test that replaces it
 * also puts the real one back.
 */
#include "app/printing/PrintDispatch.h"
#include "app/printing/ui/PrintDialogRoute.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/UiTheme.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include "app/printing/CatalogStore.h"
#include "app/printing/ui/BarcodeLabelsPage.h"
#include "app/printing/ui/CatalogPage.h"
#include "app/printing/ui/PrintLabelsDialog.h"
#include "app/printing/ui/PrintingRoutes.h"
#include "app/printing/ui/PurchaseLabelsOpener.h"
#include "app/shell/CatalogPreviewSource.h"
#include "app/shell/ui/ToastWindow.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Fills the shop with two categories and eight products. The first two products expire after 6,
// and the first four are drinks. Insertion order matters: the purchase dialog is later given
// products 1 and 5 by id, "Orange Juice" and "Croissant".
void seedShop(ScreenFixture &fixture)
{
    SettingStore &settings = fixture.session->settings();
    for (const char *key : {"allow_barcode", "allow_sku", "allow_category", "allow_brand", "allow_expiry"})
        settings.set(QLatin1String(key), true);
    settings.set("store_name", "Quvenda Market");
    settings.set("catalog_design", "column_list");
    const qint64 drinks = QueryBuilder::table("categories").insert({{"name", "Drinks"}, {"is_active", 1}}).lastInsertId;
    const qint64 bakery = QueryBuilder::table("categories").insert({{"name", "Bakery"}, {"is_active", 1}}).lastInsertId;
    const char *names[] = {"Orange Juice", "Mineral Water", "Cola", "Green Tea", "Croissant", "Baguette", "Muffin", "Bagel"};
    for (int i = 0; i < 8; ++i)
        QueryBuilder::table("products")
            .insert({{"name", QString::fromLatin1(names[i])},
                     {"barcode", QString("62810000%1").arg(i)},
                     {"sku", QString("SKU-%1").arg(i + 1)},
                     {"sale_price", 4.5 + i},
                     {"allow_expiry", i < 2 ? 1 : 0},
                     {"expire_after_value", i < 2 ? 6 : 0},
                     {"description", i % 2 ? QVariant("Fresh every morning") : QVariant()},
                     {"category_id", i < 4 ? drinks : bakery}});
}

// Returns null when the router refuses the route or when no page of this type appears within three
// seconds, so callers check the pointer before using it. The wait keeps the event loop running,
// which lets a page that is created later arrive.
template <class Page>
Page *openRoute(ScreenFixture &fixture, const QString &route)
{
    if (!fixture.session->router().push(route))
        return nullptr;
    QDeadlineTimer deadline(3000);
    while (!fixture.page<Page>() && !deadline.hasExpired())
        QTest::qWait(20);
    QApplication::processEvents();
    return fixture.page<Page>();
}

// A blank or half-drawn widget has few colours, so more than 20 are required before the picture is
// saved. A failed save makes the result false too.
bool shoot(QWidget *widget, const QString &name)
{
    QApplication::processEvents();
    const QImage picture = Screenshots::grab(widget);
    return Screenshots::colourCount(picture) > 20 && Screenshots::save(picture, name);
}

} // namespace

class tst_LabelScreens : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void pagesRenderInBothLanguages_data();
    void pagesRenderInBothLanguages();
    void failedOptionsSaveKeepsTheOptions();
    void settingsPreviewComesFromTheCatalogue();
    void pageNamesTheCodesPrintedWithoutBars();
};

void tst_LabelScreens::pagesRenderInBothLanguages_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("ar") << "ar";
    QTest::newRow("en") << "en";
}

void tst_LabelScreens::pagesRenderInBothLanguages()
{
    QFETCH(QString, locale);
    ScreenFixture fixture(locale);
    registerPrintingPages();
    fixture.signInOnboardedAdmin();
    seedShop(fixture);
    RouterView &view = fixture.show(QSize(1366, 768));

    BarcodeLabelsPage *labels = openRoute<BarcodeLabelsPage>(fixture, "barcode-labels.index");
    QVERIFY(labels);
    QCOMPARE(labels->store().results().size(), 8);
    // By name: "Orange Juice" keeps an expiry, "Bagel" does not.
    labels->store().add(labels->store().results().at(7), 3);
    // Added once without a count, which with the three above makes the four labels checked below.
    labels->store().add(labels->store().results().at(0));
    QCOMPARE(labels->store().items().at(0).name, QString("Orange Juice"));
    labels->setOption("show_packing_date", true);
    QCOMPARE(labels->store().totalLabels(), 4);
    // There is one row for each chosen product, not one for each label: although "Orange Juice"
    // has three labels, row 1 is already "Bagel".
    const QList<LabelRow> rows = labels->rowsToPrint();
    QVERIFY(!rows.at(0).expiryDate.isEmpty());
    QVERIFY(rows.at(1).expiryDate.isEmpty());
    QVERIFY(shoot(&view, "printing-barcode-labels-" + locale));
    // On the laptop's screen the chosen rows' delete keys show whole, and "Print" is in view.
    QApplication::processEvents();
    // processEvents() alone leaves objects passed to deleteLater() alive here. Without this call
    // findChildren could still return delete keys of rows that were rebuilt, and the count of two
    // would be wrong.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows' earlier widgets
    const QList<QToolButton *> removes = labels->findChildren<QToolButton *>("removeLabelRow");
    QCOMPARE(removes.size(), 2);
    for (QToolButton *remove : removes) {
        QVERIFY(remove->width() >= 28 && !remove->icon().isNull());
        // Measured against the viewport, the part of the table that shows cells, so a key cut off
        // by the edge or scrolled out of sight fails.
        QWidget *cells = labels->findChild<QTableWidget *>("selectedLabels")->viewport();
        QVERIFY(cells->rect().contains(QRect(remove->mapTo(cells, QPoint()), remove->size())));
    }
    QPushButton *print = labels->findChild<QPushButton *>("printLabels");
    QVERIFY(print && print->isEnabled());
    QVERIFY(view.rect().contains(QRect(print->mapTo(&view, QPoint()), print->size())));

    CatalogPage *catalog = openRoute<CatalogPage>(fixture, "catalog.index");
    QVERIFY(catalog);
    QCOMPARE(catalog->store().total(), 8);
    QVERIFY(shoot(&view, "printing-catalog-" + locale));
    // "Print" is busy while the catalogue goes to the dialog; a disabled "Clear All" looks it.
    auto *catalogPrint = catalog->findChild<QPushButton *>("printCatalog");
    // Both start with values that fail the checks below, so a dialog route that never runs cannot
    // pass.
    QString printingText;
    bool printingEnabled = true;
    // The button is read inside the route because it is back to normal by the time print has
    // finished. The lambda holds references to locals of this test and must not stay installed
    // after it.
    PrintDispatch::setDialogRoute([&](const QString &, const PrintSettings &, const PrintLayout &) {
        printingText = catalogPrint->text();
        printingEnabled = catalogPrint->isEnabled();
    });
    catalog->print();
    // The catalogue is built on a worker: busy now, in the dialog once it is built.
    QVERIFY(catalog->isPrinting());
    QCOMPARE(catalogPrint->text(), t("Loading"));
    QVERIFY(!catalogPrint->isEnabled());
    // Runs the event loop until the worker's result reaches the route. The enabled state is
    // recorded in the same call, so it can be checked once this has passed.
    QTRY_COMPARE(printingText, t("Loading"));
    PrintDispatch::setDialogRoute(&PrintDialogRoute::show);
    QVERIFY(!printingEnabled);
    QCOMPARE(catalogPrint->text(), t("Print"));
    QVERIFY(catalogPrint->isEnabled());
    QPushButton *clearAll = nullptr;
    // The button is found by its translated text, so the search works in both languages.
    for (QPushButton *button : catalog->findChildren<QPushButton *>())
        if (button->text() == t("Clear All"))
            clearAll = button;
    QVERIFY(clearAll && !clearAll->isEnabled());
    // Disabled, its text is not in the accent colour of a live button.
    const QImage drawn = clearAll->grab().toImage();
    const QColor accent = UiTheme::colors().primary;
    int accentPixels = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            // The addition binds tighter than the comparison, so each pixel adds 1 or 0.
            // Differences of 10, 15 and 10 sum to 35 and count as the accent colour; a sum of 40
            // does not.
            accentPixels += std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) + std::abs(c.blue() - accent.blue()) < 40;
        }
    QCOMPARE(accentPixels, 0);

    // The first line's 2.5 times 12 gives the 30 labels expected below. Its date, 2026-12-01,
    // becomes the packing date, and product 1's expiry of 6, taken as months, leads to 2027-06-01.
    // The view is the dialog's parent and so owns it.
    auto *dialog = new PrintLabelsDialog(*fixture.session, {{1, QVariant(), 2.5, 12, "2026-12-01", ""}, {5, QVariant(), 1, 1, "", ""}}, &view);
    dialog->show();
    QCOMPARE(dialog->rows().size(), 2);
    QCOMPARE(dialog->rows().at(0).qty, 30);
    QVERIFY(shoot(dialog, "printing-purchase-labels-" + locale));
    const QList<LabelRow> purchase = dialog->rowsToPrint();
    QCOMPARE(purchase.at(0).packingDate, QString("2026-12-01"));
    QCOMPARE(purchase.at(0).expiryDate, QString("2027-06-01"));
    dialog->close();
    QVERIFY(PurchaseLabelsOpener::installed());
}

void tst_LabelScreens::failedOptionsSaveKeepsTheOptions()
{
    ScreenFixture fixture("en");
    registerPrintingPages();
    fixture.signInOnboardedAdmin();
    fixture.show(QSize(1366, 768));
    BarcodeLabelsPage *labels = openRoute<BarcodeLabelsPage>(fixture, "barcode-labels.index");
    QVERIFY(labels);
    // Read before the triggers and the change, as the value that storage must still hold at the
    // end.
    const QString before = fixture.session->settings().labelOptions().value("preset").toString();
    // The options are kept per branch.
    QueryBuilder::open()->execute("CREATE TRIGGER refuse_labels BEFORE INSERT ON branch_settings WHEN NEW.key = 'label_options' "
                                  "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Saving may insert a new row or update an existing one, so both are refused. Only the
    // label_options key is affected, and other branch settings can still be written.
    QueryBuilder::open()->execute("CREATE TRIGGER refuse_labels_update BEFORE UPDATE ON branch_settings WHEN NEW.key = 'label_options' "
                                  "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    labels->setOption("preset", "a4_24");
    labels->saveOptions();
    // The toast is the sign that the save has failed, so the two values are compared only after
    // it. The page keeps the user's choice while the stored preset stays unchanged.
    QTRY_VERIFY(!fixture.toasts->toasts().isEmpty());
    QCOMPARE(labels->options().value("preset").toString(), QString("a4_24"));
    QCOMPARE(fixture.session->settings().labelOptions().value("preset").toString(), before);
}

void tst_LabelScreens::settingsPreviewComesFromTheCatalogue()
{
    ScreenFixture fixture("en");
    registerPrintingPages();
    fixture.signInOnboardedAdmin();
    // Checked first, so that a missing source fails here and not as an empty result from build().
    QVERIFY(CatalogPreviewSource::installed());
    // No product has an image: the eight built-in samples stand in.
    const std::optional<QString> html = CatalogPreviewSource::build(
        *fixture.session, {"column_list", QJsonObject{{"show_price", true}, {"group_by_category", true}, {"show_offer", true}}, true, false});
    QVERIFY(html);
    // seedShop() is not called in this test. The last sample's name shows that the list runs
    // through to the eighth, and the category below that grouping was applied.
    QVERIFY(html->contains("Sample Product 8"));
    QVERIFY(html->contains("Sample Category 2"));
}

void tst_LabelScreens::pageNamesTheCodesPrintedWithoutBars()
{
    ScreenFixture fixture("ar");
    registerPrintingPages();
    fixture.signInOnboardedAdmin();
    RouterView &view = fixture.show(QSize(1366, 768));
    BarcodeLabelsPage *labels = openRoute<BarcodeLabelsPage>(fixture, "barcode-labels.index");
    QVERIFY(labels);
    labels->setOption("preset", "roll_38x25");
    auto *note = labels->findChild<QLabel *>("labelsWithoutBars");
    QVERIFY(note);
    // Adds a row straight to the store with no product behind it. The key doubles as the name and
    // differs for each code.
    const auto add = [&](const QString &key, const QString &code) {
        LabelRow row;
        row.key = key;
        row.name = key;
        row.barcode = code;
        labels->store().add(row);
    };
    add("p-1", "4006381333931");
    QVERIFY(note->isHidden());
    // Both codes have 30 characters, so only their encoding differs. Code 128 puts two digits in
    // one symbol but a letter in each: 15 symbols of 11 modules make 165, against 330 for the
    // letters, before the start, check and stop symbols.
    const QString digits = "123456789012345678901234567890";
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD";
    add("p-2", digits);
    add("p-3", letters);
    QVERIFY(note->isVisible());
    QVERIFY(note->text().startsWith(QString::fromUtf8("تُطبع أرقامًا فقط")));
    // The code that fits must stay out of the note even while the other two are listed.
    QVERIFY(note->text().contains(digits) && note->text().contains(letters) && !note->text().contains("4006381333931"));
    QVERIFY(shoot(&view, "printing-labels-without-bars-ar"));
    // On the sheet's wider label the digits fit as bars in digit pairs; the letters still do not.
    labels->setOption("preset", "a4_24");
    // There is no wait after the preset changes, so the note has to be worked out again within
    // setOption() itself.
    QVERIFY(!note->text().contains(digits));
    QVERIFY(note->text().contains(letters));
}

QTEST_MAIN(tst_LabelScreens)
#include "tst_LabelScreens.moc"
