#include "../DocumentSamples.h"
#include "support/Screenshots.h"

#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/ui/PrintDialogRoute.h"
#include "host/print/engine/DocumentRenderer.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QtTest>

// The print preview shows a receipt as its paper has it: the words of each line stand apart
// as they do on paper, an Arabic name with a Latin brand in it and each label with its colon
// too. The preview's page is rendered offscreen at a known width, the paper's picture at the
// same width, and each line's blanks are measured on both.
namespace {

// What the dialog route is handed for a receipt printed in preview mode.
struct Previewed
{
    QString html;
    PrintLayout layout;
};

Previewed previewed(const ReceiptDocument::Input &input)
{
    Previewed out;
    PrintDispatch::setDialogRoute([&out](const QString &html, const PrintSettings &, const PrintLayout &layout) {
        out.html = html;
        out.layout = layout;
    });
    PrintDispatch dispatch;
    dispatch.printReceipt(input, QStringLiteral("preview"));
    PrintDispatch::setDialogRoute({});
    return out;
}

// The preview's first page, drawn `width` pixels wide (white, the page's own margins included).
QImage previewPage(const Previewed &document, int width)
{
    QPrinter printer(QPrinter::HighResolution);
    PrintDialogRoute::applyLayout(printer, document.html, document.layout);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                     [&document](QPrinter *target) { PrintDialogRoute::paint(*target, document.html, document.layout); });
    preview.resize(800, 600);
    preview.show();
    preview.updatePreview();
    auto *view = preview.findChild<QGraphicsView *>();
    if (!view || !view->scene() || preview.pageCount() < 1)
        return {};
    QGraphicsScene &scene = *view->scene();
    const QRectF all = scene.itemsBoundingRect();
    const double scale = 3 * width / all.width(); // drawn large, then cut to the page
    QImage drawn(int(all.width() * scale), int(all.height() * scale), QImage::Format_RGB32);
    drawn.fill(Qt::gray);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene.render(&painter, QRectF(drawn.rect()), all);
    }
    // The page is the white box on the grey around it.
    QRect page;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); x += 2)
            if (drawn.pixel(x, y) == qRgb(255, 255, 255))
                page |= QRect(x, y, 1, 1);
    return drawn.copy(page).scaledToWidth(width, Qt::SmoothTransformation);
}

bool ink(QRgb pixel)
{
    return qGray(pixel) < 110;
}

// The blanks between the first words of the first item's line (the first line of text
// under the rule below the column heads), read from the line's start side: runs of columns
// without ink wider than `blank` pixels, the first `count` of them.
QList<int> firstItemBlanks(const QImage &image, bool rightToLeft, int blank, int count)
{
    const auto inkedIn = [&image](int y) {
        int inked = 0;
        for (int x = 0; x < image.width(); ++x)
            inked += ink(image.pixel(x, y)) ? 1 : 0;
        return inked;
    };
    int y = 0;
    while (y < image.height() && inkedIn(y) < image.width() * 9 / 10)
        ++y; // down to the rule
    while (y < image.height() && inkedIn(y) > 0)
        ++y;
    while (y < image.height() && inkedIn(y) == 0)
        ++y;
    const int top = y;
    while (y < image.height() && inkedIn(y) > 0)
        ++y;
    QList<bool> column(image.width(), false);
    for (int x = 0; x < image.width(); ++x)
        for (int row = top; row < y && !column[x]; ++row)
            column[x] = ink(image.pixel(x, row));
    if (rightToLeft)
        std::reverse(column.begin(), column.end());
    QList<int> blanks;
    for (int x = int(column.indexOf(true)); x >= 0 && x < column.size() && blanks.size() < count;) {
        if (column[x]) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < column.size() && !column[x])
            ++x;
        if (x - start > blank)
            blanks << x - start;
    }
    return blanks;
}

} // namespace

class tst_ReceiptPreview : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Translator::instance().setLocale("en"); }
    void previewKeepsThePapersBlanks_data();
    void previewKeepsThePapersBlanks();
};

void tst_ReceiptPreview::previewKeepsThePapersBlanks_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("design");
    QTest::newRow("arabic 80 mm") << "ar" << "thermal_80";
    QTest::newRow("arabic 58 mm, the name wrapped") << "ar" << "thermal_58";
    QTest::newRow("english 58 mm") << "en" << "thermal_58";
}

void tst_ReceiptPreview::previewKeepsThePapersBlanks()
{
    QFETCH(QString, locale);
    QFETCH(QString, design);
    Translator::instance().setLocale(locale);
    ReceiptDocument::Input input = samples::receipt(design);
    input.sale.customerName = QString::fromUtf8("شركة الوادي 1 للتجارة");
    input.items = {samples::line(QString::fromUtf8("تونة Lipton 2kg #99999"), 1, 38.05),
                   samples::line(QString::fromUtf8("كريستال 80 جم"), 2, 12.5)};
    const Previewed document = previewed(input);
    QVERIFY(!document.html.isEmpty());

    constexpr int Width = 900;
    const QImage preview = previewPage(document, Width);
    QVERIFY(!preview.isNull());
    // The paper: the document drawn on its printable area, placed on the page at the preview's scale.
    QPrinter paper(QPrinter::HighResolution);
    PrintDialogRoute::applyLayout(paper, document.html, document.layout);
    const QPageLayout page = paper.pageLayout();
    const double pxPerMm = Width / page.fullRect(QPageLayout::Millimeter).width();
    const QRectF printable = page.paintRect(QPageLayout::Millimeter);
    const double contentPx = printable.width() * pxPerMm;
    QImage printed(preview.size(), QImage::Format_RGB32);
    printed.fill(Qt::white);
    {
        QPainter painter(&printed);
        painter.drawImage(QPointF(printable.left() * pxPerMm, printable.top() * pxPerMm),
                          DocumentRenderer::renderImage(document.html, int(std::round(contentPx)),
                                                        contentPx / DocumentRenderer::mmToCssPx(printable.width())));
    }
    const QString name = QStringLiteral("receipt-preview-%1-%2").arg(locale, design);
    Screenshots::save(preview, name);
    Screenshots::save(printed, name + QStringLiteral("-paper"));

    // The blank between two words of the 11 or 12 px print font leaves some 4 CSS pixels
    // without ink; the gaps inside a word (after an Arabic letter that does not join the
    // next) stay near 2.
    const double cssPx = pxPerMm * 25.4 / DocumentRenderer::CssDpi;
    const int blank = int(std::ceil(3 * cssPx));
    const bool rightToLeft = locale == "ar";
    const QList<int> onPaper = firstItemBlanks(printed, rightToLeft, blank, 3);
    const QList<int> shown = firstItemBlanks(preview, rightToLeft, blank, 3);
    const auto text = [](const QList<int> &widths) {
        QStringList out;
        for (int width : widths)
            out << QString::number(width);
        return out.join(QLatin1Char(' '));
    };
    const QString told = QStringLiteral("the blanks after the first words of the item's name: %1 px on the preview, %2 px on paper")
                             .arg(text(shown), text(onPaper));
    QCOMPARE(onPaper.size(), 3);
    QVERIFY2(shown.size() == onPaper.size(), qPrintable(told));
    for (qsizetype i = 0; i < onPaper.size(); ++i)
        QVERIFY2(qAbs(shown.at(i) - onPaper.at(i)) <= cssPx, qPrintable(told));
}

QTEST_MAIN(tst_ReceiptPreview)
#include "tst_ReceiptPreview.moc"
