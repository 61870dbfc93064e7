/*
 * Compares two ways of laying out the same printable HTML: the fast layout and Qt's rich text.
 * Documents made by the program must be accepted by the fast layout and come out pixel for pixel
 * like rich text, in Arabic and English and at several widths and scales. HTML outside what the
 * fast layout handles must be refused by it and still render through rich text. The helpers build
 * the documents for the current locale and save both pictures next to each other, so a mismatch
 * can be looked at.
 */
#include "app/i18n/Translator.h"
#include "app/printing/KitchenTicketDocument.h"
#include "app/printing/ReceiptDocument.h"
#include "app/printing/ShiftReportDocument.h"
#include "DocumentSamples.h"
#include "host/print/engine/DocumentRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QTextDocument>
#include <QtTest>

// The fast layout of the program's own documents against QTextDocument laying out the same
// HTML: the same height and the same ink, in both directions, at screen and printer scale.
class tst_FastLayoutParity : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeRichText_data();
    void looksLikeRichText();
    void othersGoToRichText_data();
    void othersGoToRichText();
};

namespace {

// Thirty lines with most optional parts switched on make a tall receipt, in which small errors in
// row height would add up to a visible shift.
ReceiptDocument::Input longReceipt(bool arabic)
{
    ReceiptDocument::Input input = samples::receipt();
    input.items.clear();
    for (int i = 0; i < 30; ++i) {
        // Quantities cycle through 1, 2 and 3 and prices rise from 12.50 to 41.50, so the columns
        // hold texts of varying width.
        PrintedLine line = samples::line(arabic ? QStringLiteral("صنف رقم %1 بطعم البرتقال").arg(i + 1) : QStringLiteral("Item number %1, orange").arg(i + 1),
                                         1 + i % 3, 12.5 + i, 15);
        line.unitShortName = arabic ? QStringLiteral("حبة") : QStringLiteral("pc");
        if (i % 7 == 3)
            line.modifiers = QJsonArray{QJsonObject{{"id", 1}, {"name", arabic ? "جبنة إضافية" : "Extra cheese"}, {"price", 2}}};
        input.items.append(line);
    }
    QJsonObject options = input.settings.options;
    QJsonObject columns = options.value("columns").toObject();
    for (const char *key : {"idx", "unit", "tax"})
        columns.insert(key, true);
    options.insert("columns", columns);
    QJsonObject totals = options.value("totals").toObject();
    totals.insert("paid", true);
    totals.insert("remaining", true);
    options.insert("totals", totals);
    // The line break inside the message makes the footer span two lines.
    options.insert("footer_message", arabic ? "شكراً لزيارتكم\nنرجو أن نراكم قريباً" : "Thanks for shopping with us\nSee you soon");
    input.settings.options = options;
    input.settings.address = arabic ? "الرياض، شارع الملك فهد" : "12 King Fahd Road, Riyadh";
    input.settings.taxNumber = "300123456700003";
    input.settings.mobile = "0551234567";
    QJsonObject fields = options.value("fields").toObject();
    for (const char *key : {"address", "tax_number", "mobile"})
        fields.insert(key, true);
    // The fields go directly into the settings because the local options were already copied there
    // above. Assigning that local copy again after this point would drop them.
    input.settings.options.insert("fields", fields);
    input.sale.customerName = arabic ? "أحمد علي" : "Ahmed Ali";
    return input;
}

// A logo of `width` x `height` dots, as a data URL.
QString logo(int width, int height)
{
    QImage logo(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it must be cleared before drawing. Transparency also
    // remains in the corners outside the rounded shape.
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setBrush(QColor("#3b82f6"));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(0, 0, width, height), 12, 12);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
}

// Builds the document for a test row in the language of the current locale, which must therefore
// be set first. A name that matches none of the cases below gives a kitchen ticket.
QString document(const QString &name, const QString &design)
{
    const bool arabic = Translator::instance().isRtl();
    ReceiptDocument::Input receipt = samples::receipt(design);
    if (name == "receipt")
        return ReceiptDocument::build(receipt);
    if (name.startsWith("receipt with logo")) {
        // A wide logo, and a narrow one whose centre falls between two dots.
        receipt.settings.logo = name.endsWith("narrow") ? logo(33, 100) : logo(240, 120);
        // Setting a logo is paired with switching on its field, and both changes go into this
        // receipt alone.
        QJsonObject fields = receipt.settings.options.value("fields").toObject();
        fields.insert("logo", true);
        receipt.settings.options.insert("fields", fields);
        return ReceiptDocument::build(receipt);
    }
    if (name == "long receipt") {
        ReceiptDocument::Input input = longReceipt(arabic);
        // longReceipt() starts from the default sample, so the requested design has to be put in
        // afterwards.
        input.settings.design = design;
        return ReceiptDocument::build(input);
    }
    if (name == "shift report")
        return ShiftReportDocument::build(samples::shift(), receipt.settings);
    // The first six lines include number 3, so the ticket also contains an item with a modifier.
    return KitchenTicketDocument::build(receipt.sale, {{1, arabic ? "المشويات" : "Grill", longReceipt(arabic).items.mid(0, 6)}}, design,
                                        receipt.settings.storeName);
}

// Pixels whose grey levels differ by more than `levels`.
int differingPixels(const QImage &a, const QImage &b, int levels)
{
    int count = 0;
    // Rows beyond the shorter image are not compared, so a difference in height has to be checked
    // separately.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        // Reading a row as QRgb requires 32 bits per pixel in both images, and the second must be
        // at least as wide as the first.
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        // The comparison is strict, so with a level of 0 a dot counts as soon as its grey differs
        // at all. Colours that share the same grey are not counted.
        for (int x = 0; x < a.width(); ++x)
            count += std::abs(qGray(left[x]) - qGray(right[x])) > levels;
    }
    return count;
}

// The fast layout is on the left and rich text on the right, with a grey gap of 8 dots. The canvas
// takes the height of the taller one so that surplus rows remain visible.
void saveSideBySide(const QImage &fast, const QImage &rich, const QString &name)
{
    QImage both(fast.width() * 2 + 8, std::max(fast.height(), rich.height()), QImage::Format_RGB32);
    both.fill(Qt::gray);
    QPainter painter(&both);
    painter.drawImage(0, 0, fast);
    painter.drawImage(fast.width() + 8, 0, rich);
    painter.end();
    const QString folder = qEnvironmentVariable("QUVENDA_PRINT_SNAPSHOTS", QDir::current().filePath("print-snapshots"));
    QDir().mkpath(folder);
    both.save(QDir(folder).filePath(QStringLiteral("parity-%1.png").arg(name)));
}

} // namespace

// Two languages, six documents and three outputs give 36 rows, each with its own name and
// therefore its own result.
void tst_FastLayoutParity::looksLikeRichText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("design");
    QTest::addColumn<int>("widthDots");
    QTest::addColumn<double>("scale");
    for (const char *locale : {"ar", "en"}) {
        for (const char *name : {"receipt", "receipt with logo", "receipt with logo narrow", "long receipt", "shift report", "kitchen ticket"}) {
            // The Bluetooth raster (576 and 384 dots at 96 dpi) and a 203 dpi printer.
            QTest::newRow(qPrintable(QString("%1 %2 80 mm raster").arg(locale, name))) << locale << name << "thermal_80" << 576 << 1.0;
            QTest::newRow(qPrintable(QString("%1 %2 58 mm raster").arg(locale, name))) << locale << name << "thermal_58" << 384 << 1.0;
            // The width of 74 mm at 203 dpi is 74 / 25.4 x 203 = 591.4, cut to 591 dots. The scale
            // of 203 / 96 is about 2.11 dots per CSS pixel.
            QTest::newRow(qPrintable(QString("%1 %2 80 mm at 203 dpi").arg(locale, name)))
                << locale << name << "thermal_80" << int(DocumentRenderer::mmToCssPx(74) * 203 / 96) << 203 / 96.0;
        }
    }
}

void tst_FastLayoutParity::looksLikeRichText()
{
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QString, design);
    QFETCH(int, widthDots);
    QFETCH(double, scale);
    // The locale must be in place before document() runs, since it decides both the texts and the
    // reading direction.
    Translator::instance().setLocale(locale);
    const QString html = document(name, design);

    // Layout works in CSS pixels and not in dots: 576 dots at scale 1 stay 576, while 591 dots at
    // 203 dpi are about 279.5.
    const double widthCss = widthDots / scale;
    const auto fast = DocumentRenderer::fastLayout(html, widthCss);
    QVERIFY2(fast, "the program's own document goes through the fast layout");
    // Heights are compared before painting, with 2 pixels of tolerance, so a wrong line height is
    // reported in numbers before any dots are compared.
    const double richHeight = DocumentRenderer::layout(html, widthCss)->documentLayout()->documentSize().height();
    QVERIFY2(std::abs(fast->height() - richHeight) <= 2,
             qPrintable(QString("fast %1 px high, rich text %2 px").arg(fast->height()).arg(richHeight)));

    const QImage fastImage = DocumentRenderer::renderImage(html, widthDots, scale);
    const QImage richImage = DocumentRenderer::renderRichText(html, widthDots, scale);
    // The picture is saved ahead of the comparisons below, because a failing check leaves the test
    // at once and the picture is most useful then.
    saveSideBySide(fastImage, richImage, QString("%1-%2-%3-%4").arg(locale, name, design).arg(widthDots).replace(' ', '_'));
    QCOMPARE(fastImage.width(), richImage.width());
    QVERIFY(std::abs(fastImage.height() - richImage.height()) <= 2);
    // Text, rules, edges and images at the same places: both layouts paint the very same
    // pixels, so the Bluetooth bytes and the printed page do not change.
    const int differing = differingPixels(fastImage, richImage, 0);
    // Image equality also covers size, so in the end the heights must match exactly despite the
    // tolerance above. The pixel counts serve the message: a few faint differences suggest
    // smoothing, many strong ones a shifted line.
    QVERIFY2(fastImage == richImage, qPrintable(QString("%1 pixels differ, %2 of them by more than a quarter of the grey range")
                                                    .arg(differing)
                                                    .arg(differingPixels(fastImage, richImage, 64))));
}

// Each row holds something the fast layout must turn down. Two rows are markers and not HTML: an
// empty string stands for the A4 invoice and "installments" for a receipt with a payment schedule,
// both built in the test once the locale is set.
void tst_FastLayoutParity::othersGoToRichText_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("A4 invoice with its cell grid") << QString();
    QTest::newRow("image that does not load") << "<html><body><div><img src=\"data:image/png;base64,iVBORw0KGgo=\" height=\"10\" alt=\"\"></div></body></html>";
    QTest::newRow("image from a file") << "<html><body><div><img src=\"file:///etc/hostname\" height=\"10\" alt=\"\"></div></body></html>";
    // The style sets a font and size as the table rows below do, leaving the image next to text as
    // the point of the row.
    QTest::newRow("image beside text") << "<html><head><style>body{font-family:Tajawal;font-size:12px}</style></head><body><div>a<img src=\"" + logo(4, 4) + "\" alt=\"\"></div></body></html>";
    QTest::newRow("comment") << "<html><body><!-- x --><div>a</div></body></html>";
    QTest::newRow("unknown element") << "<html><body><p>a</p></body></html>";
    QTest::newRow("unknown style") << "<html><head><style>div{font-style:italic}</style></head><body><div>a</div></body></html>";
    QTest::newRow("separate borders") << "<html><head><style>body{font-family:Tajawal;font-size:12px}</style></head><body><table width=\"100%\" cellspacing=\"0\"><tr><td>a</td></tr></table></body></html>";
    // Unlike the row above, the borders are collapsed here, so the text following the table is
    // what has to cause the refusal.
    QTest::newRow("text after a table") << "<html><head><style>body{font-family:Tajawal;font-size:12px}table{border-collapse:collapse}</style></head><body><table width=\"100%\" cellspacing=\"0\"><tr><td>a</td></tr></table><div>b</div></body></html>";
    QTest::newRow("header cell without alignment") << "<html><head><style>body{font-family:Tajawal;font-size:12px}table{border-collapse:collapse}</style></head><body><table width=\"100%\" cellspacing=\"0\"><tr><th>a</th></tr></table></body></html>";
    QTest::newRow("receipt with an installment schedule") << "installments";
    QTest::newRow("unclosed element") << "<html><body><div>a</body></html>";
}

void tst_FastLayoutParity::othersGoToRichText()
{
    QFETCH(QString, html);
    Translator::instance().setLocale("en");
    if (html.isEmpty())
        html = ReceiptDocument::build(samples::receipt("a4"));
    if (html == "installments") {
        ReceiptDocument::Input input = samples::receipt();
        InstallmentContract contract;
        contract.total = 115;
        // The two instalments of 57.50 add up to the contract total of 115, which is also the
        // amount of the sample line.
        contract.items = {{"", "2027-01-15", 57.5}, {"", "2027-02-15", 57.5}};
        input.items.first().installmentContract = contract;
        html = ReceiptDocument::build(input);
    }
    // Refusal is an empty result. Were such HTML accepted, it would be painted by a layout that
    // does not cover it.
    QVERIFY(!DocumentRenderer::fastLayout(html, 576));
    const QImage image = DocumentRenderer::renderImage(html, 576, 1.0);
    // Two null images compare equal, so without this check the comparison below could pass with
    // nothing rendered.
    QVERIFY(!image.isNull());
    // After the refusal, renderImage() must give exactly the rich text picture, so callers need
    // not know which layout was used.
    QCOMPARE(image, DocumentRenderer::renderRichText(html, 576, 1.0));
}

QTEST_MAIN(tst_FastLayoutParity)
#include "tst_FastLayoutParity.moc"
