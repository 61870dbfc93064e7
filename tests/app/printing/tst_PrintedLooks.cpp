/*
 * Lays out receipts, shift reports and kitchen tickets in Arabic and English at the printable
 * width of their paper, and fails when the content needs more room. Each data row names a locale,
 * a document, a design and a width. The test sets the shared translator, fills a receipt with
 * optional content and hands its settings, sale or items to the builder the row asks for. The
 * resulting HTML is both measured and drawn. The picture is saved before the width is checked, so
 * a row that overflows still leaves an image to look at.
 */
#include "app/i18n/Translator.h"
#include "app/printing/KitchenTicketDocument.h"
#include "app/printing/ReceiptDocument.h"
#include "app/printing/ShiftReportDocument.h"
#include "DocumentSamples.h"
#include "host/print/engine/DocumentRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTextDocument>
#include <QtTest>

// The documents as they come out of the renderer, in both directions: they fit their paper
// (nothing runs past the edge) and are written as PNG files to look at.
class tst_PrintedLooks : public QObject
{
    Q_OBJECT

private slots:
    void fitsThePaper_data();
    void fitsThePaper();
};

namespace {

QString logoDataUrl()
{
    QImage logo(240, 120, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the corners outside the rounded shape would be
    // noise without this fill.
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setBrush(QColor("#3b82f6"));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(0, 0, 240, 120), 24, 24);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
}

ReceiptDocument::Input fullReceipt(const QString &design, bool arabic)
{
    ReceiptDocument::Input input = samples::receipt(design);
    input.settings.logo = logoDataUrl();
    input.settings.address = arabic ? "الرياض، شارع الملك فهد" : "12 King Fahd Road, Riyadh";
    input.settings.taxNumber = "300123456700003";
    input.settings.mobile = "0551234567";
    input.settings.storeName = arabic ? "متجر الزاوية" : "Corner Shop";
    // QJsonObject is a value: options and the objects inside it are copies, so each changed one
    // has to be inserted back, and options itself is stored in the settings last.
    QJsonObject options = input.settings.options;
    QJsonObject fields = options.value("fields").toObject();
    for (const char *key : {"address", "tax_number", "mobile"})
        fields.insert(key, true);
    options.insert("fields", fields);
    QJsonObject columns = options.value("columns").toObject();
    for (const char *key : {"idx", "unit", "tax", "discount"})
        columns.insert(key, true);
    options.insert("columns", columns);
    QJsonObject totals = options.value("totals").toObject();
    totals.insert("paid", true);
    totals.insert("remaining", true);
    options.insert("totals", totals);
    options.insert("footer_message", arabic ? "شكراً لزيارتكم\nنرجو أن نراكم قريباً" : "Thanks for shopping with us\nSee you soon");
    input.settings.options = options;
    input.sale.customerName = arabic ? "أحمد علي" : "Ahmed Ali";
    input.items.clear();
    const QStringList names = arabic ? QStringList{"شاورما دجاج", "عصير برتقال طازج كبير", "بطاطس"}
                                     : QStringList{"Chicken Shawarma", "Fresh Orange Juice, Large", "Fries"};
    for (int i = 0; i < names.size(); ++i) {
        PrintedLine line = samples::line(names.at(i), i + 1, 57.5 - i * 10, 15);
        line.unitShortName = arabic ? "حبة" : "pc";
        if (i == 1) {
            line.unitName = arabic ? "كرتون" : "Box";
            // With no short name the unit falls back to its full name, followed by its factor, as
            // in Box (×6).
            line.unitShortName.clear();
            line.unitFactor = 6;
        }
        if (i == 0)
            line.modifiers = QJsonArray{QJsonObject{{"id", 1}, {"name", arabic ? "جبنة إضافية" : "Extra cheese"}, {"price", 2}}};
        input.items.append(line);
    }
    return input;
}

} // namespace

void tst_PrintedLooks::fitsThePaper_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("design");
    QTest::addColumn<double>("widthMm");

    for (const char *locale : {"ar", "en"}) {
        // 201.08 mm is 760 CSS pixels at 96 to the inch (760 × 25.4 / 96), the maximum width of
        // the A4 page.
        for (const auto &[design, width] : {std::pair{"thermal_58", 54.0}, std::pair{"thermal_80", 74.0}, std::pair{"a4", 201.08}})
            QTest::newRow(qPrintable(QString("%1 receipt %2").arg(locale, design))) << locale << "receipt" << design << width;
        QTest::newRow(qPrintable(QString("%1 shift report").arg(locale))) << locale << "shift" << "thermal_80" << 74.0;
        QTest::newRow(qPrintable(QString("%1 ticket").arg(locale))) << locale << "ticket" << "thermal_80" << 74.0;
    }
}

void tst_PrintedLooks::fitsThePaper()
{
    QFETCH(QString, locale);
    QFETCH(QString, document);
    QFETCH(QString, design);
    QFETCH(double, widthMm);
    // The translator is one instance for the whole process, so the locale of the previous row
    // would still apply if it were not set before building.
    Translator::instance().setLocale(locale);
    const bool arabic = locale == "ar";
    const ReceiptDocument::Input receipt = fullReceipt(design, arabic);
    QString html;
    if (document == "receipt")
        html = ReceiptDocument::build(receipt);
    else if (document == "shift")
        html = ShiftReportDocument::build(samples::shift(), receipt.settings);
    else
        html = KitchenTicketDocument::build(receipt.sale, {{1, arabic ? "المشويات" : "Grill", receipt.items}}, design,
                                            receipt.settings.storeName);

    const double widthPx = DocumentRenderer::mmToCssPx(widthMm);
    // Laid out at the paper width, the document reports a larger ideal width when something in it,
    // such as a table column or a long word, cannot shrink to fit.
    auto laidOut = DocumentRenderer::layout(html, widthPx);
    // 203 dpi, the resolution of receipt printers.
    const double scale = 203.0 / DocumentRenderer::CssDpi;
    // The pixel width is cut to a whole number: 74 mm is 591.4 dots at 203 dpi, so the image is
    // 591 wide.
    const QImage image = DocumentRenderer::renderImage(html, int(widthPx * scale), scale);
    QVERIFY(!image.isNull());
    const QString folder = qEnvironmentVariable("QUVENDA_PRINT_SNAPSHOTS", QDir::current().filePath("print-snapshots"));
    QDir().mkpath(folder);
    // Document, design and locale together differ for every row, so no picture overwrites another
    // from the same run.
    QVERIFY(image.save(QDir(folder).filePath(QString("%1-%2-%3.png").arg(document, design, locale))));
    // A border line may stand out by its own width.
    QVERIFY2(laidOut->idealWidth() <= widthPx + 2,
             qPrintable(QString("%1 px of content on %2 px of paper").arg(laidOut->idealWidth()).arg(widthPx)));

}

QTEST_MAIN(tst_PrintedLooks)
#include "tst_PrintedLooks.moc"
