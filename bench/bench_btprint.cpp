// The Bluetooth print hot paths: the ESC/POS text of an Arabic 80 mm receipt of 30 lines
// (against building the same receipt's HTML), and the raster of that receipt at 576 dots
// (against the bare render of its bitmap, so the share of thresholding and packing shows).
#include "app/i18n/Translator.h"
#include "app/printing/EscPosDocument.h"
#include "app/printing/EscPosRaster.h"
#include "host/print/engine/DocumentRenderer.h"

#include <QGuiApplication>

#include "support/RunTimes.h"
#include "support/SampleReceipt.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times four ways of producing the same 30-line receipt: ESC/POS text, HTML, a raster made from
// the rendered page, and the render alone. The first two build from one input in every iteration,
// while the last two prepare the HTML before the loop and so leave its cost out. main looks the
// times up by function name, so renaming a benchmark means changing its string there.
void BM_EscPosTextReceipt(benchmark::State &state)
{
    const ReceiptDocument::Input input = receipt30();
    for (auto _ : state)
        benchmark::DoNotOptimize(EscPosDocument::receipt(input));
}

void BM_HtmlReceipt(benchmark::State &state)
{
    const ReceiptDocument::Input input = receipt30();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReceiptDocument::build(input));
}

void BM_RasterReceipt(benchmark::State &state)
{
    const QString html = ReceiptDocument::build(receipt30());
    for (auto _ : state)
        benchmark::DoNotOptimize(EscPosRaster::fromImage(DocumentRenderer::renderImage(html, 576, 1.0)));
}

void BM_RenderOnly(benchmark::State &state)
{
    const QString html = ReceiptDocument::build(receipt30());
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentRenderer::renderImage(html, 576, 1.0));
}

BENCHMARK(BM_EscPosTextReceipt)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HtmlReceipt)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RasterReceipt)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so the default must be
    // set before; a value from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Receipts are built during the runs, so the locale has to be in place first.
    Translator::instance().setLocale(QStringLiteral("ar"));
    RunTimes times;
    times.runAll(argc, argv);
    const double text = times.of("BM_EscPosTextReceipt");
    const double html = times.of("BM_HtmlReceipt");
    if (text > 0 && html > 0)
        std::printf("\nESC/POS text of a 30-line Arabic receipt in %.3f ms (target < 2 ms); against its HTML %.2fx\n", text,
                    text / html);
    const double raster = times.of("BM_RasterReceipt");
    const double render = times.of("BM_RenderOnly");
    // With 30 ms for the raster and 24 ms for the render the ratio is 1.25: thresholding and
    // packing add a quarter.
    if (raster > 0 && render > 0)
        std::printf("raster of the 80 mm receipt in %.2f ms (target < 30 ms); against the bare render %.2fx\n", raster,
                    raster / render);
    return 0;
}
