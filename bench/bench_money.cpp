// The ledger's hot paths against raw prepared SQLite statements doing the same work:
// one payment on a sale (fresh read, payment row, paid and balance increments, shift
// increment, in one transaction) and the closing sums of a shift with 10,000 documents.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftLedger.h"
#include "app/payments/DocumentPayments.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// Number of open sales that the payment benchmarks rotate over.
constexpr int kSales = 1000;

// A migrated database with one customer, one open shift (id 1) holding 10,000 documents,
// a second shift with as many, and open sales to pay against.
struct Ledger
{
    // Declared first, so it is destroyed last: the destructor body has closed both connections by
    // the time the directory goes.
    TestDataDir dir;
    sqlite3 *raw = nullptr;

    Ledger()
    {
        QueryBuilder::open();
        MigrationRunner::migrate();
        // One transaction around some 21,000 inserts, so they are not committed one by one.
        QueryBuilder::transaction([](QueuedConnection &db) {
            // These rows get fixed ids because the later inserts and the benchmarks refer to user
            // 1, customer 1 and shifts 1 and 2 by number.
            db.execute("INSERT INTO users (id, name, username, password) VALUES (1, 'Cashier', 'cashier', 'x')");
            db.execute("INSERT INTO contacts (id, type, name, contact_number) VALUES (1, 'customer', 'Customer', 1)");
            db.execute("INSERT INTO shifts (id, shift_number, user_id, start_time, status) VALUES "
                       "(1, 1, 1, '2026-01-01 08:00:00', 'open'), (2, 2, 1, '2026-01-01 08:00:00', 'closed')");
            int invoice = 0;
            for (int shift = 1; shift <= 2; ++shift) {
                // Totals run from 100 to 149 with 50 paid on each, so all of these sales are
                // partly paid. Every third is by card, which gives 2,000 card and 4,000 cash sales
                // per shift.
                for (int i = 0; i < 6000; ++i)
                    db.execute("INSERT INTO sales (invoice_number, shift_id, customer_id, grand_total, paid_amount, "
                               "payment_method) VALUES (?, ?, 1, ?, ?, ?)",
                               {++invoice, shift, 100 + i % 50, 50, i % 3 == 0 ? "card" : "cash"});
                for (int i = 0; i < 1000; ++i) {
                    db.execute("INSERT INTO sale_returns (shift_id, grand_total, payment_method) VALUES (?, 20, 'cash')", {shift});
                    db.execute("INSERT INTO purchases (shift_id, grand_total, status) VALUES (?, 300, 'received')", {shift});
                    db.execute("INSERT INTO expenses (title, shift_id, amount, payment_method) VALUES ('E', ?, 5, 'cash')",
                               {shift});
                    // Ties each payment to a sale of its own shift, counting on sale ids that
                    // start at 1 and follow insertion order. With shift 2 and i = 0 the id is
                    // 6001, the first sale of that shift.
                    db.execute("INSERT INTO payments (payable_type, payable_id, direction, amount, payment_method, "
                               "shift_id) VALUES ('sale', ?, 'in', 10, 'cash', ?)",
                               {(shift - 1) * 6000 + i + 1, shift});
                }
            }
            // These follow the 12,000 sales above, so their ids are 12001 to 13000. The total of
            // 1e12 is so large that repeated payments of 0.01 do not fill a sale up.
            for (int i = 0; i < kSales; ++i)
                db.execute("INSERT INTO sales (invoice_number, shift_id, customer_id, grand_total, paid_amount, "
                           "payment_method) VALUES (?, 2, 1, 1e12, 0, NULL)",
                           {++invoice});
        });
        // Opened after migrating and seeding, so statements prepared on this second connection
        // find the finished schema and rows.
        sqlite3_open(dir.databasePath().toUtf8().constData(), &raw);
        // SQLite keeps both settings per connection. The timeout makes a statement wait up to 10
        // seconds for a lock held by the other connection before it reports busy.
        sqlite3_exec(raw, "PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 10000", nullptr, nullptr, nullptr);
    }
    ~Ledger()
    {
        sqlite3_close(raw);
        QueryBuilder::close();
    }

    // Wraps around the open sales: i = 0 gives 12001, i = 999 gives 13000 and i = 1000 gives 12001
    // again. Changing the seeded sale counts means changing the 12000 here.
    static qint64 openSale(int i) { return 12000 + 1 + i % kSales; }
};

// Built on the first call and then shared by the benchmarks until the process exits, so payments
// written by one run stay in the database for the next.
Ledger &ledger()
{
    static std::unique_ptr<Ledger> instance = std::make_unique<Ledger>();
    return *instance;
}

void BM_AddPayment(benchmark::State &state)
{
    // Fetched before the loop so that building and seeding the database is not timed.
    Ledger &l = ledger();
    const PaymentCashier cashier{1, 1, QStringLiteral("Cashier"), 1};
    int i = 0;
    for (auto _ : state) {
        // The row handed to addPayment carries only the id. This lookup is timed too, though it
        // runs before the transaction opens.
        const SqlRow sale = QueryBuilder::table(QStringLiteral("sales")).select("id").where("id", Ledger::openSale(i++)).first().first();
        QueryBuilder::transaction([&](QueuedConnection &) {
            const PaymentResult paid = payments::addPayment(DocumentKind::Sale, sale, 0.01, QStringLiteral("cash"), {}, cashier);
            ShiftTotals effect;
            // The shift is credited with the amount addPayment reports, not with the 0.01 asked
            // for, so the shift total follows the recorded payment.
            effect.cashIn = paid.amount;
            shiftledger::applyTotals(1, effect, QStringLiteral("2026-01-01 10:00:00"));
        });
    }
    Q_UNUSED(l);
}

void BM_RawAddPayment(benchmark::State &state)
{
    Ledger &l = ledger();
    sqlite3 *db = l.raw;
    // Compiles a statement once for reuse in every iteration. The persistent flag tells SQLite
    // that the statement will be kept for a long time.
    auto prepare = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    };
    sqlite3_stmt *read = prepare("SELECT id, grand_total, paid_amount, customer_id FROM sales WHERE id = ?");
    sqlite3_stmt *insert = prepare("INSERT INTO payments (branch_id, payable_type, payable_id, contact_id, direction, amount, "
                                   "payment_method, notes, shift_id, cashier_id, cashier_name, paid_at, created_at, "
                                   "updated_at) VALUES (1, 'sale', ?, ?, 'in', ?, 'cash', NULL, 1, 1, 'Cashier', ?, ?, ?)");
    // Keeps the paid amount between 0 and the grand total: with a total of 100 and 99.995 paid,
    // adding 0.01 stores 100. A null total counts as 0.
    sqlite3_stmt *paid = prepare("UPDATE sales SET paid_amount = MAX(0, MIN(COALESCE(grand_total, 0), "
                                 "COALESCE(paid_amount, 0) + ?)), updated_at = ? WHERE id = ?");
    sqlite3_stmt *balance = prepare("UPDATE contacts SET balance = COALESCE(balance, 0) + ?, updated_at = ? WHERE id = ?");
    sqlite3_stmt *shift = prepare("UPDATE shifts SET cash_in = COALESCE(cash_in, 0) + ?, updated_at = ? WHERE id = 1");
    const char *now = "2026-01-01 10:00:00";
    int i = 0;
    for (auto _ : state) {
        const qint64 id = Ledger::openSale(i++);
        // Takes the write lock up front, so the read below already runs under it and no lock
        // upgrade is needed at the first write.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(read, 1, id);
        sqlite3_step(read);
        // Columns count from 0, so 3 is customer_id, while bind positions count from 1. The value
        // has to be taken before the reset, which ends access to the row.
        const qint64 customer = sqlite3_column_int64(read, 3);
        sqlite3_reset(read);
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int64(insert, 2, customer);
        sqlite3_bind_double(insert, 3, 0.01);
        // Parameters 4 to 6 are paid_at, created_at and updated_at. SQLITE_STATIC makes SQLite
        // keep the pointer without copying, which works because the text is a literal that
        // outlives the statement.
        for (int p = 4; p <= 6; ++p)
            sqlite3_bind_text(insert, p, now, -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_bind_double(paid, 1, 0.01);
        sqlite3_bind_text(paid, 2, now, -1, SQLITE_STATIC);
        sqlite3_bind_int64(paid, 3, id);
        sqlite3_step(paid);
        sqlite3_reset(paid);
        // Negative because a payment received lowers what the customer owes.
        sqlite3_bind_double(balance, 1, -0.01);
        sqlite3_bind_text(balance, 2, now, -1, SQLITE_STATIC);
        sqlite3_bind_int64(balance, 3, customer);
        sqlite3_step(balance);
        sqlite3_reset(balance);
        sqlite3_bind_double(shift, 1, 0.01);
        sqlite3_bind_text(shift, 2, now, -1, SQLITE_STATIC);
        sqlite3_step(shift);
        sqlite3_reset(shift);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The connection outlives this function, and sqlite3_close refuses to close it while
    // statements are still unfinalized.
    for (sqlite3_stmt *statement : {read, insert, paid, balance, shift})
        sqlite3_finalize(statement);
}

void BM_Summarize(benchmark::State &state)
{
    // Called only to make sure the database exists, for instance when a filter selects just this
    // benchmark.
    ledger();
    for (auto _ : state)
        benchmark::DoNotOptimize(shiftledger::summarize(1).totalSales);
}

// The same statement, prepared once and stepped directly.
void BM_RawSummarize(benchmark::State &state)
{
    sqlite3 *db = ledger().raw;
    const QByteArray sql = shiftledger::summarizeSql().toUtf8();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    for (auto _ : state) {
        // Binds 1, the shift id, to every placeholder, so this relies on summarizeSql having no
        // parameter that needs another value.
        for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i)
            sqlite3_bind_int64(statement, i, 1);
        sqlite3_step(statement);
        double total = 0;
        // Adds up the columns only so that each one is really fetched; the sum itself has no
        // meaning.
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            total += sqlite3_column_double(statement, c);
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(statement);
}

// By default benchmarks run in the order registered here, so both summaries come after the payment
// runs and read the same rows.
BENCHMARK(BM_RawAddPayment)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_AddPayment)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_RawSummarize)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Summarize)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    const double rawPay = times.of("BM_RawAddPayment"), rawSum = times.of("BM_RawSummarize");
    // Both raw times are divisors below, so the line is printed only when both are positive. A raw
    // payment of 50 us against 200 us through the ledger prints as 4.00x. The printed units must
    // match those set at registration.
    if (rawPay > 0 && rawSum > 0)
        std::printf("\nledger/raw: addPayment %.0f us (%.2fx, target < 1000 us), summarize of 10,000 documents %.2f ms "
                    "(%.2fx, target < 20 ms)\n",
                    times.of("BM_AddPayment"), times.of("BM_AddPayment") / rawPay, times.of("BM_Summarize"),
                    times.of("BM_Summarize") / rawSum);
    return 0;
}
