// The shell's hot paths: loading the settings store (every key, one branch layer) against
// the bare reads of the same rows, and the permission look-up at growing permission counts.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/shell/AuthStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PasswordHasher.h"
#include "app/shell/Permissions.h"
#include "app/shell/SettingStore.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times the settings store and the permission look-up, each benchmark working in a test data
// directory of its own. Both settings benchmarks call fillSettings first, so the store and the
// bare queries meet the same rows and their ratio shows what the store adds to the reading. The
// permission benchmark feeds an AuthStore through LocalStorage instead. The program runs the
// benchmarks first and only then asks RunTimes for the two settings times.
constexpr qint64 kBranch = 2;

// A database holding a row for every setting and the branch's 15 per-branch rows.
void fillSettings()
{
    MigrationRunner::migrate();
    QueryBuilder::table("branches").insert({{"id", kBranch}, {"name", "Second"}});
    QList<SqlRecord> globals, branch;
    for (const auto &[key, value] : SettingKeys::DEFAULT_SETTINGS()) {
        // The invoice options are written as JSON text from their own defaults, not from the value
        // in the loop. Any other null becomes empty text, so every key still gets a row.
        const QVariant text = key == QLatin1String("invoice_options")
                                  ? QVariant(QString::fromUtf8(QJsonDocument(SettingKeys::DEFAULT_INVOICE_OPTIONS()).toJson()))
                                  : SettingKeys::storedText(value.isNull() ? QVariant(QStringLiteral("")) : value);
        if (SettingKeys::isBranchScoped(key))
            branch.append({{"branch_id", kBranch}, {"key", key}, {"value", text}});
        else
            globals.append({{"key", key}, {"value", text}});
    }
    // An upsert on key updates a row that already has the key instead of adding a second one.
    QueryBuilder::table("settings").pulckUpsert(globals, {"key"});
    QueryBuilder::table("branch_settings").pulckInsert(branch);
}


void BM_SettingsLoad(benchmark::State &state)
{
    TestDataDir dir;
    fillSettings();
    SettingStore settings([](const QString &) { return true; });
    settings.applyBranch(kBranch);
    for (auto _ : state) {
        settings.load(true);
        benchmark::DoNotOptimize(settings.storeName());
    }
}

void BM_RawSettingsRead(benchmark::State &state)
{
    TestDataDir dir;
    fillSettings();
    auto db = QueryBuilder::open();
    for (auto _ : state) {
        SqlRows globals = db->select(QStringLiteral("SELECT \"key\", \"value\" FROM \"settings\""));
        SqlRows branch = db->select(QStringLiteral("SELECT \"key\", \"value\" FROM \"branch_settings\" WHERE \"branch_id\" = ?"),
                                    {kBranch});
        benchmark::DoNotOptimize(globals);
        benchmark::DoNotOptimize(branch);
    }
}

// hasPermission for a user holding `state.range(0)` names, asking for held and unheld names.
void BM_HasPermission(benchmark::State &state)
{
    TestDataDir dir;
    LocalStorage &storage = LocalStorage::shared();
    QStringList names;
    for (const QString &name : Permissions::all()) {
        if (names.size() == state.range(0))
            break;
        names << name;
    }
    // The session is written as a user who is not an administrator, before AuthStore is built over
    // the same storage.
    storage.setItem("token", "x");
    storage.setItem("user", "{\"id\":2,\"is_admin\":0}");
    storage.setItem("permissions", QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson()));
    AuthStore auth(storage, PasswordHasher::standard());
    // The last name is the far end of the list for a front-to-back search. There must be at least
    // one name, which the smallest argument, 1, asks for.
    const QString held = names.last();
    const QString unheld = QStringLiteral("reports.not_a_report");
    for (auto _ : state) {
        // One iteration makes two look-ups, a hit and a miss, so the reported time covers the
        // pair.
        benchmark::DoNotOptimize(auth.hasPermission(held));
        benchmark::DoNotOptimize(auth.hasPermission(unheld));
    }
}

BENCHMARK(BM_SettingsLoad)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_RawSettingsRead)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_HasPermission)->Arg(1)->Arg(10)->Arg(60)->Arg(183)->Unit(benchmark::kNanosecond);


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    const double load = times.of("BM_SettingsLoad");
    const double raw = times.of("BM_RawSettingsRead");
    // Both times are in microseconds, the unit they are registered with, so 1500 prints as 1.500
    // ms. The check also keeps the ratio from dividing by zero.
    if (load > 0 && raw > 0)
        std::printf("\nsettings load %.3f ms (target < 2 ms); store/raw reads %.2fx\n", load / 1000.0, load / raw);
    return 0;
}
