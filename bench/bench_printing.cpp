// The print hot paths: building and laying out an 80 mm receipt of 30 lines (against the
// bare QTextDocument layout of the same HTML), and the time from a sale's COMMIT to its
// receipt queued on a real CUPS printer, with the part of it spent on the GUI thread.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/data/QueuedConnection.h"
#include "app/i18n/Translator.h"
#include "app/printing/AfterSalePrint.h"
#include "app/printing/ReceiptDocument.h"
#include "app/shell/SettingStore.h"
#include "host/BridgeState.h"
#include "host/HostBridge.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/HostEvents.h"
#include "host/print/PrintCommands.h"
#include "host/print/engine/DocumentRenderer.h"
#include "host/print/engine/PrintQueue.h"
#include "support/TestDataDir.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include "support/RunTimes.h"
#include "support/SampleReceipt.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The queue must exist in CUPS under exactly this name for the sale's receipt to be queued there.
const QString TestQueue = QStringLiteral("Quvenda_Test");

void BM_Receipt80mm30Lines(benchmark::State &state)
{
    const ReceiptDocument::Input input = receipt30();
    // Both layout benchmarks use the same width, so their lines break at the same places and the
    // ratio compares equal work.
    const double width = DocumentRenderer::mmToCssPx(74);
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentRenderer::documentHeight(ReceiptDocument::build(input), width));
}

void BM_RawTextDocumentLayout(benchmark::State &state)
{
    // Built and stripped of its font faces before the loop, so the bare side pays for parsing and
    // layout alone.
    const QString html = DocumentRenderer::withoutFontFaces(ReceiptDocument::build(receipt30()));
    const double width = DocumentRenderer::mmToCssPx(74);
    for (auto _ : state) {
        // A new document each time, as a reused one could answer from the layout it already has.
        QTextDocument document;
        document.setHtml(html);
        document.setTextWidth(width);
        // QTextDocument lays out lazily; asking for the size forces the layout to be completed.
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}

// One sale of 30 lines written in one transaction, as checkout writes it.
qint64 writeSale(qint64 number)
{
    return QueryBuilder::transaction([number](QueuedConnection &) {
        // The amounts agree: 30 lines of 23 make 690, which is 600 plus 90 tax and is paid in
        // full.
        const qint64 saleId = QueryBuilder::table("sales")
                                  .insert({{"invoice_number", number}, {"invoice_date", "2026-12-15 19:05:00"}, {"cashier_name", "Mona"},
                                           {"subtotal", 600}, {"tax_total", 90}, {"grand_total", 690}, {"paid_amount", 690},
                                           {"payment_method", "cash"}})
                                  .lastInsertId;
        QList<SqlRecord> lines;
        // Product ids run from 1 to 5, matching the five products BM_CommitToQueued inserts into
        // its fresh database.
        for (int i = 0; i < 30; ++i)
            lines.append({{"sale_id", saleId}, {"product_id", 1 + i % 5}, {"quantity", 1}, {"unit_price", 23}, {"line_total", 23},
                          {"modifiers", "[]"}});
        QueryBuilder::table("sale_items").pulckInsert(lines);
        return saleId;
    });
}

void BM_CommitToQueued(benchmark::State &state)
{
    TestDataDir dir;
    QueryBuilder::open();
    MigrationRunner::migrate();
    for (int i = 0; i < 5; ++i)
        QueryBuilder::table("products").insert({{"name", QStringLiteral("منتج %1").arg(i)}});
    SettingStore settings([](const QString &) { return true; });
    settings.load();
    // Silent mode with a named printer is meant to take the path without a dialog, which is the
    // one being timed.
    settings.set("invoice_options", QJsonObject{{"print_mode", "silent"}, {"printer_name", TestQueue}});
    settings.set("allow_category_printer", false);

    // Objects are declared before those that take them by reference, so they are destroyed after
    // them. Keep this order.
    PrintQueue queue;
    BridgeState bridgeState;
    CommandDispatcher dispatcher(bridgeState);
    PrintCommands::install(dispatcher, queue);
    HostEvents events;
    HostBridge bridge(dispatcher, events);
    PrintDispatch dispatch;
    CategoryPrinterStore printers([](const QString &) { return true; }, [] { return qint64(1); });
    AfterSalePrint after(dispatch, settings, printers);
    bool queued = false;
    QObject::connect(&dispatch, &PrintDispatch::queued, [&queued] { queued = true; });
    // Only reports; `queued` stays false, so unless the other signal follows, that iteration runs
    // to its 10-second limit.
    QObject::connect(&dispatch, &PrintDispatch::dialogRequested, [] { std::fprintf(stderr, "print fell back to the dialog\n"); });

    double guiMs = 0;
    qint64 number = 1;
    for (auto _ : state) {
        // The sale is committed before the timer starts, so writing it isn't part of the figure.
        const qint64 saleId = writeSale(number++);
        // Left true from the sale before, this would end the wait at once.
        queued = false;
        QElapsedTimer timer;
        timer.start();
        after.afterSale(saleId);
        // Sums the afterSale call itself; events handled in the wait below count towards the
        // iteration time only.
        guiMs += timer.nsecsElapsed() / 1e6;
        // The signal can need this thread's event loop, so events are pumped while waiting. The
        // cap keeps a printer that doesn't answer from hanging the bench.
        while (!queued && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The library expects seconds: 120 ms is passed as 0.12.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["gui_ms"] = benchmark::Counter(guiMs / double(state.iterations()));
    // Lets outstanding jobs finish while the objects and the data folder above still exist.
    queue.waitForDone();
}

BENCHMARK(BM_Receipt80mm30Lines)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawTextDocumentLayout)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Manual time makes the library use the reported seconds instead of its own clock. The fixed count
// limits how many jobs reach the real queue.
BENCHMARK(BM_CommitToQueued)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is built, so this must come first. A value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Translator::instance().setLocale(QStringLiteral("ar"));
    RunTimes times;
    times.runAll(argc, argv);
    const double receipt = times.of("BM_Receipt80mm30Lines");
    const double raw = times.of("BM_RawTextDocumentLayout");
    if (receipt > 0 && raw > 0)
        std::printf("\n80 mm receipt of 30 lines built and laid out in %.2f ms (target < 10 ms); against the bare layout %.2fx\n",
                    receipt, receipt / raw);
    const double queued = times.of("BM_CommitToQueued");
    if (queued > 0)
        std::printf("commit to queued on CUPS %.1f ms (target < 150 ms)\n", queued);
    return 0;
}
