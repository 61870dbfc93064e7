// The account statement of a big customer (5,000 sales, 10,000 payments, 500 returns and
// 200 vouchers) among 100,000 contacts and 1,000,000 sale lines, against raw SQLite reading
// the same rows; its workbook; and the first page of the expenses list over 100,000 expenses.
#include "app/contacts/AccountStatement.h"
#include "app/contacts/ui/AccountStatementExport.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ExpenseStore.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/shell/AuthStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "support/ShellFixture.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

// Times the application's statement, workbook and expenses page on one large generated shop, with
// hand-written SQLite reads as the yardstick for the statement and the page. The shop is built
// once, on first use, and shared by all the benchmarks, which only read it. Each benchmark fetches
// it before its timed loop, so the long fill stays out of the figures. The raw benchmarks open
// their own connections to the same database file. This customer id is also written as a literal 1
// in the fill script, so the two must change together.
constexpr qint64 kCustomer = 1;

// Sets up a signed-in session first and the bulk data second, because the script needs the
// migrated tables.
struct Shop
{
    // Declared before the session so that it is destroyed after it: the session goes while its
    // directory object still exists.
    TestDataDir dir;
    std::unique_ptr<PageSession> session;

    Shop()
    {
        // The storage is shared by the whole process, so it is emptied before the session is
        // created and the login starts without leftover entries.
        LocalStorage::shared().clear();
        session = std::make_unique<PageSession>();
        session->openDatabase();
        MigrationRunner::migrate();
        ShellFixture::addUser("admin", "secret1", true);
        session->auth().login("admin", "secret1");
        session->settings().load();
        // The bulk rows go through a separate plain connection. The session has already opened the
        // database, so the busy timeout lets this one wait up to ten seconds for a lock instead of
        // failing at once.
        sqlite3 *db = nullptr;
        sqlite3_open(dir.databasePath().toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 10000);
        // Other rows take contact 2 + x % 99999, which runs from 2 to 100000 and so never hits
        // customer 1. Of that customer's 5,000 sales every 50th is cancelled, leaving 4,900
        // completed. Its first 2,000 payments give each of the 200 vouchers ten payments of 5, and
        // 50 plus the 10 unallocated makes the voucher's 60. Expense suppliers are multiples of 5,
        // the ids given the supplier type. One transaction spares a commit per statement, and
        // ANALYZE afterwards gives the query planner statistics on the filled tables.
        const char *fill =
            "BEGIN;"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 100000) "
            "INSERT INTO contacts (id, type, name, contact_number, opening_balance) "
            "SELECT x, CASE WHEN x % 5 = 0 THEN 'supplier' ELSE 'customer' END, 'Contact ' || x, x, x % 7 FROM s;"
            "INSERT INTO products (id, name) VALUES (1, 'Tea');"
            // 250,000 sales: the first 5,000 are the big customer's.
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 250000) "
            "INSERT INTO sales (id, invoice_number, customer_id, invoice_date, status, grand_total, paid_amount) "
            "SELECT x, x, CASE WHEN x <= 5000 THEN 1 ELSE 2 + x % 99999 END, "
            "  strftime('%Y-%m-%d %H:%M:%S', '2025-01-01', '+' || (x * 97 % 31536000) || ' seconds'), "
            "  CASE WHEN x % 50 = 0 THEN 'cancelled' ELSE 'completed' END, 100 + x % 400, (100 + x % 400) / 2 FROM s;"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 1000000) "
            "INSERT INTO sale_items (sale_id, product_id, quantity, unit_price, line_total) "
            "SELECT 1 + x % 250000, 1, 1, 25, 25 FROM s;"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 200) "
            "INSERT INTO vouchers (id, voucher_number, type, contact_id, payable_type, amount, unallocated_amount, voucher_date) "
            "SELECT x, x, 'receipt', 1, 'sale', 60, 10, date('2025-01-01', '+' || x || ' days') FROM s;"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 2000) "
            "INSERT INTO vouchers (voucher_number, type, contact_id, payable_type, amount, unallocated_amount, voucher_date) "
            "SELECT 1000 + x, 'receipt', 2 + x % 99999, 'sale', 60, 10, '2025-06-01' FROM s;"
            // 100,000 payments, 10,000 of them the big customer's (2,000 made by its vouchers).
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 100000) "
            "INSERT INTO payments (payable_type, payable_id, contact_id, direction, amount, paid_at, voucher_id) "
            "SELECT 'sale', CASE WHEN x <= 10000 THEN 1 + x % 5000 ELSE 5001 + x % 245000 END, "
            "  CASE WHEN x <= 10000 THEN 1 ELSE 2 + x % 99999 END, 'in', 5, "
            "  strftime('%Y-%m-%d %H:%M:%S', '2025-01-02', '+' || (x * 89 % 31536000) || ' seconds'), "
            "  CASE WHEN x <= 2000 THEN 1 + x % 200 END FROM s;"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 5500) "
            "INSERT INTO sale_returns (return_number, customer_id, sale_id, return_date, grand_total, paid_amount) "
            "SELECT x, CASE WHEN x <= 500 THEN 1 ELSE 2 + x % 99999 END, x, "
            "  strftime('%Y-%m-%d %H:%M:%S', '2025-02-01', '+' || (x * 71 % 25000000) || ' seconds'), 20, 10 FROM s;"
            "INSERT INTO expense_categories (id, name) VALUES (1, 'Rent'), (2, 'Utilities');"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 100000) "
            "INSERT INTO expenses (expense_number, title, category_id, supplier_id, amount, payment_method, expense_date) "
            "SELECT x, 'Expense ' || x, CASE WHEN x % 3 THEN 1 + x % 2 END, CASE WHEN x % 4 = 0 THEN 5 * (1 + x % 1000) END, "
            "  x % 90 + 1, CASE x % 3 WHEN 0 THEN 'cash' WHEN 1 THEN 'card' ELSE 'transfer' END, "
            "  date('2020-01-01', '+' || (x % 2500) || ' days') FROM s;"
            "COMMIT; ANALYZE;";
        char *failure = nullptr;
        // sqlite3_exec stops at the first statement that fails. The message it hands back is
        // allocated by SQLite and has to be released with sqlite3_free.
        if (sqlite3_exec(db, fill, nullptr, nullptr, &failure) != SQLITE_OK) {
            std::fprintf(stderr, "filling the shop failed: %s\n", failure);
            sqlite3_free(failure);
        }
        sqlite3_close(db);
    }
};

Shop &shop()
{
    // A function-local static is built on the first call, which comes from a running benchmark,
    // after main has created the QCoreApplication.
    static Shop instance;
    return instance;
}

void BM_Statement(benchmark::State &state)
{
    shop();
    size_t rows = 0;
    for (auto _ : state) {
        const AccountStatement statement = statement::buildAccountStatement(kCustomer);
        rows = size_t(statement.rows.size());
        benchmark::DoNotOptimize(statement.closingBalance);
    }
    // Reported beside the time, so a change in the size of the statement is noticed before two
    // timings are compared.
    state.counters["rows"] = double(rows);
}

// The four reads of the statement, every column read, nothing more.
void BM_RawStatementReads(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(shop().dir.databasePath().toUtf8().constData(), &db);
    const char *const sql[] = {
        "SELECT id, invoice_date, invoice_number, grand_total, paid_amount FROM sales "
        "WHERE customer_id = ?1 AND status = 'completed' ORDER BY id",
        "SELECT id, return_date, return_number, grand_total, paid_amount FROM sale_returns WHERE customer_id = ?1 ORDER BY id",
        "SELECT p.payable_type, p.payable_id, p.amount, p.paid_at, p.voucher_id, v.voucher_number, v.type FROM payments p "
        "LEFT JOIN vouchers v ON v.id = p.voucher_id WHERE p.payable_type IN ('sale', 'sale_return') AND p.contact_id = ?1 "
        "ORDER BY p.id",
        "SELECT voucher_number, type, payable_type, unallocated_amount, voucher_date FROM vouchers WHERE contact_id = ?1 "
        "AND status = 'active' AND payable_type IN ('sale', 'sale_return') AND unallocated_amount > 0 ORDER BY id"};
    // Prepared once outside the loop, so the figure holds binding, stepping and reading but no SQL
    // parsing.
    std::vector<sqlite3_stmt *> statements;
    for (const char *text : sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        statements.push_back(statement);
    }
    for (auto _ : state) {
        double sum = 0;
        for (sqlite3_stmt *statement : statements) {
            // Parameters can only be bound on a fresh or reset statement, so the reset after the
            // row loop is what allows the next iteration to bind again.
            sqlite3_bind_int64(statement, 1, kCustomer);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const int columns = sqlite3_column_count(statement);
                for (int c = 0; c < columns; ++c) {
                    // Every column is fetched so that SQLite has to decode it. A NULL, such as the
                    // voucher of a payment made without one, reads as 0 and leaves the sum
                    // unchanged.
                    if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                        benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                    else
                        sum += sqlite3_column_double(statement, c);
                }
            }
            sqlite3_reset(statement);
        }
        benchmark::DoNotOptimize(sum);
    }
    // Statements go before the connection, because sqlite3_close refuses to close while any are
    // still open.
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
    sqlite3_close(db);
}

void BM_StatementExport(benchmark::State &state)
{
    shop();
    for (auto _ : state) {
        // The statement is rebuilt in every iteration, so this time includes the work of
        // BM_Statement. The difference between the two is roughly the cost of the workbook.
        const AccountStatement statement = statement::buildAccountStatement(kCustomer);
        benchmark::DoNotOptimize(XlsxWriter::buildXlsx(AccountStatementExport::sheet(statement, true)).size());
    }
}

void BM_ExpensesPage(benchmark::State &state)
{
    ExpenseStore store(*shop().session);
    for (auto _ : state) {
        store.paginate();
        benchmark::DoNotOptimize(store.total());
    }
}

void BM_RawExpensesPage(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(shop().dir.databasePath().toUtf8().constData(), &db);
    sqlite3_stmt *page = nullptr;
    sqlite3_stmt *count = nullptr;
    // Two statements, since one page needs both its ten rows and the overall count. The id in the
    // ordering settles ties: the fill puts 40 expenses on each date.
    sqlite3_prepare_v3(db,
                       "SELECT e.*, s.name, s.business_name, c.name FROM expenses e "
                       "LEFT JOIN contacts s ON s.id = e.supplier_id LEFT JOIN expense_categories c ON c.id = e.category_id "
                       "ORDER BY e.expense_date DESC, e.id DESC LIMIT 10 OFFSET 0",
                       -1, SQLITE_PREPARE_PERSISTENT, &page, nullptr);
    sqlite3_prepare_v3(db, "SELECT COUNT(*) FROM expenses", -1, SQLITE_PREPARE_PERSISTENT, &count, nullptr);
    for (auto _ : state) {
        while (sqlite3_step(page) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(page); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(page, c));
        sqlite3_reset(page);
        // COUNT(*) without grouping yields exactly one row, so a single step is enough.
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
        sqlite3_reset(count);
    }
    sqlite3_finalize(page);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// Benchmarks run in the order they are registered. The millisecond unit matters too, because the
// closing lines print the times as ms without converting them.
BENCHMARK(BM_Statement)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawStatementReads)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StatementExport)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ExpensesPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawExpensesPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    // The raw time is the divisor, so the line is left out unless it is positive.
    if (const double raw = times.of("BM_RawStatementReads"); raw > 0)
        std::printf("\nstatement of 5,000 sales, 10,000 payments, 500 returns, 200 vouchers: %.2f ms, %.2fx the bare reads "
                    "(%.2f ms)\n",
                    times.of("BM_Statement"), times.of("BM_Statement") / raw, raw);
    if (const double exported = times.of("BM_StatementExport"); exported > 0)
        std::printf("statement and its workbook: %.2f ms\n", exported);
    if (const double raw = times.of("BM_RawExpensesPage"); raw > 0)
        std::printf("expenses page over 100,000 expenses: %.3f ms, %.2fx raw SQLite (%.3f ms)\n", times.of("BM_ExpensesPage"),
                    times.of("BM_ExpensesPage") / raw, raw);
    return 0;
}
