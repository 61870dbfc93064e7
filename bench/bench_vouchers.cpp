// A receipt voucher against raw prepared SQLite statements doing the same work: a customer
// with 2,000 open sales among 100,000 contacts and 100,000 sales; each voucher reads the
// customer and its open sales oldest first, takes the next number, writes the voucher, its
// payment, the sale's paid amount, the balance and the shift's cash in, in one transaction.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftLedger.h"
#include "app/vouchers/VoucherOperations.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kContacts = 100000;
constexpr int kSales = 100000;
constexpr int kOpenSales = 2000;
// Large totals keep every sale open however many vouchers the run writes.
constexpr double kSaleTotal = 1e9;
// One voucher is tiny beside one sale, so the customer's oldest open sale absorbs all of it and
// each voucher writes a single payment row: 1e9 / 5 leaves room for 200,000,000 vouchers before
// that sale closes.
constexpr double kVoucherAmount = 5;

// The seeded shop both benchmarks share, with two connections to one database file: the
// application's through QueryBuilder and the bare handle. The folder is a member, so it exists
// before the constructor body opens anything and is removed only after the destructor body has
// closed both connections.
struct Ledger
{
    TestDataDir dir;
    sqlite3 *raw = nullptr;

    Ledger()
    {
        QueryBuilder::open();
        MigrationRunner::migrate();
        // All the seed rows go in under one commit; a commit for each of the 200,000 inserts would
        // make the set-up far slower than the measurements. The user comes before the shift that
        // names it, and contacts before the sales that point at them.
        QueryBuilder::transaction([](QueuedConnection &db) {
            db.execute("INSERT INTO users (id, name, username, password) VALUES (1, 'Cashier', 'cashier', 'x')");
            db.execute("INSERT INTO shifts (id, shift_number, user_id, start_time, status) VALUES "
                       "(1, 1, 1, '2026-01-01 08:00:00', 'open')");
            for (int i = 1; i <= kContacts; ++i)
                db.execute("INSERT INTO contacts (id, type, name, contact_number, balance) VALUES (?, 'customer', ?, ?, 0)",
                           {i, QStringLiteral("Customer %1").arg(i), i});
            for (int i = 1; i <= kSales; ++i) {
                // Customer 1 holds 2,000 sales spread through the table; the rest belong to others.
                const bool ours = i % (kSales / kOpenSales) == 0;
                // The customer id stays within the seeded contacts and keeps customer 1 for every
                // fiftieth row: row 50 goes to customer 1, row 51 to 2 + 51 = 53, and 2 + i %
                // 99999 is never below 2. Days stop at 28 so that each month has them; row 50 is
                // dated 2025-03-23.
                db.execute("INSERT INTO sales (invoice_number, customer_id, grand_total, paid_amount, status, invoice_date, "
                           "payment_method) VALUES (?, ?, ?, 0, 'completed', ?, NULL)",
                           {i, ours ? 1 : 2 + i % (kContacts - 1), ours ? kSaleTotal : 100.0,
                            QStringLiteral("2025-%1-%2 10:00:00").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
            }
        });
        // Opened after the seeding transaction has ended, so the schema and rows are there when
        // statements are prepared on this handle. Foreign keys and the busy timeout are settings
        // of a connection, not of the file, and must be set here again; a negative cache size
        // counts KiB, so this is 32 MiB.
        sqlite3_open(dir.databasePath().toUtf8().constData(), &raw);
        // The same page cache as the application's connection.
        sqlite3_exec(raw, "PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 10000; PRAGMA cache_size = -32768", nullptr, nullptr,
                     nullptr);
    }
    ~Ledger()
    {
        // sqlite3_close refuses to close a handle that still has unfinalized statements, so a
        // benchmark using it must finalize its own before this runs.
        sqlite3_close(raw);
        QueryBuilder::close();
    }
};

Ledger &ledger()
{
    // Built on the first call and kept until the program exits, so the costly seeding happens once
    // even though the benchmark library may call a function several times while it settles on an
    // iteration count.
    static std::unique_ptr<Ledger> instance = std::make_unique<Ledger>();
    return *instance;
}

void BM_ReceiptVoucher(benchmark::State &state)
{
    // Touching the ledger here keeps its construction out of the timed loop when this benchmark is
    // the first or only one to run.
    ledger();
    const PaymentCashier cashier{1, 1, QStringLiteral("Cashier"), 1};
    VoucherInput input;
    input.type = QStringLiteral("receipt");
    input.contactId = 1;
    input.amount = kVoucherAmount;
    input.paymentMethod = QStringLiteral("cash");
    input.voucherDate = QStringLiteral("2026-01-02");
    for (auto _ : state) {
        // The outer transaction joins the voucher and the shift's total into one commit per
        // iteration, matching the single BEGIN and COMMIT of the raw side. The result is used only
        // to keep the compiler from dropping it.
        QueryBuilder::transaction([&](QueuedConnection &) {
            const VoucherResult result = vouchers::createVoucher(input, cashier);
            shiftledger::applyTotals(1, vouchers::voucherCashEffect(input.type, input.paymentMethod, input.amount),
                                     QStringLiteral("2026-01-02 10:00:00"));
            benchmark::DoNotOptimize(result.id);
        });
    }
}

// The yardstick: the statements are prepared once, so an iteration pays only for binding, stepping
// and the commit. A change to what createVoucher writes has to be repeated here, or the ratio
// compares different work.
void BM_RawReceiptVoucher(benchmark::State &state)
{
    sqlite3 *db = ledger().raw;
    auto prepare = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused many times;
        // -1 makes it read the text up to its terminating zero.
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    };
    sqlite3_stmt *contact = prepare("SELECT * FROM contacts WHERE id = ?");
    // The second parameter is a tolerance, bound to 1e-6 below, so that a rounding remainder does
    // not count as an open sale. The id breaks ties between sales of the same date, which keeps
    // the allocation order fixed.
    sqlite3_stmt *open = prepare("SELECT id, COALESCE(grand_total, 0), COALESCE(paid_amount, 0) FROM sales "
                                 "WHERE customer_id = ? AND COALESCE(grand_total, 0) - COALESCE(paid_amount, 0) > ? "
                                 "AND status = 'completed' ORDER BY invoice_date ASC, id ASC");
    sqlite3_stmt *number = prepare("SELECT MAX(voucher_number) FROM vouchers");
    sqlite3_stmt *voucher = prepare(
        "INSERT INTO vouchers (branch_id, voucher_number, type, contact_id, payable_type, status, amount, "
        "unallocated_amount, payment_method, voucher_date, reference, notes, shift_id, cashier_id, cashier_name, "
        "created_at, updated_at) VALUES (1, ?, 'receipt', 1, 'sale', 'active', ?, ?, 'cash', '2026-01-02', NULL, NULL, 1, "
        "1, 'Cashier', ?, ?)");
    sqlite3_stmt *payment = prepare(
        "INSERT INTO payments (branch_id, payable_type, payable_id, contact_id, direction, amount, payment_method, notes, "
        "voucher_id, shift_id, cashier_id, cashier_name, paid_at, created_at, updated_at) "
        "VALUES (1, 'sale', ?, 1, 'in', ?, 'cash', NULL, ?, NULL, 1, 'Cashier', ?, ?, ?)");
    sqlite3_stmt *paid = prepare("UPDATE sales SET paid_amount = COALESCE(paid_amount, 0) + ?, updated_at = ? WHERE id = ?");
    sqlite3_stmt *balance = prepare("UPDATE contacts SET balance = COALESCE(balance, 0) + ?, updated_at = ? WHERE id = 1");
    sqlite3_stmt *shift = prepare("UPDATE shifts SET cash_in = COALESCE(cash_in, 0) + ?, updated_at = ? WHERE id = 1");
    const char *now = "2026-01-02 10:00:00";
    struct Open
    {
        sqlite3_int64 id;
        double total;
        double paid;
    };
    // Kept outside the loop so that clear() retains the capacity and later iterations do not
    // allocate for the rows again.
    std::vector<Open> documents;
    for (auto _ : state) {
        // IMMEDIATE takes the write lock before the first read, so no other writer can take the
        // same voucher number between the MAX query and the insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(contact, 1, 1);
        sqlite3_step(contact);
        sqlite3_reset(contact);
        documents.clear();
        sqlite3_bind_int64(open, 1, 1);
        sqlite3_bind_double(open, 2, 1e-6);
        while (sqlite3_step(open) == SQLITE_ROW)
            documents.push_back({sqlite3_column_int64(open, 0), sqlite3_column_double(open, 1), sqlite3_column_double(open, 2)});
        // The cursor is reset before any sale is updated, so the writes below do not run under an
        // open read of the same table.
        sqlite3_reset(open);
        double remaining = kVoucherAmount;
        std::vector<std::pair<sqlite3_int64, double>> applied;
        for (const Open &document : documents) {
            if (remaining <= 1e-6)
                break;
            // Takes the smaller of what is left and what the sale still owes. With 5 to allocate
            // and nearly 1e9 owed the part is 5, remaining drops to 0 and the next pass leaves the
            // loop.
            const double part = std::min(remaining, std::max(0.0, document.total - document.paid));
            if (part <= 1e-6)
                continue;
            applied.emplace_back(document.id, part);
            remaining -= part;
        }
        sqlite3_step(number);
        // MAX over an empty table still returns one row holding NULL, which reads as 0, so the
        // first voucher is number 1. The value must be read before the reset below ends the row.
        const sqlite3_int64 next = sqlite3_column_int64(number, 0) + 1;
        sqlite3_reset(number);
        sqlite3_bind_int64(voucher, 1, next);
        sqlite3_bind_double(voucher, 2, kVoucherAmount);
        sqlite3_bind_double(voucher, 3, std::max(0.0, remaining));
        // SQLITE_STATIC lets SQLite keep the pointer without copying; that holds because the text
        // is a string literal, which outlives each statement.
        sqlite3_bind_text(voucher, 4, now, -1, SQLITE_STATIC);
        sqlite3_bind_text(voucher, 5, now, -1, SQLITE_STATIC);
        sqlite3_step(voucher);
        sqlite3_reset(voucher);
        // Read before the payments go in, since each of those inserts replaces the connection's
        // last row id.
        const sqlite3_int64 voucherId = sqlite3_last_insert_rowid(db);
        for (const auto &[id, part] : applied) {
            sqlite3_bind_int64(payment, 1, id);
            sqlite3_bind_double(payment, 2, part);
            sqlite3_bind_int64(payment, 3, voucherId);
            for (int p = 4; p <= 6; ++p)
                sqlite3_bind_text(payment, p, now, -1, SQLITE_STATIC);
            sqlite3_step(payment);
            sqlite3_reset(payment);
            sqlite3_bind_double(paid, 1, part);
            sqlite3_bind_text(paid, 2, now, -1, SQLITE_STATIC);
            sqlite3_bind_int64(paid, 3, id);
            sqlite3_step(paid);
            sqlite3_reset(paid);
        }
        // Money received lowers the balance. The seed starts it at 0 without counting the open
        // sales, so after n vouchers from both benchmarks it stands at -5n.
        sqlite3_bind_double(balance, 1, -kVoucherAmount);
        sqlite3_bind_text(balance, 2, now, -1, SQLITE_STATIC);
        sqlite3_step(balance);
        sqlite3_reset(balance);
        sqlite3_bind_double(shift, 1, kVoucherAmount);
        sqlite3_bind_text(shift, 2, now, -1, SQLITE_STATIC);
        sqlite3_step(shift);
        sqlite3_reset(shift);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Finalized on every call, because the function may be called again and prepares a new set
    // each time.
    for (sqlite3_stmt *statement : {contact, open, number, voucher, payment, paid, balance, shift})
        sqlite3_finalize(statement);
}

// The raw side is registered first and both append to the same tables, so the second benchmark
// starts with the vouchers and payments the first has left behind.
BENCHMARK(BM_RawReceiptVoucher)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReceiptVoucher)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    const double raw = times.of("BM_RawReceiptVoucher");
    // Guards the division when there is no raw time to compare with. The target is only printed:
    // the exit code is 0 whatever the ratio.
    if (raw > 0)
        std::printf("\nvoucher/raw: receipt voucher over 2,000 open sales %.2f ms (%.2fx, target < 20 ms)\n",
                    times.of("BM_ReceiptVoucher"), times.of("BM_ReceiptVoucher") / raw);
    return 0;
}
