#include "../DocumentSamples.h"
#include "support/Screenshots.h"

#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/ui/PrintDialogRoute.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "host/print/engine/DocumentRenderer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QStyleOptionFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QtTest>

// The print preview shows a receipt as its paper has it: the words of an Arabic name with a
// Latin brand in it stand apart on the preview as they do on paper, on the narrow rolls (the
// receipt's own layout), where the name wraps, and on an A4 invoice (laid out as a rich-text
// document). The preview's page is rendered offscreen, the paper's picture at the same scale,
// and the blanks between the first words of the item's line are measured on both.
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
    const double scale = 1.02 * width / all.width(); // the page, a little past the width asked for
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

bool rowInked(const QImage &image, int y)
{
    for (int x = 0; x < image.width(); ++x)
        if (ink(image.pixel(x, y)))
            return true;
    return false;
}

// The inked rows [top, bottom) around row `y`: the line of text that passes there.
std::pair<int, int> lineAround(const QImage &image, int y)
{
    int top = y;
    int bottom = y;
    while (top > 0 && rowInked(image, top - 1))
        --top;
    while (bottom < image.height() && rowInked(image, bottom))
        ++bottom;
    return {top, bottom};
}

// The blanks between the first words of the line in rows [top, bottom), read from the
// line's start side: runs of columns without ink wider than `blank` pixels, the first
// `count` of them.
QList<int> wordBlanks(const QImage &image, std::pair<int, int> rows, bool rightToLeft, int blank, int count)
{
    QList<bool> column(image.width(), false);
    for (int x = 0; x < image.width(); ++x)
        for (int row = rows.first; row < rows.second && !column[x]; ++row)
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

// The paper of `html`: its printable area drawn `pxPerMm` pixels a millimetre, on a white
// page of `size` at the area's place.
QImage paperPage(const QString &html, const PrintLayout &layout, double pxPerMm, QSize size)
{
    QPrinter paper(QPrinter::HighResolution);
    PrintDialogRoute::applyLayout(paper, html, layout);
    const QRectF printable = paper.pageLayout().paintRect(QPageLayout::Millimeter);
    const double contentPx = printable.width() * pxPerMm;
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(QPointF(printable.left() * pxPerMm, printable.top() * pxPerMm),
                      DocumentRenderer::renderImage(html, int(std::round(contentPx)),
                                                    contentPx / DocumentRenderer::mmToCssPx(printable.width())));
    return page;
}

} // namespace

class tst_ReceiptPreview : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Translator::instance().setLocale("en"); }
    void previewKeepsThePapersBlanks_data();
    void previewKeepsThePapersBlanks();
    void zoomBoxReadsWhole_data();
    void zoomBoxReadsWhole();
};

void tst_ReceiptPreview::previewKeepsThePapersBlanks_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("design");
    QTest::newRow("arabic 80 mm") << "ar" << "thermal_80";
    QTest::newRow("arabic 58 mm, the name wrapped") << "ar" << "thermal_58";
    QTest::newRow("english 58 mm") << "en" << "thermal_58";
    QTest::newRow("arabic a4") << "ar" << "a4";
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

    // Some 2.5 pixels a CSS pixel on the roll and on the sheet alike.
    const int width = design == "a4" ? 2000 : 900;
    const QImage preview = previewPage(document, width);
    QVERIFY(!preview.isNull());
    QPrinter printer(QPrinter::HighResolution);
    PrintDialogRoute::applyLayout(printer, document.html, document.layout);
    const double pxPerMm = width / printer.pageLayout().fullRect(QPageLayout::Millimeter).width();
    const QImage printed = paperPage(document.html, document.layout, pxPerMm, preview.size());
    const QString name = QStringLiteral("receipt-preview-%1-%2").arg(locale, design);
    Screenshots::save(preview, name);
    Screenshots::save(printed, name + QStringLiteral("-paper"));

    // The item's line: the first row where the paper changes when the name does.
    ReceiptDocument::Input renamed = input;
    renamed.items.first().productName = QStringLiteral("x");
    const QImage other = paperPage(previewed(renamed).html, document.layout, pxPerMm, preview.size());
    int changed = 0;
    while (changed < printed.height() && printed.copy(0, changed, printed.width(), 1) == other.copy(0, changed, other.width(), 1))
        ++changed;
    while (changed < printed.height() && !rowInked(printed, changed))
        ++changed; // the light edge of the letters above their ink
    QVERIFY(changed < printed.height());
    const std::pair<int, int> paperLine = lineAround(printed, changed);
    const int middle = (paperLine.first + paperLine.second) / 2;
    QVERIFY2(rowInked(preview, middle), "the preview has no line where the paper has the item's");
    const std::pair<int, int> previewLine = lineAround(preview, middle);

    // The blank between two words of the 11 or 12 px print font leaves some 4 CSS pixels
    // without ink; the gaps inside a word (after an Arabic letter that does not join the
    // next) stay near 2.
    const double cssPx = pxPerMm * 25.4 / DocumentRenderer::CssDpi;
    const int blank = int(std::ceil(3 * cssPx));
    const bool rightToLeft = locale == "ar";
    const QList<int> onPaper = wordBlanks(printed, paperLine, rightToLeft, blank, 3);
    const QList<int> shown = wordBlanks(preview, previewLine, rightToLeft, blank, 3);
    const auto text = [](const QList<int> &widths) {
        QStringList out;
        for (int blankWidth : widths)
            out << QString::number(blankWidth);
        return out.join(QLatin1Char(' '));
    };
    const QString told = QStringLiteral("the blanks after the first words of the item's name: %1 px on the preview, %2 px on paper")
                             .arg(text(shown), text(onPaper));
    QVERIFY2(onPaper.size() == 3, qPrintable(told));
    QVERIFY2(shown.size() == onPaper.size(), qPrintable(told));
    for (qsizetype i = 0; i < onPaper.size(); ++i)
        QVERIFY2(qAbs(shown.at(i) - onPaper.at(i)) <= cssPx, qPrintable(told));
}

void tst_ReceiptPreview::zoomBoxReadsWhole_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("zoom");
    QTest::newRow("ar, a receipt fitted") << "ar" << "37.3%";
    QTest::newRow("en, a page at its widest") << "en" << "1000%";
}

// The preview's zoom box under the shop's sheet shows its whole figure: the width left for
// the text inside the editor's frame and padding holds it.
void tst_ReceiptPreview::zoomBoxReadsWhole()
{
    QFETCH(QString, locale);
    QFETCH(QString, zoom);
    Translator::instance().setLocale(locale);
    ThemeManager::apply("aura", "blue", "light");
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer);
    PrintDialogRoute::fitTools(dialog);
    dialog.resize(900, 600);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit *editor = nullptr;
    for (QComboBox *box : dialog.findChildren<QComboBox *>())
        if (box->isEditable() && box->isVisible())
            editor = box->lineEdit();
    QVERIFY(editor);
    editor->setText(zoom);
    QStyleOptionFrame option;
    option.initFrom(editor);
    option.rect = editor->rect();
    option.lineWidth = editor->hasFrame() ? editor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, editor) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = editor->style()->subElementRect(QStyle::SE_LineEditContents, &option, editor);
    const QMargins margins = editor->textMargins();
    const int room = contents.width() - margins.left() - margins.right() - 2 * 2; // the editor's own margin each side
    QVERIFY2(room >= editor->fontMetrics().horizontalAdvance(zoom),
             qPrintable(QStringLiteral("%1 px for \"%2\", which takes %3").arg(room).arg(zoom).arg(editor->fontMetrics().horizontalAdvance(zoom))));
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(tst_ReceiptPreview)
#include "tst_ReceiptPreview.moc"
