/*
 * Follows barcode labels from the choice of symbology, through the number of labels that stock
 * lines ask for and the search list, to the finished page. Rows from row() and options from
 * labelOptions() become HTML in LabelDocument, which is printed on the test queue, handed to the
 * print dialog or rendered straight to a PDF or an image. The result is then measured in dots with
 * darkRuns() or read back with decode(). Tests that need a catalog open their own CatalogFixture.
 * The translator is shared by all of them, so the test that changes the locale sets it back to
 * English at its end.
 */
#include "app/catalog/CatalogFixture.h"
#include "app/printing/HostPrinting.h"
#include "support/TestPrinter.h"

#include "app/i18n/Translator.h"
#include "app/printing/BarcodeLabelStore.h"
#include "app/printing/BarcodeSymbology.h"
#include "app/printing/LabelDocument.h"
#include "app/printing/LabelPreset.h"
#include "app/printing/LabelPrinter.h"
#include "app/printing/LabelRows.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintSettings.h"
#include "host/print/engine/DocumentRenderer.h"

#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <ZXing/ReadBarcode.h>

namespace {

// A price of 0 leaves the price text empty, while 19.5 becomes "19.50". The key is built from the
// code, so two rows with the same code share a key.
LabelRow row(const QString &name, const QString &code, double price = 0, int qty = 1)
{
    LabelRow label;
    label.key = "p-" + code;
    label.name = name;
    label.barcode = code;
    label.salePrice = price;
    label.price = price ? QString::number(price, 'f', 2) : QString();
    label.qty = qty;
    return label;
}

// The common starting point: store name, name, price and code are shown, the three date lines are
// not. Tests insert over single keys to switch lines on or off.
QJsonObject labelOptions(const QString &preset)
{
    return {{"preset", preset},     {"show_store_name", true}, {"show_name", true},           {"show_price", true},
            {"show_code", true},    {"store_name", "Corner"},  {"show_packing_date", false}, {"show_expiry_date", false},
            {"show_expire_after", false}};
}

// Prints straight to the test queue; the sheet test changes print_mode to reach the dialog
// instead.
PrintSettings silentSettings()
{
    PrintSettings settings;
    settings.design = "thermal_80";
    settings.options = {{"print_mode", "silent"}, {"printer_name", TestPrinter::queue()}};
    return settings;
}

// The widths of the dark runs across one row of an image.
QList<int> darkRuns(const QImage &image, int y)
{
    // A pixel with a gray below 128 counts as dark. Two dark pixels, a light one and a dark one
    // give {2, 1}; the last run touches the right edge and is added after the loop. A row without
    // dark pixels gives an empty list, which sheetNameKeepsClearOfTheBars() takes as a blank row.
    QList<int> runs;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) {
            ++run;
        } else if (run) {
            runs.append(run);
            run = 0;
        }
    }
    if (run)
        runs.append(run);
    return runs;
}

// The view only points at the pixels of the gray copy, so that copy has to live until
// ReadBarcode() returns. The row length in bytes is passed along because QImage pads its rows. An
// empty string means that nothing was read, which is the expected answer for a page without bars.
QString decode(const QImage &picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::Code128);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

} // namespace

class tst_BarcodeLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void symbology_data();
    void symbology();
    void modulesAreWholeDots_data();
    void modulesAreWholeDots();
    void tooLongToDrawPrintsItsDigits();
    void countsForLines();
    void searchPagesProductsThenUnits();
    void rollsPrintAtTheLabelSize_data();
    void rollsPrintAtTheLabelSize();
    void sheetPrintsTwentyFourAPage();
    void bluetoothLabelIsCentredInWholeDots();
    void numericCodesTakeDigitPairs();
    void barsReadAtTwoDotsOf203Dpi_data();
    void barsReadAtTwoDotsOf203Dpi();
    void labelsStayInsideTheirSticker_data();
    void labelsStayInsideTheirSticker();
    void sheetNameKeepsClearOfTheBars();

private:
    // Built before the first slot and kept until the last, so the host's print queue outlives each
    // test's PrintDispatch.
    HostPrinting m_host;
};

void tst_BarcodeLabels::initTestCase()
{
    Translator::instance().setLocale("en");
    // Stops the whole run, including the tests that only look at images or HTML.
    if (!TestPrinter::available())
        QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
}

void tst_BarcodeLabels::symbology_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("symbology");
    QTest::newRow("EAN-13 with its check digit") << "4006381333931" << "EAN13";
    // With weights 1 and 3 in turn the first twelve digits add up to 89, so the check digit has to
    // be 1. Ending in 2, the code is no EAN-13 and falls back to Code 128 instead of being
    // refused.
    QTest::newRow("EAN-13 with a wrong check digit") << "4006381333932" << "CODE128";
    QTest::newRow("five digits") << "12345" << "CODE128";
    QTest::newRow("EAN-8") << "96385074" << "EAN8";
    QTest::newRow("letters") << "SKU-7" << "CODE128";
}

void tst_BarcodeLabels::symbology()
{
    QFETCH(QString, code);
    QFETCH(QString, symbology);
    QCOMPARE(barcode::symbologyName(barcode::symbologyFor(code)), symbology);
    QVERIFY(barcode::encode(code).has_value());
}

void tst_BarcodeLabels::modulesAreWholeDots_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("width");
    // Neither 300 nor 413 is a multiple of the 95 modules of an EAN-13, so dots are left over, and
    // these must go to the margins and not into the bars.
    QTest::newRow("EAN-13 on 300 dots") << "4006381333931" << 300;
    QTest::newRow("EAN-13 on 413 dots") << "4006381333931" << 413;
    QTest::newRow("Code 128 on 250 dots") << "AB-1234" << 250;
}

void tst_BarcodeLabels::modulesAreWholeDots()
{
    QFETCH(QString, code);
    QFETCH(int, width);
    const barcode::Modules modules = *barcode::encode(code);
    const int scale = barcode::pixelsPerModule(modules, width);
    QVERIFY(scale >= 1);
    const QImage image = *barcode::render(modules, width, 40);
    // The image is 40 rows high, so row 20 cuts through the middle. With a scale of 2, runs of 2,
    // 4, 6 or 8 dots pass, and a run of 3 would mean a bar that was stretched or smoothed.
    for (int run : darkRuns(image, 20))
        QCOMPARE(run % scale, 0);
    // Centred, quiet zones inside the image.
    int first = 0;
    while (qGray(image.pixel(first, 20)) >= 128)
        ++first;
    int last = image.width() - 1;
    while (qGray(image.pixel(last, 20)) >= 128)
        --last;
    QVERIFY(first >= modules.quietLeft * scale);
    QVERIFY(image.width() - 1 - last >= modules.quietRight * scale);
    // What remains on each side beyond the quiet zone may differ by one dot, since an odd
    // remainder cannot be halved.
    QVERIFY(qAbs((first - modules.quietLeft * scale) - (image.width() - 1 - last - modules.quietRight * scale)) <= 1);
    // Doubling the picture gives the decoder more dots to a module and keeps the modules whole.
    QCOMPARE(decode(image.scaled(image.width() * 2, 80)), code);
}

void tst_BarcodeLabels::tooLongToDrawPrintsItsDigits()
{
    // Code 128 carries ASCII only; a code wider than one dot a module allows is not drawn.
    QVERIFY(!barcode::encode(QString::fromUtf8("حليب-1")).has_value());
    // The 26 letters alone take 26 x 11 = 286 modules, so even at one dot each they do not fit 100
    // dots.
    const barcode::Modules modules = *barcode::encode("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QVERIFY(!barcode::render(modules, 100, 40).has_value());

    QJsonObject options = labelOptions("roll_38x25");
    // With the code line off, the digits can only show up because they replace the bars. The first
    // check looks for the code between > and <, as the full text of an element, so the same digits
    // in an attribute would not count.
    options.insert("show_code", false);
    const QString drawable = LabelDocument::single(row("Tea", "4006381333931"), options);
    QVERIFY(!drawable.contains(">4006381333931<"));
    const QString digitsOnly = LabelDocument::single(row("Tea", QString::fromUtf8("حليب-1")), options);
    QVERIFY(digitsOnly.contains(QString::fromUtf8("حليب-1")));
}

void tst_BarcodeLabels::countsForLines()
{
    CatalogFixture db;
    CatalogFixture::Product box;
    box.name = "Rice";
    box.barcode = "4006381333931";
    box.salePrice = 12;
    const qint64 rice = CatalogFixture::addProduct(box);
    const qint64 boxUnit = CatalogFixture::addUnit("Box", "bx");
    // The box has no barcode of its own, so a line received in boxes is counted in single
    // products.
    QueryBuilder::table("product_units").insert({{"product_id", rice}, {"unit_id", boxUnit}, {"factor", 12}, {"barcode", QVariant()}});
    const qint64 cartonUnit = CatalogFixture::addUnit("Carton", "ct");
    const qint64 carton = QueryBuilder::table("product_units")
                              .insert({{"product_id", rice}, {"unit_id", cartonUnit}, {"factor", 24}, {"barcode", "96385074"}, {"sale_price", 250}})
                              .lastInsertId;
    const qint64 plain = CatalogFixture::addProduct("No code");

    const QList<LabelRow> rows = labelrows::forLines({
        {rice, QVariant(), 2.5, 12, "2026-01-02", ""},        // boxes without their own barcode: 30 of the product
        {rice, QVariant(), 0.00001, 1, "2026-05-05", ""},     // a sliver still makes one label
        {rice, carton, 3, 24, "", ""},                         // the carton's own barcode: 3 of it
        {plain, QVariant(), 4, 1, "", ""},                     // no barcode: left out
        {rice, QVariant(), 0, 1, "", ""},                      // nothing received
    });
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).key, QString("p-%1").arg(rice));
    // 2.5 boxes x 12 = 30, and the sliver adds 1. Both lines fall under the product's key, and the
    // merged row keeps the packing date of the first.
    QCOMPARE(rows.at(0).qty, 31);
    QCOMPARE(rows.at(0).packingDate, QString("2026-01-02"));
    QCOMPARE(rows.at(1).key, QString("u-%1").arg(carton));
    QCOMPARE(rows.at(1).qty, 3);
    QCOMPARE(rows.at(1).name, QString("Rice (Carton)"));
    QCOMPARE(rows.at(1).unit, QString("ct"));
    // A fraction is rounded up to one more label, but an excess as small as 0.00001 is ignored, so
    // noise in a calculated quantity prints nothing extra. The sliver line above shows that a
    // quantity above zero still gives at least one.
    QCOMPARE(labelrows::labelCount(2.0002), 3);
    QCOMPARE(labelrows::labelCount(2.00001), 2);
}

void tst_BarcodeLabels::searchPagesProductsThenUnits()
{
    CatalogFixture db;
    // 35 products with a code, the first five also with a pack code, make 40 results: more than
    // one page of 30, with the change from products to units on the second page. The number is
    // padded to two digits, so "item 07" can match one name only.
    for (int i = 0; i < 35; ++i) {
        CatalogFixture::Product p;
        p.name = QString("Item %1").arg(i, 2, 10, QChar('0'));
        p.barcode = QString("CODE%1").arg(i);
        const qint64 id = CatalogFixture::addProduct(p);
        if (i < 5)
            QueryBuilder::table("product_units").insert({{"product_id", id}, {"factor", 6}, {"barcode", QString("PACK%1").arg(i)}});
    }
    CatalogFixture::addProduct("Without code");
    BarcodeLabelStore store;
    store.searchProducts("");
    QCOMPARE(store.results().size(), 30);
    QVERIFY(store.hasMore());
    store.loadMore();
    QCOMPARE(store.results().size(), 40);
    // The products fill indexes 0 to 34 and the units 35 to 39. The product without a code is in
    // neither part.
    QVERIFY(store.results().at(34).key.startsWith("p-"));
    QVERIFY(store.results().at(35).key.startsWith("u-"));
    QVERIFY(!store.hasMore());

    store.searchProducts("item 07");
    QCOMPARE(store.results().size(), 1);
    // Adding the same result again raises its count instead of making a second item: 2 + 1 + 1 = 4
    // labels.
    store.add(store.results().first(), 2);
    store.add(store.results().first());
    store.addAllResults();
    QCOMPARE(store.items().size(), 1);
    QCOMPARE(store.totalLabels(), 4);
}

void tst_BarcodeLabels::rollsPrintAtTheLabelSize_data()
{
    QTest::addColumn<QString>("preset");
    // Page sizes are in points: 38 / 25.4 x 72 = 107.72 and 25 / 25.4 x 72 = 70.87.
    QTest::addColumn<QSizeF>("pagePt");
    QTest::addColumn<QList<int>>("decodesAt");
    // Modules of at least two dots of a 203-dpi head read back at 203 and 300 dpi alike.
    QTest::newRow("38 x 25") << "roll_38x25" << QSizeF(107.72, 70.87) << QList<int>{203, 300};
    QTest::newRow("50 x 25") << "roll_50x25" << QSizeF(141.73, 70.87) << QList<int>{203, 300};
}

void tst_BarcodeLabels::rollsPrintAtTheLabelSize()
{
    QFETCH(QString, preset);
    QFETCH(QSizeF, pagePt);
    QFETCH(QList<int>, decodesAt);
    PrintDispatch dispatch;
    QSignalSpy queued(&dispatch, &PrintDispatch::queued);
    // Read before printing, so that only this test's job is picked up afterwards.
    const int before = TestPrinter::lastJobId();
    LabelPrinter::printLabels({row("Green Tea", "4006381333931", 19.5)}, labelOptions(preset), silentSettings(), dispatch, {});
    QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 1, 15000);
    const QStringList jobs = TestPrinter::jobFilesAfter(before, 1);
    QCOMPARE(jobs.size(), 1);
    const QList<QSizeF> pages = TestPrinter::pageSizesPt(jobs.first());
    QCOMPARE(pages.size(), 1);
    QVERIFY2(qAbs(pages.first().width() - pagePt.width()) < 0.5 && qAbs(pages.first().height() - pagePt.height()) < 0.5,
             qPrintable(QString("%1 x %2").arg(pages.first().width()).arg(pages.first().height())));
    const QString text = TestPrinter::text(jobs.first());
    QVERIFY(text.contains("Green Tea"));
    QVERIFY(text.contains("19.50"));

    // The bars decode from the printed page at a label printer's resolutions.
    for (int dpi : decodesAt) {
        QTemporaryDir dir;
        QProcess render;
        // A thermal head prints whole dots: no smoothing.
        render.start("pdftoppm", {"-r", QString::number(dpi), "-aa", "no", "-aaVector", "no", "-png", "-singlefile", jobs.first(), dir.filePath("page")});
        QVERIFY(render.waitForFinished(30000));
        QImage picture(dir.filePath("page.png"));
        QVERIFY(!picture.isNull());
        QCOMPARE(decode(picture), QString("4006381333931"));
    }
}

void tst_BarcodeLabels::sheetPrintsTwentyFourAPage()
{
    // The sheet goes through the print dialog: its page and full-page layout, then the renderer.
    PrintDispatch dispatch;
    // In preview mode the dispatch asks for the dialog with the HTML and the layout as arguments.
    // The test takes the dialog's place and renders that HTML itself.
    QSignalSpy dialog(&dispatch, &PrintDispatch::dialogLayoutRequested);
    PrintSettings settings = silentSettings();
    settings.options.insert("print_mode", "preview");
    LabelPrinter::printLabels({row("Milk", "96385074", 4, 30)}, labelOptions("a4_24"), settings, dispatch, {});
    QCOMPARE(dialog.size(), 1);
    const QString html = dialog.first().at(0).toString();
    const PrintLayout layout = dialog.first().at(1).value<PrintLayout>();
    QVERIFY(layout.fullPage);
    QCOMPARE(layout.page->widthMm, 210.0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("sheet.pdf");
    {
        // The writer has its own block because the PDF is complete only once the writer is
        // destroyed, and it is read right after.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QVERIFY(DocumentRenderer::renderPages(html, writer));
    }
    QCOMPARE(TestPrinter::pageSizesPt(pdf).size(), 2);
    // Page one holds 24 labels, page two the other 6.
    for (const auto &[page, labels] : {std::pair{1, 24}, std::pair{2, 6}}) {
        QProcess text;
        text.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(text.readAllStandardOutput()).count("Milk"), labels);
    }
}

void tst_BarcodeLabels::bluetoothLabelIsCentredInWholeDots()
{
    const LabelPreset &preset = findLabelPreset("roll_38x25");
    // 8 dots to a millimetre make 38 mm 304 dots wide. Centred on a 576-dot head that leaves (576
    // - 304) / 2 = 136 dots on each side, the start column used below.
    QCOMPARE(int(LabelPrinter::bitmapPixelsPerMm(preset, 576) * preset.widthMm), 304);
    QJsonObject options = labelOptions("roll_38x25");
    options.insert("show_store_name", false);
    const QImage image = LabelPrinter::bitmap(row("Tea", "4006381333931"), options, 576,
                                              [](const QString &html, int width) { return DocumentRenderer::renderImage(html, width, 1.0); });
    QCOMPARE(image.width(), 576);
    // The bars lie inside the label's 304 dots that start at column 136, modules whole.
    const barcode::Modules modules = *barcode::encode("4006381333931");
    // Searches from the top for the first row with enough dark runs to be bars. count(true) gives
    // dark modules, and one bar may span several of them, so half that number is asked for; rows
    // of text are expected to have fewer runs.
    int barsRow = -1;
    for (int y = 0; y < image.height() && barsRow < 0; ++y) {
        if (darkRuns(image, y).size() >= modules.bars.count(true) / 2)
            barsRow = y;
    }
    QVERIFY(barsRow >= 0);
    int first = 0;
    while (qGray(image.pixel(first, barsRow)) >= 128)
        ++first;
    int last = image.width() - 1;
    while (qGray(image.pixel(last, barsRow)) >= 128)
        --last;
    QVERIFY2(first >= 136 && last < 136 + 304, qPrintable(QString("%1..%2").arg(first).arg(last)));
    const QList<int> runs = darkRuns(image, barsRow);
    // The narrowest run stands for one module, and the others must be multiples of it. This shows
    // that the bars were not rescaled after they were drawn.
    const int narrowest = *std::min_element(runs.begin(), runs.end());
    for (int run : runs)
        QCOMPARE(run % narrowest, 0);
}

void tst_BarcodeLabels::numericCodesTakeDigitPairs()
{
    // Start, a symbol a digit pair, check, stop: 30 digits in 200 modules, 30 letters in 365.
    QCOMPARE(barcode::encode("123456789012345678901234567890")->bars.size(), 11 + 15 * 11 + 11 + 13);
    QCOMPARE(barcode::encode("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD")->bars.size(), 11 + 30 * 11 + 11 + 13);
    // Ten digits make five pairs: 11 + 55 + 11 + 13 = 90 modules.
    QCOMPARE(barcode::encode("2026000105")->bars.size(), 11 + 5 * 11 + 11 + 13);
}

void tst_BarcodeLabels::barsReadAtTwoDotsOf203Dpi_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("bars");
    // At a quarter millimetre a module, the 200 modules of the digits need 50 mm before any quiet
    // zone: too much for the 38 and 50 mm rolls, but not for a sheet label of 70 mm. The letters
    // take 365 modules, about 91 mm, and fit none of the presets. Twelve digits need 101 modules,
    // about 25 mm.
    const QString digits30 = "123456789012345678901234567890";
    const QString letters30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD";
    QTest::newRow("EAN-13 on 38 x 25") << "roll_38x25" << "4006381333931" << true;
    QTest::newRow("12 digits on 38 x 25") << "roll_38x25" << "202612170042" << true;
    QTest::newRow("short letters on 38 x 25") << "roll_38x25" << "AB-12" << true;
    QTest::newRow("30 digits on 38 x 25") << "roll_38x25" << digits30 << false;
    QTest::newRow("30 digits on 50 x 25") << "roll_50x25" << digits30 << false;
    QTest::newRow("30 digits on the sheet") << "a4_24" << digits30 << true;
    QTest::newRow("30 letters on the sheet") << "a4_24" << letters30 << false;
    QTest::newRow("30 letters on 58 x 40") << "roll_58x40" << letters30 << false;
}

// Modules of at least a quarter millimetre (two dots of a 203-dpi head) that read back from
// the printed page; a code too long for them prints its digits and is named on the page.
void tst_BarcodeLabels::barsReadAtTwoDotsOf203Dpi()
{
    QFETCH(QString, preset);
    QFETCH(QString, code);
    QFETCH(bool, bars);
    QJsonObject options = labelOptions(preset);
    options.insert("show_code", false);
    QCOMPARE(LabelDocument::drawsBars(code, options), bars);
    // Two rows carry the code under test, yet it must be named once. The EAN-13 between them fits
    // every preset used here and must not be named.
    QCOMPARE(LabelDocument::codesWithoutBars({row("Tea", code), row("Milk", "4006381333931"), row("Tea again", code)}, options),
             bars ? QStringList() : QStringList{code});

    QTemporaryDir dir;
    const QString pdf = dir.filePath("label.pdf");
    {
        const LabelPreset &size = findLabelPreset(preset);
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        const double w = size.sheet ? 210 : size.widthMm;
        const double h = size.sheet ? 297 : size.heightMm;
        // The page size is given with its short side first and turned by the orientation: a 38 x
        // 25 label becomes 25 x 38 in landscape, while the A4 sheet stays upright.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, "", QPageSize::ExactMatch),
                                         w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        QVERIFY(DocumentRenderer::renderPages(LabelDocument::build({row("Tea", code, 3)}, options), writer));
    }
    // Without bars the digits stand in (on as many lines as they take), even with the code's
    // digits switched off.
    const QString text = TestPrinter::text(pdf).remove(QRegularExpression("\\s"));
    QCOMPARE(text.contains(code), !bars);
    QProcess render;
    render.start("pdftoppm", {"-r", "203", "-aa", "no", "-aaVector", "no", "-png", "-singlefile", pdf, dir.filePath("page")});
    QVERIFY(render.waitForFinished(30000));
    const QImage picture(dir.filePath("page.png"));
    // A page that shows digits instead of bars must not read as any code.
    QCOMPARE(decode(picture), bars ? code : QString());
    if (!bars)
        return;
    // The narrowest bar at 600 dpi: a quarter millimetre is 5.9 dots.
    QProcess fine;
    // The first label is enough (a whole A4 page at 600 dpi is too big a picture).
    fine.start("pdftoppm", {"-r", "600", "-aa", "no", "-aaVector", "no", "-x", "0", "-y", "0", "-W", "1600", "-H", "850", "-png",
                            "-singlefile", pdf, dir.filePath("fine")});
    QVERIFY(fine.waitForFinished(30000));
    const QImage detail(dir.filePath("fine.png"));
    int narrowest = detail.width();
    for (int y = 0; y < detail.height(); ++y) {
        const QList<int> runs = darkRuns(detail, y);
        // Rows with 20 or more dark runs are taken as bars; other rows would bring in thin strokes
        // of letters. The shortest code, AB-12, still passes the limit: seven symbols of three
        // bars and a stop of four make 25.
        if (runs.size() >= 20)
            narrowest = std::min(narrowest, *std::min_element(runs.begin(), runs.end()));
    }
    // The cast drops the fraction, so bars of 5 dots pass where the exact width is 5.9.
    QVERIFY2(narrowest >= int(barcode::MinModuleMm / 25.4 * 600), qPrintable(QString("narrowest bar %1 dots at 600 dpi").arg(narrowest)));
}

void tst_BarcodeLabels::labelsStayInsideTheirSticker_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("everything");
    const QString arabic = QString::fromUtf8("زيت زيتون بكر ممتاز معصور على البارد عبوة زجاجية كبيرة للعائلة مع غطاء محكم");
    const QString english = "Extra virgin olive oil, cold pressed, large family glass bottle with a tight lid";
    const QString unbroken = "Supercalifragilisticexpialidociousextravaganzaofflavours";
    // Each preset gets four rows: a long Arabic name with and without the date lines, a long
    // English name with them, and a single word that offers no blank to break at.
    for (const char *preset : {"roll_38x25", "roll_50x25", "roll_58x40", "a4_24"}) {
        QTest::addRow("%s Arabic", preset) << "ar" << preset << arabic << false;
        QTest::addRow("%s Arabic, every line on", preset) << "ar" << preset << arabic << true;
        QTest::addRow("%s English, every line on", preset) << "en" << preset << english << true;
        QTest::addRow("%s one long word", preset) << "en" << preset << unbroken << false;
    }
}

// However long the name and however many lines are switched on, a label's layout ends inside
// its sticker, its price with it.
void tst_BarcodeLabels::labelsStayInsideTheirSticker()
{
    QFETCH(QString, locale);
    QFETCH(QString, preset);
    QFETCH(QString, name);
    QFETCH(bool, everything);
    // Set for each row, so that none depends on the locale the row before it used.
    Translator::instance().setLocale(locale);
    QJsonObject options = labelOptions(preset);
    for (const char *key : {"show_packing_date", "show_expiry_date", "show_expire_after"})
        options.insert(key, everything);
    LabelRow label = row(name, "4006381333931", 19.5);
    label.packingDate = "2026-12-17";
    label.expiryDate = "2027-06-17";
    label.expireAfter = locale == "ar" ? QString::fromUtf8("6 أشهر") : "6 Months";
    const LabelPreset &size = findLabelPreset(preset);
    // Rows are whole pixels: the sheet's labels may round up by one.
    const double boxPx = DocumentRenderer::mmToCssPx(size.heightMm) + (size.sheet ? 1 : 0);
    const QString html = LabelDocument::single(label, options);
    // Lays the label out at the sticker's width and takes the height it needs, both in CSS pixels,
    // so the result can be held against boxPx.
    const double height = DocumentRenderer::documentHeight(html, DocumentRenderer::mmToCssPx(size.widthMm));
    // Every line switched on is more than a 25 mm roll holds beside bars of 5 mm: what does not
    // fit is cut off at the sticker's edge, the price above it still printed.
    if (!everything || size.heightMm > 25)
        QVERIFY2(height <= boxPx, qPrintable(QString("%1 px on a sticker of %2").arg(height).arg(boxPx)));
    // Printed on its own page the price is there.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("label.pdf");
    {
        QPdfWriter writer(pdf);
        const QSizeF paper = size.sheet ? QSizeF(210, 297) : QSizeF(size.widthMm, size.heightMm);
        writer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Millimeter, "", QPageSize::ExactMatch), QPageLayout::Portrait, QMarginsF()));
        QVERIFY(DocumentRenderer::renderPages(LabelDocument::build({label}, options), writer));
    }
    // Content that does not fit must not run on to a second page, which on a roll would be another
    // sticker.
    QCOMPARE(TestPrinter::pageSizesPt(pdf).size(), 1);
    const QString text = TestPrinter::text(pdf);
    QVERIFY2(text.contains("19.50"), qPrintable(text));
    // Labels higher than 25 mm have room for the date lines too, so there the expiry date must be
    // on the page.
    if (everything && size.heightMm > 25)
        QVERIFY2(text.contains("2027-06-17"), qPrintable(text));
    Translator::instance().setLocale("en");
}

void tst_BarcodeLabels::sheetNameKeepsClearOfTheBars()
{
    // A bold name with descenders over the bars of a sheet label, the bars last: white rows
    // between them.
    QJsonObject options = labelOptions("a4_24");
    // Only the name and the bars remain, so the lowest dark row of the image belongs to the bars.
    for (const char *key : {"show_store_name", "show_code", "show_price"})
        options.insert(key, false);
    const double scale = 8; // dots a CSS pixel
    const QImage image = DocumentRenderer::renderRichText(LabelDocument::single(row("Spicy yoghurt jug gyp", "4006381333931"), options),
                                                          int(DocumentRenderer::mmToCssPx(70) * scale), scale)
                             .convertToFormat(QImage::Format_Grayscale8);
    const auto dark = [&image](int y) { return !darkRuns(image, y).isEmpty(); };
    int barsBottom = image.height() - 1;
    while (barsBottom > 0 && !dark(barsBottom))
        --barsBottom;
    // Every row of the bars is the same row.
    const QList<int> bars = darkRuns(image, barsBottom);
    int barsTop = barsBottom;
    // Moves up while the row above has exactly the same runs; a white row or a row of text ends
    // it. The check for 20 runs then confirms that bars were found and not a line of letters,
    // since an EAN-13 has 30 bars.
    while (barsTop > 0 && darkRuns(image, barsTop - 1) == bars)
        --barsTop;
    QVERIFY(bars.size() >= 20);
    int textBottom = barsTop - 1;
    while (textBottom >= 0 && !dark(textBottom))
        --textBottom;
    QVERIFY(textBottom >= 0);
    // Counts the white rows strictly between the name and the bars. With the bars starting at row
    // 100 and the text ending at row 79 there are 20 rows; at 8 dots a pixel that is 2.5 CSS
    // pixels, or about 0.66 mm at 96 pixels an inch.
    const double gapMm = (barsTop - 1 - textBottom) / scale * 25.4 / DocumentRenderer::CssDpi;
    QVERIFY2(gapMm >= 0.5, qPrintable(QString("%1 mm between the name and the bars").arg(gapMm)));
}

QTEST_MAIN(tst_BarcodeLabels)
#include "tst_BarcodeLabels.moc"
