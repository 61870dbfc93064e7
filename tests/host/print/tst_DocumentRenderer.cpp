/*
 * Checks how print HTML becomes pages and bitmaps: which resources a document may load, its width
 * in CSS pixels, the handling of fonts, and the paging of long documents. The paging tests build
 * HTML with numbered rows, print it to a PDF through the renderer, have the same HTML laid out
 * whole into a second PDF, and compare the text found page by page. A `_data` slot fills the table
 * that the slot of the same name fetches from, so column names and types must agree in both. The
 * report tests first make sure that the row-wise path accepts the document, then run the same
 * comparison.
 */
#include "host/print/engine/DocumentRenderer.h"
#include "host/print/engine/LongTablePages.h"
#include "host/print/engine/PrintTextDocument.h"
#include "host/print/engine/TableSlices.h"
#include "support/PdfPages.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

class tst_DocumentRenderer : public QObject
{
    Q_OBJECT

private slots:
    void resourcesOnlyFromDataAndTheProgram_data();
    void resourcesOnlyFromDataAndTheProgram();
    void imageHasTheAskedWidthAndInk();
    void wideDocumentIsLaidOutInCssPixels();
    void fontFacesAreLeftOut();
    void printFontIsRegistered();
    void longDocumentsPrintAsLaidOutWhole_data();
    void longDocumentsPrintAsLaidOutWhole();
    void reportTablesPrintRowByRow_data();
    void reportTablesPrintRowByRow();
};

namespace {

// Encodes an 8 x 8 square as PNG in memory and wraps it as a base64 data URL. The buffer writes
// straight into `bytes`, so it must be open for writing before the image is saved to it.
QString pngDataUrl(const QColor &color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

void tst_DocumentRenderer::resourcesOnlyFromDataAndTheProgram_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("loads");

    // Static, because the rows are used after this function has returned: the directory and
    // logo.png must still exist then, so that a file source fails for being a file and not for
    // being absent.
    static QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = dir.filePath("logo.png");
    image.save(file);

    QTest::newRow("data url") << pngDataUrl(Qt::red) << true;
    QTest::newRow("program resource") << ":/qt-project.org/qmessagebox/images/qtlogo-64.png" << true;
    QTest::newRow("absolute file path") << file << false;
    QTest::newRow("file url") << QUrl::fromLocalFile(file).toString() << false;
    QTest::newRow("remote address") << "http://127.0.0.1:9/logo.png" << false;
    QTest::newRow("data url that is not base64") << "data:image/png,abc" << false;
}

void tst_DocumentRenderer::resourcesOnlyFromDataAndTheProgram()
{
    QFETCH(QString, source);
    QFETCH(bool, loads);
    // The resource path belongs to Qt itself and depends on how Qt was built, so its absence skips
    // the row instead of failing it.
    if (source.startsWith(":/") && !QFile::exists(source))
        QSKIP("this Qt build carries no image resource to load");
    PrintTextDocument document;
    document.setHtml(QStringLiteral("<img src=\"%1\" width=\"8\" height=\"8\">").arg(source.toHtmlEscaped()));
    // Asks the document as the layout would, which brings in its own rule for loading resources. A
    // refusal may show as an invalid variant or as a null image, and the next line counts both as
    // not loaded.
    const QVariant image = document.resource(QTextDocument::ImageResource, QUrl(source));
    QCOMPARE(image.isValid() && !image.value<QImage>().isNull(), loads);
}

void tst_DocumentRenderer::imageHasTheAskedWidthAndInk()
{
    const QImage image = DocumentRenderer::renderImage(
        QStringLiteral("<html><body><p style=\"font-size:20px\">Total 115.00</p></body></html>"), 384, 2.0);
    // The width asked for is that of the finished bitmap: the factor 2.0 does not turn 384 into
    // 768.
    QCOMPARE(image.width(), 384);
    QVERIFY(image.height() > 20);
    int dark = 0;
    // Counts the pixels whose grey value is below 128, each comparison adding 0 or 1. A blank
    // bitmap of the right size would pass the checks above but leaves the count at 0.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    QVERIFY2(dark > 50, "the text must leave ink on the bitmap");
}

void tst_DocumentRenderer::wideDocumentIsLaidOutInCssPixels()
{
    // 74 mm is 279.69 CSS pixels: a full-width table ends there, not at the device's width.
    auto document = DocumentRenderer::layout(QStringLiteral("<table width=\"100%\"><tr><td>a</td></tr></table>"),
                                             DocumentRenderer::mmToCssPx(74));
    // 74 x 96 / 25.4 is 279.685, which times 100 rounds to 27969. Comparing whole hundredths
    // avoids an exact comparison of floating point values.
    QCOMPARE(qRound(document->textWidth() * 100), 27969);
}

void tst_DocumentRenderer::fontFacesAreLeftOut()
{
    // The first rule holds a semicolon and a comma inside url(), so a rule has to be cut at its
    // closing brace and not at a semicolon. The two rules stand on both sides of body{}, which
    // must survive whole.
    const QString html = QStringLiteral("<style>@font-face{font-family:'Tajawal';src:url(data:font/ttf;base64,AAAA)}"
                                        "body{color:#000}@font-face{font-weight:700}</style><p>x</p>");
    QCOMPARE(DocumentRenderer::withoutFontFaces(html), QStringLiteral("<style>body{color:#000}</style><p>x</p>"));
    QCOMPARE(DocumentRenderer::withoutFontFaces(QStringLiteral("<p>plain</p>")), QStringLiteral("<p>plain</p>"));
}

void tst_DocumentRenderer::printFontIsRegistered()
{
    // The document returned is dropped: the call is made for its side effect of registering the
    // font, so this test does not depend on an earlier one having laid something out.
    DocumentRenderer::layout(QStringLiteral("<p>x</p>"), 100);
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Tajawal")));
}

// The main function and the moc code need just the class declaration, so slots defined further
// down still belong to this test.
QTEST_MAIN(tst_DocumentRenderer)
#include "tst_DocumentRenderer.moc"

void tst_DocumentRenderer::longDocumentsPrintAsLaidOutWhole_data()
{
    QTest::addColumn<QString>("html");
    // Builds a table with head and foot between two paragraphs. Row numbers are padded to four
    // digits, as in Row0007, because the comparison looks for `Row` and exactly four digits. The
    // cell text goes in by the last arg(), so a percent sign in it is not taken for a place
    // marker.
    const auto table = [](int rows, const std::function<QString(int)> &cell) {
        QString html = "<html><body><p>Head of the document</p><table width=\"100%\" border=\"1\" cellspacing=\"0\">"
                       "<thead><tr><th>Row</th><th>Text</th></tr></thead><tbody>";
        for (int i = 1; i <= rows; ++i)
            html += QString("<tr><td>Row%1</td><td>%2</td></tr>").arg(i, 4, 10, QLatin1Char('0')).arg(cell(i));
        return html + "</tbody><tfoot><tr><td>Foot</td><td></td></tr></tfoot></table><p>After the table</p></body></html>";
    };
    QTest::newRow("one line a row") << table(420, [](int) { return QString("text"); });
    // Every fifth row has 1 to 7 lines: row 5 gets 1 + 5 = 6 and row 35 gets 1 + 0 = 1. Page ends
    // therefore meet rows of differing heights.
    QTest::newRow("rows that wrap and break across pages")
        << table(420, [](int i) { return i % 5 ? QString("text") : QString("line<br>").repeated(1 + i % 7); });
    QTest::newRow("a row taller than a page") << table(320, [](int i) { return i == 150 ? QString("line<br>").repeated(120) : QString("text"); });
    QTest::newRow("right to left")
        << table(420, [](int) { return QString::fromUtf8("نص"); }).replace("<html>", "<html dir=\"rtl\">");
    QTest::newRow("cells holding tables: laid out whole")
        << table(300, [](int i) { return QString("<table><tr><td>in %1</td></tr></table>").arg(i); });
    // Twelve tables of one cell with 30 paragraphs each, numbered on from table to table: the last
    // is (12 - 1) * 30 + 30 = 360. The twelfth carries no break, so no page is asked for after the
    // end.
    QString pages = "<html><body>";
    for (int p = 1; p <= 12; ++p) {
        pages += QString("<table width=\"100%\"%1><tr><td>").arg(p < 12 ? " style=\"page-break-after:always\"" : "");
        for (int i = 1; i <= 30; ++i)
            pages += QString("<p>Row%1</p>").arg((p - 1) * 30 + i, 4, 10, QLatin1Char('0'));
        pages += "</td></tr></table>";
    }
    QTest::newRow("pages cut by the writer") << pages + "</body></html>";
    // Here the break comes before a group, from the second group on, and stands in an empty div
    // between tables. Twelve groups of 20 small tables give rows 1 to 240.
    QString grid = "<html><body>";
    for (int p = 1; p <= 12; ++p) {
        if (p > 1)
            grid += "<div style=\"page-break-before:always\"></div>";
        for (int i = 1; i <= 20; ++i)
            grid += QString("<table width=\"100%\"><tr><td>Row%1</td></tr></table>").arg((p - 1) * 20 + i, 4, 10, QLatin1Char('0'));
    }
    QTest::newRow("pages started by the writer") << grid + "</body></html>";
}

namespace {

// A5 with 10 mm margins leaves 128 x 190 mm to print on. Both the printing and the check of the
// row-wise path use this one layout, so they speak of the same page size.
const QPageLayout &a5Layout()
{
    static const QPageLayout layout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    return layout;
}

// The pages `html` prints on A5 against those of the same document laid out whole: as many,
// each with the same rows.
void comparePagesWithWhole(const QString &html)
{
    // A failed check in this helper returns from the helper alone, not from the slot that called
    // it. Both callers have it as their last statement; code put after it would still run after a
    // failure.
    QTemporaryDir dir;
    const QPageLayout &layout = a5Layout();
    const QString printed = dir.filePath("printed.pdf");
    {
        // The writer lives in a block of its own because the PDF is complete once it is destroyed,
        // and the file is read further down.
        QPdfWriter writer(printed);
        writer.setResolution(300);
        writer.setPageLayout(layout);
        QVERIFY(DocumentRenderer::renderPages(html, writer));
    }
    const QString whole = dir.filePath("whole.pdf");
    pdfpages::writeWhole(html, layout, whole);
    const int pages = pdfpages::pageCount(whole);
    // Makes sure that the sample is long enough to say something about paging: a document of one
    // or two pages would hardly test its page breaks.
    QVERIFY(pages > 5);
    QCOMPARE(pdfpages::pageCount(printed), pages);
    // The marks looked for: the numbered rows, the table's foot, and the paragraphs before and
    // after it. New sample documents need such marks, or two pages would compare as equal with
    // nothing found on them.
    static const QRegularExpression row("Row\\d{4}|Foot|After the table|Head of the document");
    // Inside the printable area: what a page cuts off lies, clipped, in its margins.
    const QRectF printable(29, 29, 420 - 58, 595 - 58);
    // Pages count from 1. The rectangle is in points on a 420 x 595 page: a 10 mm margin is 28.35
    // points, rounded up to 29, which leaves 362 x 537.
    for (int p = 1; p <= pages; ++p)
        QCOMPARE(pdfpages::matchesOnPage(printed, p, row, printable), pdfpages::matchesOnPage(whole, p, row, printable));
}

// A report's table: collapsed grey edges, the title and column captions as head rows, every
// other row shaded, figures that do not wrap, the totals under a black edge, a foot after.
QString reportTable(int rows, bool rtl, int fontPx, const QString &padding, const std::function<QString(int)> &name)
{
    // The single arg() calls fill %1 and %2, and the last call fills %3 to %5 in one go. Text
    // cells and figures get opposite sides, and both swap for right to left. The percent signs of
    // the widths are followed by no digit, so arg() leaves them alone.
    QString html = QStringLiteral("<html dir=\"%1\"><head><style>body{margin:0;font-family:Tahoma,Arial,sans-serif;font-size:%2px;color:#111}"
                                  ".head{text-align:center}.store{font-size:20px;font-weight:bold}hr{border:0;border-top:1px solid #ccc}"
                                  "table{width:100%;border-collapse:collapse}th,td{border:1px solid #ccc;padding:%3;text-align:%4}"
                                  "th{background:#f1f1f1}.title{font-weight:bold;text-align:center;background:#fff}"
                                  "tr.even td{background:#fafafa}tr.totals td{font-weight:bold;border-top:2px solid #000}"
                                  ".num{text-align:%5;white-space:nowrap}.foot{margin-top:8px;color:#666}</style></head><body>"
                                  "<div class=\"head\"><div class=\"store\">Head of the document</div></div><hr>"
                                  "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\"><thead>"
                                  "<tr><th class=\"title\" colspan=\"3\">Report</th></tr>"
                                  "<tr><th width=\"50%\">Name</th><th width=\"25%\">Qty</th><th width=\"25%\">Sales</th></tr></thead><tbody>")
                       .arg(rtl ? "rtl" : "ltr")
                       .arg(fontPx)
                       .arg(padding, rtl ? "right" : "left", rtl ? "left" : "right");
    // Row 150, for example, is shaded, has the quantity 150 % 12 + 1 = 7 and sales of 150 * 7 =
    // 1050.00 EGP. The shade is given both by class and by the bgcolor attribute.
    for (int i = 1; i <= rows; ++i)
        html += QStringLiteral("%1<td>%2</td><td class=\"num\">%3</td><td class=\"num\">%4.00 EGP</td></tr>")
                    .arg(i % 2 ? "<tr>" : "<tr class=\"even\" bgcolor=\"#fafafa\">", name(i))
                    .arg(i % 12 + 1)
                    .arg(i * 7);
    // The closing text sits in a second, borderless table, so the long table is not the last thing
    // in the document and what follows it must land on the right page too.
    return html + QStringLiteral("</tbody><tfoot><tr class=\"totals\"><td><b>Foot</b></td><td class=\"num\"><b>1</b></td>"
                                 "<td class=\"num\"><b>2.00 EGP</b></td></tr></tfoot></table><table class=\"foot\" width=\"100%\" "
                                 "style=\"border:0\"><tr><td style=\"border:0\">After the table</td></tr></table></body></html>");
}

} // namespace

// Printed a few pages at a time, a long document has the pages of the same document laid
// out whole: as many, each with the same rows.
void tst_DocumentRenderer::longDocumentsPrintAsLaidOutWhole()
{
    QFETCH(QString, html);
    comparePagesWithWhole(html);
}

void tst_DocumentRenderer::reportTablesPrintRowByRow_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("rtl");
    const auto plain = [](int i) { return QString("Row%1").arg(i, 4, 10, QLatin1Char('0')); };
    // Every seventh name is long enough to wrap, so row heights differ. The number stays at the
    // front, where the comparison can find it.
    const auto wrapping = [](int i) {
        return i % 7 ? QString("Row%1").arg(i, 4, 10, QLatin1Char('0'))
                     : QString("Row%1 with a name long enough to wrap onto more lines of its cell").arg(i, 4, 10, QLatin1Char('0'));
    };
    QTest::newRow("one line a row") << reportTable(400, false, 12, "7px 9px", plain) << false;
    QTest::newRow("small type, rows that wrap") << reportTable(600, false, 9, "4px 5px", wrapping) << false;
    QTest::newRow("rows that wrap, other padding") << reportTable(500, false, 10, "5px 6px", wrapping) << false;
    QTest::newRow("right to left") << reportTable(500, true, 10, "5px 6px", [&](int i) {
        return QString::fromUtf8("صنف ") + wrapping(i);
    }) << true;
    // Row 150 alone holds 900 words, so it has to be carried over page ends while its neighbours
    // are of one line.
    QTest::newRow("a row taller than a page") << reportTable(300, false, 12, "7px 9px", [&](int i) {
        return i == 150 ? QString("Row0150 ") + QString("word ").repeated(900) : plain(i);
    }) << false;
}

// A report's long table is drawn row by row, and its pages are those of the document laid
// out whole by QTextDocument: as many, each with the same rows.
void tst_DocumentRenderer::reportTablesPrintRowByRow()
{
    QFETCH(QString, html);
    QFETCH(bool, rtl);
    // The page comparison sees just the finished pages, not how they were made. Without this check
    // and the next one, a document that the row-wise path refuses could still pass.
    const std::optional<TableSlices> slices = TableSlices::of(html);
    QVERIFY(slices);
    // The printable 128 x 190 mm become about 483.8 x 718.1 CSS pixels, the unit in which the
    // row-wise pages are measured.
    const QRectF paint = a5Layout().paintRect(QPageLayout::Millimeter);
    QVERIFY(LongTablePages::of(*slices, rtl, DocumentRenderer::mmToCssPx(paint.width()), DocumentRenderer::mmToCssPx(paint.height())));
    comparePagesWithWhole(html);
}
