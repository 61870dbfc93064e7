// The product form on a catalogue of 100,000 products: opening it for a product (the form
// built, its choices read, the product filled in) and for a combo, whose section lists
// every other product as a component, in interleaved pairs, medians of
// QUVENDA_BENCH_PAIRS (9). Target: a product's form opens in under 50 ms.
#include "app/catalog/ProductStore.h"
#include "app/catalog/ui/ProductFormDialog.h"
#include "support/InterleavedPairs.h"
#include "support/MachineLoad.h"
#include "support/Median.h"
#include "support/ScreenFixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kProducts = 100'000;

struct Catalogue
{
    ScreenFixture fixture{QStringLiteral("en")};
    SqlRow single, combo;
    Catalogue()
    {
        fixture.signInOnboardedAdmin();
        const auto connection = QueryBuilder::open();
        // One recursive statement makes all the rows. The single arg() call fills both %1 markers
        // and leaves the printf formats alone. Product 50,000 gets sku BSKU0050000, cost 1 and
        // price 22; the last product is the combo.
        connection->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO products (name, sku, barcode, unit_id, cost_price, sale_price, product_type, is_active, "
            "allow_stock) SELECT 'Product ' || i, printf('BSKU%07d', i), printf('7990%09d', i), NULL, 1 + i % 50, "
            "2 + i % 70, CASE WHEN i = %1 THEN 'combo' ELSE 'single' END, 1, 1 FROM n").arg(kProducts), {});
        connection->execute(QStringLiteral("INSERT INTO product_branches (product_id, branch_id) SELECT id, 1 FROM products"), {});
        // Components 1 and 2 cost 2 and 3, so the combo's parts come to 2 x 2 + 3 x 3 = 13, while
        // its own cost_price column holds 1. The cost printed at the end tells the two apart.
        connection->execute(QStringLiteral("INSERT INTO product_combo_items (combo_product_id, component_product_id, quantity) "
                                           "VALUES (%1, 1, 2), (%1, 2, 3)").arg(kProducts), {});
        auto &store = fixture.session->store<ProductStore>();
        single = store.findWithJoins(kProducts / 2).value();
        combo = store.findWithJoins(kProducts).value();
    }
};

// Kept outside the benchmark because main takes the medians again for its closing line.
std::vector<double> singleTimes, comboTimes;
double comboCost = 0;

// Times the constructor alone: the form isn't shown, and both reading the cost and deleting the
// form happen after the clock is read.
double open(const SqlRow &row, Catalogue &catalogue, double *cost = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    auto *form = new ProductFormDialog(*catalogue.fixture.session, {row, {}, {}});
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (cost)
        *cost = form->payload().costPrice.toDouble();
    delete form;
    return ms;
}

void BM_OpenProductForm(benchmark::State &state)
{
    Catalogue catalogue;
    // Two opens whose times are dropped, so first-use costs don't land in the first pair.
    open(catalogue.single, catalogue);
    open(catalogue.combo, catalogue);
    // One iteration runs all the pairs, so the library's own time is that of the whole set; the
    // counters hold the time per form. Alternating the two lets a drift in machine speed reach
    // both alike.
    for (auto _ : state)
        interleavedPairs(
            benchPairs(), [&] { singleTimes.push_back(open(catalogue.single, catalogue)); },
            [&] { comboTimes.push_back(open(catalogue.combo, catalogue, &comboCost)); });
    state.counters["product_ms"] = median(singleTimes);
    state.counters["combo_ms"] = median(comboTimes);
}

} // namespace

// More iterations would append further sets of pairs to the same vectors.
BENCHMARK(BM_OpenProductForm)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double load = machineLoad();
    std::printf("\nproduct form on %d products (load %.1f; target < 50 ms): a product's %.1f ms, a combo's (every "
                "product a candidate) %.1f ms, its estimated cost %.2f\n",
                kProducts, load, median(singleTimes), median(comboTimes), comboCost);
    return 0;
}
