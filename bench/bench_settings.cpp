// The system settings page: opening it (the form read from the store, the first section
// built) and Save (every key in one transaction) against bare SQL upserts of the same keys
// in one transaction, and one catalogue preview render through the installed builder.
#include "app/admin/SystemSettingsForm.h"
#include "app/admin/ui/AdminRoutes.h"
#include "app/admin/ui/SystemSettingsPage.h"
#include "app/core/Clock.h"
#include "app/rules/SettingKeys.h"
#include "app/shell/CatalogPreviewSource.h"
#include "support/ScreenFixture.h"

#include <QApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times four ways of handling a signed-in shop's settings: opening the page, saving through the
// form, writing the form's entries straight to a store, and upserting the same entries in SQL,
// with a preview render beside them. Each benchmark builds its own ScreenFixture and signs in
// before its loop, so neither counts in the figures and no benchmark sees another's writes. The
// form must be loaded from the session's settings before it can give entries or a preview request.
// main runs them all, then reads the times back by name to print the ratios.
void signIn(ScreenFixture &fixture)
{
    fixture.signInOnboardedAdmin();
    fixture.session->settings().load(true);
}

void BM_OpenSettingsPage(benchmark::State &state)
{
    ScreenFixture fixture{QStringLiteral("en")};
    registerAdminPages();
    signIn(fixture);
    // The host outlives every page built in the loop and is never shown, so the figure holds
    // building the page but no painting.
    QWidget host;
    host.resize(1366, 768);
    for (auto _ : state) {
        auto *page = new SystemSettingsPage(*fixture.session, QStringLiteral("general"), false, &host);
        benchmark::DoNotOptimize(page);
        // Deleted in the same pass, so pages don't pile up under the host; the destructor is
        // therefore part of the time. A deleted child leaves its parent's list, so the host won't
        // delete it again.
        delete page;
    }
}

void BM_SaveSettings(benchmark::State &state)
{
    ScreenFixture fixture{QStringLiteral("en")};
    signIn(fixture);
    SettingStore &settings = fixture.session->settings();
    SystemSettingsForm form;
    // The store and raw benchmarks load their forms with the same three flags. Change them
    // together, or the printed ratios compare different sets of keys.
    form.load(settings, {false, true, false});
    bool on = false;
    for (auto _ : state) {
        // Flips before each save: true on the first pass, false on the second, true on the third,
        // so two saves in a row never carry the same value.
        form.setValue(QStringLiteral("allow_tables"), on = !on);
        form.save(settings);
    }
}

// The store's part alone: the same entries through setMany (rights, one transaction, the
// readings after COMMIT) on a store no screen listens to.
void BM_StoreSetMany(benchmark::State &state)
{
    ScreenFixture fixture{QStringLiteral("en")};
    signIn(fixture);
    SettingStore &settings = fixture.session->settings();
    SystemSettingsForm form;
    form.load(settings, {false, true, false});
    // Taken once, before the loop, so collecting the entries from the form is left out of this
    // figure.
    const QList<QPair<QString, QVariant>> entries = form.entriesToWrite(settings);
    // A store of its own: nothing in the session reacts to its changed().
    SettingStore alone([](const QString &) { return true; });
    alone.load();
    for (auto _ : state)
        alone.setMany(entries);
}

// The same rows written by hand: one upsert statement per key, one transaction.
void BM_RawSettingsUpserts(benchmark::State &state)
{
    ScreenFixture fixture{QStringLiteral("en")};
    signIn(fixture);
    SettingStore &settings = fixture.session->settings();
    SystemSettingsForm form;
    form.load(settings, {false, true, false});
    QList<QPair<QString, QVariant>> rows;
    // Converted to stored text ahead of the loop; what is timed is the SQL and one timestamp per
    // pass.
    for (const auto &[key, value] : form.entriesToWrite(settings))
        rows.append({key, SettingKeys::storedText(value)});
    auto db = QueryBuilder::open();
    const QString global = QStringLiteral("INSERT INTO \"settings\" (\"key\", \"value\", \"updated_at\") VALUES (?, ?, ?) "
                                          "ON CONFLICT (\"key\") DO UPDATE SET \"value\" = excluded.\"value\", "
                                          "\"updated_at\" = excluded.\"updated_at\"");
    const QString branch = QStringLiteral("INSERT INTO \"branch_settings\" (\"branch_id\", \"key\", \"value\", \"updated_at\") "
                                          "VALUES (?, ?, ?, ?) ON CONFLICT (\"branch_id\", \"key\") DO UPDATE SET "
                                          "\"value\" = excluded.\"value\", \"updated_at\" = excluded.\"updated_at\"");
    for (auto _ : state) {
        const QString now = stamp::nowLocal();
        QueryBuilder::transaction([&](QueuedConnection &connection) {
            for (const auto &[key, text] : rows) {
                // A branch-scoped key is written for branch 1 and conflicts on branch and key
                // together; any other key goes to the global table and conflicts on the key alone.
                // The bound values must keep the order of each statement's column list.
                if (SettingKeys::isBranchScoped(key))
                    connection.execute(branch, {1, key, text, now});
                else
                    connection.execute(global, {key, text, now});
            }
            return 0;
        });
    }
    benchmark::DoNotOptimize(db);
}

void BM_PreviewRender(benchmark::State &state)
{
    ScreenFixture fixture{QStringLiteral("en")};
    signIn(fixture);
    SystemSettingsForm form;
    form.load(fixture.session->settings(), {false, true, false});
    // Checked before the loop starts, since a skipped benchmark has to return without entering it.
    if (!CatalogPreviewSource::installed()) {
        state.SkipWithError("no catalogue preview builder is installed in this build");
        return;
    }
    // The request is made from the form anew in each pass, so its cost is part of the render time.
    for (auto _ : state)
        benchmark::DoNotOptimize(CatalogPreviewSource::build(*fixture.session, form.previewRequest()));
}

// With a minimum time of one second the library may call a function several times with growing
// iteration counts. Each call repeats the setup above its loop, untimed.
BENCHMARK(BM_OpenSettingsPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StoreSetMany)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawSettingsUpserts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PreviewRender)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin; offscreen lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    const double open = times.of("BM_OpenSettingsPage");
    const double save = times.of("BM_SaveSettings");
    const double raw = times.of("BM_RawSettingsUpserts");
    if (open > 0)
        std::printf("\nopening the system settings page: %.2f ms (target 150 ms)\n", open);
    // Both times must be above zero, which also keeps the division valid. A save of 12 ms against
    // 4 ms of raw upserts prints a ratio of 3.00.
    if (save > 0 && raw > 0)
        std::printf("save %.2f ms (target 50 ms), bare SQL upserts in one transaction %.2f ms, ratio %.2f\n", save, raw, save / raw);
    if (const double store = times.of("BM_StoreSetMany"); store > 0 && raw > 0)
        std::printf("the store's setMany alone %.2f ms, ratio %.2f\n", store, store / raw);
    if (const double preview = times.of("BM_PreviewRender"); preview > 0)
        std::printf("catalogue preview render: %.2f ms (target 100 ms)\n", preview);
    return 0;
}
