// The till selling while another program writes the same database file. The till checks out
// two-line sales one after another through the real stores and records each one's latency,
// while a second process (this binary in a writer mode) runs one of:
//   docs   ten back-office documents a second (purchases, vouchers, expenses) through their
//          stores, for the run's length;
//   import product imports of 5,000 rows each, one after another;
//   restore one restore of a backup taken before the run, a third of the way in;
//   flood  back-office documents at full speed (the stress figure).
// A case named with "-alone" (import-alone) runs the writer with no till beside it.
// Each case prints the till's p50/p99/p99.9/max (targets: p99 under 100 ms, p99.9 under
// 300 ms), the writer's own statement times, and a bare probe of the write lock alone (BEGIN
// IMMEDIATE and COMMIT through SQLite with a counting busy handler) that shows where a wait
// goes: how often it slept and how long. Afterwards every invoice number must run 1..N
// without a gap and the ledger must hold (stock rows, balances, vouchers).
//
//   bench_till_writers [seconds=60] [case...]
#include "app/backups/BackupOperations.h"
#include "app/catalog/ProductStore.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ExpenseStore.h"
#include "app/pos/Cart.h"
#include "app/pos/SaleCheckout.h"
#include "app/pos/SaleLookup.h"
#include "app/purchases/PurchaseStore.h"
#include "app/vouchers/VoucherStore.h"
#include "host/config/AppPaths.h"
#include "support/BarcodedProducts.h"
#include "support/LedgerInvariants.h"
#include "support/ShellFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kProducts = 20'000;
constexpr int kSuppliers = 100;
constexpr int kCustomers = 100;
constexpr int kImportRows = 5'000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Percentiles
{
    std::vector<double> samples;

    double at(double q) const
    {
        if (samples.empty())
            return 0;
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        const size_t index = std::min(sorted.size() - 1, size_t(q * double(sorted.size())));
        return sorted[index];
    }
    QString line() const
    {
        return QStringLiteral("n %1  p50 %2  p99 %3  p99.9 %4  max %5 ms")
            .arg(samples.size())
            .arg(at(0.5), 0, 'f', 2)
            .arg(at(0.99), 0, 'f', 2)
            .arg(at(0.999), 0, 'f', 2)
            .arg(samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()), 0, 'f', 2);
    }
};

void printLoad(const char *when)
{
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %s: %.2f %.2f %.2f on %d cores\n", when, load[0], load[1], load[2], QThread::idealThreadCount());
}

// The shop: products with barcodes (the first two hold stock for every sale of the run),
// suppliers, customers and an expense category, written by bare statements.
void seedShop(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    insertBarcodedProducts(db, kProducts);
    sqlite3_stmt *move = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, occurred_at) "
                           "VALUES (1, ?, 'in', ?, ?, datetime('2026-01-01', '+' || ? || ' minutes'))",
                       -1, &move, nullptr);
    std::mt19937 random(42);
    for (int n = 0; n < 3 * kProducts; ++n) {
        const int id = n < 2 ? n + 1 : int(random() % kProducts) + 1;
        sqlite3_bind_int(move, 1, id);
        sqlite3_bind_double(move, 2, n < 2 ? 1e9 : double(random() % 20 + 1));
        sqlite3_bind_double(move, 3, double(random() % 40 + 1));
        sqlite3_bind_int(move, 4, n);
        sqlite3_step(move);
        sqlite3_reset(move);
    }
    sqlite3_finalize(move);
    sqlite3_stmt *contact = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO contacts (id, type, name, contact_number, balance) VALUES (?, ?, ?, ?, 0)", -1, &contact,
                       nullptr);
    for (int id = 1; id <= kSuppliers + kCustomers; ++id) {
        const bool supplier = id <= kSuppliers;
        const QByteArray name = (supplier ? "Supplier " : "Customer ") + QByteArray::number(id);
        sqlite3_bind_int(contact, 1, id);
        sqlite3_bind_text(contact, 2, supplier ? "supplier" : "customer", -1, SQLITE_STATIC);
        sqlite3_bind_text(contact, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(contact, 4, supplier ? id : id - kSuppliers);
        sqlite3_step(contact);
        sqlite3_reset(contact);
    }
    sqlite3_finalize(contact);
    sqlite3_exec(db, "INSERT INTO expense_categories (id, name) VALUES (1, 'Rent'); COMMIT; ANALYZE; "
                     "PRAGMA wal_checkpoint(TRUNCATE)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A session of the shop's administrator over the data folder named on the command line (the
// writer) or made by the fixture (the till).
std::unique_ptr<PageSession> signIn()
{
    LocalStorage::shared().clear();
    auto session = std::make_unique<PageSession>();
    session->openDatabase();
    MigrationRunner::migrate();
    session->auth().login("admin", "secret1");
    return session;
}

// ---- the writer process ------------------------------------------------------------------

int runWriter(const QString &kind, const QString &config, const QString &data, int seconds, const QString &backupName)
{
    AppPaths::overrideRoots(config, data);
    const auto session = signIn();
    Percentiles times;
    std::mt19937 random{static_cast<std::mt19937::result_type>(QCoreApplication::applicationPid())};
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    int written = 0, failed = 0;
    auto timed = [&](auto &&task) {
        const auto began = Clock::now();
        try {
            task();
            ++written;
        } catch (const std::exception &error) {
            ++failed;
            if (failed <= 3)
                std::fprintf(stderr, "writer: %s\n", error.what());
        }
        times.samples.push_back(msSince(began));
    };

    if (kind == QLatin1String("docs") || kind == QLatin1String("flood")) {
        PurchaseStore purchases(*session);
        VoucherStore vouchers(*session);
        ExpenseStore expenses(*session);
        const bool paced = kind == QLatin1String("docs");
        for (int n = 0; Clock::now() < deadline; ++n) {
            if (paced)
                std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * n));
            switch (n % 3) {
            case 0:
                timed([&] {
                    PurchaseForm form;
                    form.status = QStringLiteral("received");
                    form.supplierId = int(random() % kSuppliers) + 1;
                    form.paymentMethod = QStringLiteral("cash");
                    form.paidAmount = 20;
                    for (int l = 0; l < 3; ++l) {
                        PurchaseLine line;
                        line.productId = int(random() % (kProducts - 2)) + 3;
                        line.quantity = 4;
                        line.unitCost = 5;
                        form.lines.append(line);
                    }
                    purchases.createOrUpdate(form);
                });
                break;
            case 1:
                timed([&] {
                    VoucherInput input;
                    input.type = QStringLiteral("receipt");
                    input.contactId = kSuppliers + int(random() % kCustomers) + 1;
                    input.amount = 7;
                    input.paymentMethod = QStringLiteral("cash");
                    vouchers.save(input);
                });
                break;
            default:
                timed([&] {
                    expenses.createOrUpdate({{QStringLiteral("title"), QStringLiteral("Power")},
                                             {QStringLiteral("category_id"), 1},
                                             {QStringLiteral("amount"), 12.5},
                                             {QStringLiteral("payment_method"), QStringLiteral("cash")}});
                });
            }
        }
    } else if (kind == QLatin1String("import")) {
        ProductStore products(*session);
        for (int round = 0; Clock::now() < deadline; ++round) {
            QList<QVariantMap> records;
            for (int r = 0; r < kImportRows; ++r) {
                const QString code = QStringLiteral("IMP-%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(round).arg(r);
                records.append({{QStringLiteral("__rowNumber"), r + 2},
                                {QStringLiteral("name"), QStringLiteral("Imported %1").arg(code)},
                                {QStringLiteral("sku"), code},
                                {QStringLiteral("barcode"), QStringLiteral("B") + code},
                                {QStringLiteral("cost_price"), 3},
                                {QStringLiteral("sale_price"), 5},
                                {QStringLiteral("allow_stock"), 1},
                                {QStringLiteral("opening_stock"), 10}});
            }
            timed([&] {
                const ProductStore::BulkImportResult result = products.bulkImport(records);
                if (result.inserted != kImportRows)
                    throw std::runtime_error("import skipped rows");
            });
        }
    } else if (kind == QLatin1String("restore")) {
        // One restore a third of the way in, as a shop restores: rarely, and all or nothing.
        const BackupOperations backups;
        std::this_thread::sleep_until(start + std::chrono::seconds(seconds) / 3);
        timed([&] { backups.restoreBackup(backupName); });
        std::this_thread::sleep_until(deadline);
    } else {
        std::fprintf(stderr, "unknown writer %s\n", qPrintable(kind));
        return 2;
    }
    std::printf("writer %s: %d written, %d failed, %.1f a second; each: %s\n", qPrintable(kind), written, failed,
                written * 1000.0 / msSince(start), qPrintable(times.line()));
    return 0;
}

// ---- the till process --------------------------------------------------------------------

// BEGIN IMMEDIATE and COMMIT on a connection of its own: the write lock alone, with a busy
// handler that sleeps like SQLite's built-in one (1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50,
// then 100 ms) or in 1 ms naps, counting the sleeps.
struct LockProbe
{
    sqlite3 *db = nullptr;
    bool naps = false;
    int sleeps = 0;
    double sleptMs = 0;
    Percentiles waits;
    Percentiles sleepCounts;

    LockProbe(const QString &path, bool shortNaps) : naps(shortNaps)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_busy_handler(db, &LockProbe::busy, this);
    }
    ~LockProbe() { sqlite3_close(db); }

    static int busy(void *self, int count)
    {
        static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
        auto *probe = static_cast<LockProbe *>(self);
        const int ms = probe->naps ? 1 : delays[std::min<int>(count, int(std::size(delays)) - 1)];
        if (probe->sleptMs > 10000)
            return 0;
        ++probe->sleeps;
        probe->sleptMs += ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return 1;
    }

    void run()
    {
        sleeps = 0;
        sleptMs = 0;
        const auto began = Clock::now();
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        waits.samples.push_back(msSince(began));
        sleepCounts.samples.push_back(sleeps);
    }
};

struct Outcome
{
    Percentiles checkouts;
    int failures = 0;
    QStringList faults;
};

Cart twoLines()
{
    Cart cart;
    cart.addToCart(*SaleLookup::findById(1));
    cart.addToCart(*SaleLookup::findById(2));
    cart.pos().paidAmount = cart.totalDue();
    return cart;
}

// Invoice numbers 1..N without a gap or a repeat.
QStringList checkNumbers()
{
    QStringList faults;
    qint64 expected = 1;
    for (const SqlRow &row : QueryBuilder::table("sales").select("invoice_number").orderByAsc("invoice_number").get()) {
        const qint64 number = row.toInt(QStringLiteral("invoice_number"));
        if (number != expected) {
            faults << QStringLiteral("invoice number %1 where %2 was due").arg(number).arg(expected);
            break;
        }
        ++expected;
    }
    return faults;
}

Outcome runCase(const QString &kind, int seconds, const TestDataDir &dir, const QString &backupName)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--writer"), QString(kind).remove(QLatin1String("-alone")), dir.configDir(), dir.localDataDir(), QString::number(seconds), backupName});
    if (!writer.waitForStarted())
        qFatal("the writer did not start");
    printLoad(qPrintable(kind));
    Outcome outcome;
    LockProbe builtIn(dir.databasePath(), false), naps(dir.databasePath(), true);
    const CheckoutContext context;
    // The writer signs in and migrates first; the till starts with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = Clock::now();
    // "-alone": the writer's own figure, with no till beside it.
    const bool alone = kind.endsWith(QLatin1String("-alone"));
    while (alone && writer.state() != QProcess::NotRunning)
        writer.waitForFinished(100);
    while (writer.state() != QProcess::NotRunning && msSince(start) < seconds * 1000.0 + 30'000) {
        Cart cart = twoLines();
        const auto began = Clock::now();
        try {
            SaleCheckout::complete(cart, context);
        } catch (const std::exception &error) {
            if (++outcome.failures <= 3)
                std::fprintf(stderr, "till: %s\n", error.what());
        }
        outcome.checkouts.samples.push_back(msSince(began));
        builtIn.run();
        naps.run();
        QCoreApplication::processEvents();
    }
    writer.waitForFinished(-1);
    std::fputs(writer.readAllStandardOutput().constData(), stdout);
    std::printf("till beside %s: %s, %d failed, %.1f sales a second\n", qPrintable(kind), qPrintable(outcome.checkouts.line()),
                outcome.failures, outcome.checkouts.samples.size() * 1000.0 / msSince(start));
    std::printf("  write lock alone, built-in sleeps: %s; sleeps p99 %.0f max %.0f\n", qPrintable(builtIn.waits.line()),
                builtIn.sleepCounts.at(0.99), builtIn.sleepCounts.at(1.0));
    std::printf("  write lock alone, 1 ms naps:       %s; sleeps p99 %.0f max %.0f\n", qPrintable(naps.waits.line()),
                naps.sleepCounts.at(0.99), naps.sleepCounts.at(1.0));
    outcome.faults = checkNumbers() + LedgerInvariants().check();
    std::printf("  numbers and ledger: %s\n", outcome.faults.isEmpty() ? "hold" : qPrintable(outcome.faults.mid(0, 5).join("; ")));
    std::fflush(stdout);
    return outcome;
}

int runTill(int seconds, QStringList cases)
{
    if (cases.isEmpty())
        cases = {QStringLiteral("docs"), QStringLiteral("import"), QStringLiteral("restore"), QStringLiteral("flood")};
    printLoad("at start");
    for (const QString &kind : cases) {
        TestDataDir dir;
        auto session = std::make_unique<PageSession>();
        session->openDatabase();
        MigrationRunner::migrate();
        ShellFixture::addUser("admin", "secret1", true);
        seedShop(dir.databasePath());
        session->auth().login("admin", "secret1");
        QString backupName;
        if (kind.startsWith(QLatin1String("restore")))
            backupName = BackupOperations().createBackup().name;
        // The till alone first, for the figure it is compared with.
        {
            Percentiles alone;
            const CheckoutContext context;
            for (int i = 0; i < 300; ++i) {
                Cart cart = twoLines();
                const auto began = Clock::now();
                SaleCheckout::complete(cart, context);
                alone.samples.push_back(msSince(began));
            }
            std::printf("till alone (%s shop): %s\n", qPrintable(kind), qPrintable(alone.line()));
        }
        runCase(kind, seconds, dir, backupName);
        session.reset();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--writer"))
        return runWriter(args.value(1), args.value(2), args.value(3), args.value(4).toInt(), args.value(5));
    const int seconds = args.isEmpty() ? 60 : std::max(1, args.value(0).toInt());
    return runTill(seconds, args.mid(1));
}
