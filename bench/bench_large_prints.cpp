// A year's product-sales report and the whole catalogue printed to PDF as the print engine
// renders them, beside the same rows drawn as plain lines with QPainter onto a QPdfWriter.
// Every run is a child process of its own (this binary with --run), so that the peak memory
// it reports (VmHWM) is that render's alone; the runs are taken in interleaved turns and the
// medians compared. The report on 100,000 rows: within 3x the plain drawing and under 300 MB;
// the catalogue of 100,000 products: under 30 s and 300 MB; both linear from 10,000 rows.
#include "app/i18n/Translator.h"
#include "app/printing/CatalogDocument.h"
#include "app/printing/PrintFormat.h"
#include "app/reports/ReportPrintDocument.h"
#include "host/print/engine/DocumentRenderer.h"
#include "support/PeakMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

QString g_self;
QString g_outDir;

// The peak resident memory of this process in MB.
double peakMb()
{
    return PeakMemory::mibExact();
}

// --- the report ---------------------------------------------------------------------------

ReportData reportOf(int rows)
{
    ReportData data;
    data.title = QStringLiteral("Product Sales Report");
    data.subtitle = QStringLiteral("From 2026-01-01 To 2026-12-31");
    data.fileName = QStringLiteral("Product Sales Report - 2026-01-01 - 2026-12-31");
    const auto column = [](const char *field, const char *header, ReportColumnType type) {
        ReportColumn c;
        c.field = QString::fromLatin1(field);
        c.header = QString::fromLatin1(header);
        c.type = type;
        return c;
    };
    // Each field name is the key under which the rows and the totals below are filled, and by
    // which printPlainReport() looks up its cells.
    data.columns = {column("product", "Product", ReportColumnType::Text), column("sku", "SKU", ReportColumnType::Text),
                    column("barcode", "Barcode", ReportColumnType::Text), column("qty", "Qty Sold", ReportColumnType::Qty),
                    column("sales", "Sales", ReportColumnType::Money),    column("returns", "Returns", ReportColumnType::Money),
                    column("cost", "Cost", ReportColumnType::Money),      column("profit", "Profit", ReportColumnType::Money),
                    column("net", "Net Sales", ReportColumnType::Money)};
    data.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Spreads the amounts and gives them cents: row 150 gets 10 + 5550 % 2000 + 0.50 =
        // 1560.50. At 100,000 rows i * 37 stays near 3.7 million, far inside an int.
        const double sales = 10 + (i * 37) % 2000 + (i % 100) / 100.0;
        // One name in seven is long enough to wrap in its column.
        const QString name = i % 7 ? QStringLiteral("Product %1").arg(i, 6, 10, QLatin1Char('0'))
                                   : QStringLiteral("Product %1 family pack of assorted flavours").arg(i, 6, 10, QLatin1Char('0'));
        data.rows.append({{"product", name},
                          {"sku", QStringLiteral("SKU-%1").arg(i)},
                          {"barcode", QStringLiteral("62%1").arg(i, 10, 10, QLatin1Char('0'))},
                          {"qty", 1 + i % 40},
                          {"sales", sales},
                          {"returns", i % 9 ? 0.0 : 12.5},
                          {"cost", sales * 0.7},
                          {"profit", sales * 0.3},
                          {"net", sales}});
    }
    data.totals = {{"qty", 1}, {"sales", 1}, {"returns", 1}, {"cost", 1}, {"profit", 1}, {"net", 1}};
    data.totalsLabel = QStringLiteral("Total");
    data.meta.storeName = QStringLiteral("Corner Shop");
    data.meta.address = QStringLiteral("12 Market Street");
    data.meta.phone = QStringLiteral("0100 000 0000");
    data.meta.currency = QStringLiteral("EGP");
    data.meta.printedAt = QStringLiteral("2027-01-01 09:00");
    data.meta.rtl = false;
    data.meta.lang = QStringLiteral("en");
    return data;
}

// The writer the spooler renders a job into: the report's A4 page at 600 dpi.
void setUpWriter(QPdfWriter &writer, const PageSetup &page, double marginMm)
{
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Quvenda"));
    const double m = marginMm;
    // QPageSize takes the portrait size and QPageLayout turns it for landscape, so the shorter
    // side goes first: a 297 x 210 mm page becomes 210 x 297 with Landscape. Passed as it is, it
    // would be turned back to portrait. ExactMatch keeps the size given instead of taking a nearby
    // standard one.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(std::min(page.widthMm, page.heightMm), std::max(page.widthMm, page.heightMm)),
                                               QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     page.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(m, m, m, m),
                                     QPageLayout::Millimeter));
}

void printReport(int rows, const QString &path)
{
    // As the report page prints: the rows are let go as the document is written, and the
    // document is rendered as the print dialog or the spooler renders it.
    ReportData data = reportOf(rows);
    // The clock starts once the rows exist, so making them is not timed. Their memory does count
    // towards the peak, which is that of the whole process.
    QElapsedTimer timer;
    timer.start();
    // Has to come before html(), which takes the data by move, so its rows and columns can't be
    // relied on afterwards.
    const PrintLayout layout = ReportPrintDocument::layout(data);
    const QString html = ReportPrintDocument::html(std::move(data), false, QStringLiteral("en"));
    QPdfWriter writer(path);
    setUpWriter(writer, *layout.page, *layout.marginMm);
    DocumentRenderer::renderPages(html, writer);
    // This line is the child's result: seconds, a space, megabytes, for instance "4.250000 210.5".
    // runChild() splits it on that space, so a change of format must be made there and in the
    // other three print functions too.
    std::printf("%.6f %.1f\n", timer.nsecsElapsed() / 1e9, peakMb());
}

// The rows as plain lines: each cell's printed text at its column's place, a line a row.
void drawPlainLines(const QList<QStringList> &lines, const PageSetup &page, double marginMm, const QString &path)
{
    QPdfWriter writer(path);
    setUpWriter(writer, page, marginMm);
    // The painter and the writer both go when this function returns, the painter first, so
    // finishing the PDF is part of the time the callers print.
    QPainter painter(&writer);
    QFont font(QStringLiteral("Tahoma"));
    // Nine pixels at 96 dpi scaled to the writer's 600 dpi: 5400 / 96 is 56 in whole numbers.
    // setUpWriter() sets that 600, so the two must agree.
    font.setPixelSize(9 * 600 / 96);
    painter.setFont(font);
    const QRect area = painter.viewport();
    const int lineHeight = painter.fontMetrics().height() * 2;
    int y = 0;
    for (const QStringList &cells : lines) {
        // The break comes before a row that would cross the bottom edge. With an area 6500 high
        // and lines of 140, 46 rows end at 6440 and the 47th, which would reach 6580, starts a new
        // page.
        if (y + lineHeight > area.height()) {
            writer.newPage();
            y = 0;
        }
        const int width = area.width() / int(std::max<qsizetype>(1, cells.size()));
        for (int c = 0; c < cells.size(); ++c)
            painter.drawText(QRect(c * width, y, width, lineHeight), Qt::AlignVCenter | Qt::AlignLeft, cells.at(c));
        y += lineHeight;
    }
}

// The baseline for printReport(): the same rows, page and margins, with cellText() formatting the
// values inside the timed part. Here the rows and the text of all the lines stay in memory to the
// end, and the peak includes them.
void printPlainReport(int rows, const QString &path)
{
    const ReportData data = reportOf(rows);
    QElapsedTimer timer;
    timer.start();
    QList<QStringList> lines;
    lines.reserve(data.rows.size());
    for (const ReportRow &row : data.rows) {
        QStringList cells;
        for (const ReportColumn &column : data.columns)
            cells.append(ReportPrintDocument::cellText(column, row.value(column.field), data.meta));
        lines.append(cells);
    }
    const PrintLayout layout = ReportPrintDocument::layout(data);
    drawPlainLines(lines, *layout.page, *layout.marginMm, path);
    std::printf("%.6f %.1f\n", timer.nsecsElapsed() / 1e9, peakMb());
}

// --- the catalogue ------------------------------------------------------------------------

QList<CatalogProduct> productsOf(int count)
{
    static const QString categories[] = {QStringLiteral("Bakery"), QStringLiteral("Dairy"), QStringLiteral("Drinks")};
    QList<CatalogProduct> products;
    products.reserve(count);
    for (int i = 1; i <= count; ++i) {
        CatalogProduct product;
        product.id = i;
        product.name = QStringLiteral("Product %1").arg(i, 6, 10, QLatin1Char('0'));
        product.sku = QStringLiteral("SKU-%1").arg(i);
        product.barcode = QStringLiteral("62%1").arg(i, 10, 10, QLatin1Char('0'));
        product.salePrice = 1 + i % 97;
        // Whole-number division cuts the list into three runs of neighbours. For 10,000 products,
        // number 3334 gives 9999 / 10000 = 0 and category 1, number 3335 gives 10002 / 10000 = 1
        // and category 2. The last gives 29997 / 10000 = 2, so the index below never leaves the
        // three names.
        product.categoryId = (i - 1) * 3 / count + 1;
        product.categoryName = categories[(i - 1) * 3 / count];
        if (i % 4 == 0)
            product.description = QStringLiteral("Fresh every morning");
        products.append(product);
    }
    return products;
}

CatalogPrintContext catalogContext()
{
    CatalogPrintContext context;
    context.options = {{"show_store_name", true}, {"show_date", true}, {"show_description", true}, {"show_price", true},
                       {"show_code", true},      {"group_by_category", true}};
    context.heading = QStringLiteral("Product Catalog");
    context.printedAt = QStringLiteral("2027-01-01");
    context.currency = QStringLiteral("EGP");
    context.storeName = QStringLiteral("Corner Shop");
    context.allowSku = true;
    return context;
}

void printCatalog(int count, const QString &design, const QString &path)
{
    const QList<CatalogProduct> products = productsOf(count);
    QElapsedTimer timer;
    timer.start();
    // The products were made before the clock started, but grouping them is timed. documentHeight
    // gives the builder the measure of the renderer that draws the pages afterwards.
    const CatalogDocument::Request request{groupByCategory(products), design, catalogContext(), &DocumentRenderer::documentHeight, false};
    const QString html = CatalogDocument::build(request);
    QPdfWriter writer(path);
    setUpWriter(writer, PageSetup{CatalogDocument::PageWidthMm, CatalogDocument::PageHeightMm}, CatalogDocument::marginMm(design));
    DocumentRenderer::renderPages(html, writer);
    std::printf("%.6f %.1f\n", timer.nsecsElapsed() / 1e9, peakMb());
}

void printPlainCatalog(int count, const QString &design, const QString &path)
{
    const QList<CatalogProduct> products = productsOf(count);
    const CatalogPrintContext context = catalogContext();
    QElapsedTimer timer;
    timer.start();
    QList<QStringList> lines;
    lines.reserve(products.size());
    for (const CatalogProduct &product : products)
        lines.append({product.name, product.sku, printfmt::formatAmount(product.salePrice, context.currency, context.digits)});
    drawPlainLines(lines, PageSetup{CatalogDocument::PageWidthMm, CatalogDocument::PageHeightMm}, CatalogDocument::marginMm(design), path);
    std::printf("%.6f %.1f\n", timer.nsecsElapsed() / 1e9, peakMb());
}

// --- the runs -----------------------------------------------------------------------------

// One render in a child process: its seconds and peak MB, or none when it failed.
bool runChild(const QStringList &arguments, double *seconds, double *peak)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(g_self, QStringList{QStringLiteral("--run")} + arguments);
    // The -1 waits without limit, since the default of 30 seconds could run out during a large
    // render. The wait also returns false when the child could not be started.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    // Only the last line counts, so anything the child prints before its figures does no harm.
    // With no output the split yields a single empty part, and the size check below turns that
    // into a failure.
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (figures.size() != 2)
        return false;
    *seconds = figures.at(0).toDouble();
    *peak = figures.at(1).toDouble();
    return true;
}

void BM_Child(benchmark::State &state, const char *kind, const char *design)
{
    const int rows = int(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        const QString path = g_outDir + QStringLiteral("/%1-%2.pdf").arg(QString::fromLatin1(kind)).arg(rows);
        // The child receives these as argv[2] to argv[5], in this order. The report kinds pass a
        // design as well, although their print functions take none, to keep the path in the last
        // place.
        if (!runChild({QString::fromLatin1(kind), QString::number(rows), QString::fromLatin1(design), path}, &seconds, &peak)) {
            state.SkipWithError("the child run failed");
            break;
        }
        // The time the child measured, not that of this loop, which would include starting the
        // process and making the rows. It counts because of UseManualTime() below.
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MB"] = peak;
}

// Each wrapper fixes a kind that main() must know in its --run branch; for an unknown one the
// child returns 2 and the run is marked as failed.
void BM_ReportPdf(benchmark::State &state) { BM_Child(state, "report", ""); }
void BM_PlainReportPdf(benchmark::State &state) { BM_Child(state, "plain-report", ""); }
void BM_CatalogPdf(benchmark::State &state) { BM_Child(state, "catalog", "column_list"); }
void BM_PlainCatalogPdf(benchmark::State &state) { BM_Child(state, "plain-catalog", "column_list"); }

// One iteration a run, as the repeats come from runInterleaved(). Iterations(1) and
// UseManualTime() also add to the benchmark's name, which Figures::time() spells out. The two
// sizes, ten times apart, let main() show whether the time grows linearly.
BENCHMARK(BM_PlainReportPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ReportPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PlainCatalogPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CatalogPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The peak of the last run of a benchmark, kept by the reporter below.
class Figures : public RunTimes
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        RunTimes::ReportRuns(runs);
        // Takes plain runs and the median of repeats; other aggregates, such as the mean, are
        // passed over so that they can't overwrite a peak. The key is the function's name and its
        // argument, for instance "BM_ReportPdf/100000".
        for (const Run &run : runs) {
            const auto found = run.counters.find("peak_MB");
            if (found != run.counters.end() && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                m_peaks[run.run_name.function_name + "/" + run.run_name.args] = found->second.value;
        }
    }
    // Looks up the full name the library gives a run, for instance
    // "BM_ReportPdf/100000/iterations:1/manual_time", so a change to the registrations above has
    // to be repeated here.
    double time(const std::string &name, int rows) const { return of(name + "/" + std::to_string(rows) + "/iterations:1/manual_time"); }
    double peak(const std::string &name, int rows) const
    {
        const auto found = m_peaks.find(name + "/" + std::to_string(rows));
        return found == m_peaks.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> m_peaks;
};

} // namespace

int main(int argc, char **argv)
{
    // Set before any application object exists, as Qt picks its platform plugin when
    // QGuiApplication is constructed. The child processes inherit it, and a platform already named
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The child's branch: it renders one document and returns before any benchmark is set up. Six
    // arguments are required because argv[5] is read below.
    if (argc >= 6 && std::strcmp(argv[1], "--run") == 0) {
        QGuiApplication app(argc, argv);
        const QString kind = QString::fromLocal8Bit(argv[2]);
        const int rows = std::atoi(argv[3]);
        const QString design = QString::fromLocal8Bit(argv[4]);
        const QString path = QString::fromLocal8Bit(argv[5]);
        if (kind == QLatin1String("report"))
            printReport(rows, path);
        else if (kind == QLatin1String("plain-report"))
            printPlainReport(rows, path);
        else if (kind == QLatin1String("catalog"))
            printCatalog(rows, design, path);
        else if (kind == QLatin1String("plain-catalog"))
            printPlainCatalog(rows, design, path);
        else
            return 2;
        return 0;
    }
    QCoreApplication app(argc, argv);
    Translator::instance().setLocale(QStringLiteral("en"));
    g_self = QCoreApplication::applicationFilePath();
    QTemporaryDir out;
    g_outDir = out.path();
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f on %d cores\n", load[0], load[1], load[2], QThread::idealThreadCount());
    Figures figures;
    figures.runInterleaved(argc, argv, 3);

    const double plain10 = figures.time("BM_PlainReportPdf", 10000), plain100 = figures.time("BM_PlainReportPdf", 100000);
    const double report10 = figures.time("BM_ReportPdf", 10000), report100 = figures.time("BM_ReportPdf", 100000);
    if (plain100 > 0 && report100 > 0)
        std::printf("\nreport of 100,000 rows to PDF: %.0f ms, plain drawing %.0f ms (%.2fx, target < 3x); peak %.0f MB "
                    "(plain %.0f MB, target < 300 MB)\n",
                    report100, plain100, report100 / plain100, figures.peak("BM_ReportPdf", 100000),
                    figures.peak("BM_PlainReportPdf", 100000));
    // Growth is judged by the ratio of the two sizes: 800 ms and 8,000 ms print as 10.00x, and a
    // clearly larger factor means the cost of a row rises with the length of the report.
    if (report10 > 0 && report100 > 0)
        std::printf("report 10,000 rows %.0f ms (peak %.0f MB), 100,000 rows %.2fx that (linear: 10x); plain %.2fx\n", report10,
                    figures.peak("BM_ReportPdf", 10000), report100 / report10, plain10 > 0 ? plain100 / plain10 : 0.0);
    const double catalog10 = figures.time("BM_CatalogPdf", 10000), catalog100 = figures.time("BM_CatalogPdf", 100000);
    if (catalog100 > 0)
        std::printf("catalogue of 100,000 products (column list) to PDF: %.1f s (target < 30 s), peak %.0f MB (target < 300 MB); "
                    "plain drawing %.0f ms\n",
                    catalog100 / 1000, figures.peak("BM_CatalogPdf", 100000), figures.time("BM_PlainCatalogPdf", 100000));
    if (catalog10 > 0 && catalog100 > 0)
        std::printf("catalogue 10,000 products %.0f ms (peak %.0f MB), 100,000 %.2fx that (linear: 10x)\n", catalog10,
                    figures.peak("BM_CatalogPdf", 10000), catalog100 / catalog10);
    return 0;
}
