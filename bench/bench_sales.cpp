// Sales returns and the sales list on a large shop: 100,000 products, 100,000 contacts and
// 1,000,000 sale lines (QUVENDA_BENCH_SALE_LINES for another fill). Measures a 20-line
// return against its sale (target 5 ms, at most 1.5 times bare SQL doing the same reads and
// writes in one transaction) and the first page of the sales list (target 20 ms), each
// beside bare prepared SQLite statements, and prints the ratios.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/pos/SaleRecords.h"
#include "app/sales/SaleReturnWriter.h"
#include "app/shell/PageSession.h"
#include "support/BarcodedProducts.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kProducts = 100'000;
constexpr int kContacts = 100'000;
// Turns the wanted number of lines into sales: 1,000,000 lines make 250,000 sales.
constexpr int kLinesPerSale = 4;
// Sets the lines of the big sale, and with them the size of each return. It also sizes the arrays
// in BM_RawReturn20Lines.
constexpr int kReturnLines = 20;

// An unset variable, text that is not a number, zero and negative values all fall back to
// 1,000,000.
int saleLines()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("QUVENDA_BENCH_SALE_LINES", &ok);
    return ok && wanted > 0 ? wanted : 1'000'000;
}

// Built once and shared by all benchmarks. The returns written by one stay in the database for the
// next, so the sums of returned quantities cover more rows as the run goes on.
struct Shop
{
    TestDataDir dir;
    std::unique_ptr<PageSession> session;
    // Id of the sale the returns are booked against, one past the last ordinary sale; 250,001 with
    // the default fill.
    qint64 bigSale = 0;

    Shop()
    {
        session = std::make_unique<PageSession>();
        session->openDatabase();
        MigrationRunner::migrate();
        sqlite3 *db = nullptr;
        sqlite3_open(dir.databasePath().toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 10000);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // Goes through the same connection, so the products belong to the transaction opened just
        // above.
        insertBarcodedProducts(db, kProducts);
        sqlite3_stmt *contact = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO contacts (id, type, name, contact_number, balance) VALUES (?, 'customer', ?, ?, 0)", -1,
                           &contact, nullptr);
        for (int id = 1; id <= kContacts; ++id) {
            const QByteArray name = "Customer " + QByteArray::number(id);
            sqlite3_bind_int(contact, 1, id);
            sqlite3_bind_text(contact, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(contact, 3, id);
            sqlite3_step(contact);
            sqlite3_reset(contact);
        }
        sqlite3_finalize(contact);
        sqlite3_stmt *sale = nullptr;
        // Invoice dates are one minute apart and rise with the id: sale 1 is dated 2024-01-01
        // 00:01:00, and 250,000 sales span about 174 days.
        sqlite3_prepare_v2(db, "INSERT INTO sales (id, invoice_number, customer_id, status, invoice_date, subtotal, discount, "
                               "grand_total, paid_amount, payment_method) VALUES (?, ?, ?, 'completed', "
                               "datetime('2024-01-01', '+' || ? || ' minutes'), 40, 0, 40, 40, 'cash')",
                           -1, &sale, nullptr);
        sqlite3_stmt *item = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO sale_items (sale_id, product_id, unit_factor, quantity, unit_cost, unit_price, discount, "
                               "line_total) VALUES (?, ?, 1, ?, 3, 10, 0, ?)",
                           -1, &item, nullptr);
        // Whole sales only: a wish for 10 lines gives 2 sales with 8 lines.
        const int sales = saleLines() / kLinesPerSale;
        for (int id = 1; id <= sales; ++id) {
            sqlite3_bind_int(sale, 1, id);
            sqlite3_bind_int(sale, 2, id);
            // Every third sale has no customer, so the list also has to cope with rows whose
            // contact join finds nothing. The others spread over contacts 1 to 100,000: sale 4
            // goes to contact 5, sale 100,000 back to contact 1.
            if (id % 3 == 0)
                sqlite3_bind_null(sale, 3);
            else
                sqlite3_bind_int(sale, 3, id % kContacts + 1);
            sqlite3_bind_int(sale, 4, id);
            sqlite3_step(sale);
            sqlite3_reset(sale);
            for (int line = 0; line < kLinesPerSale; ++line) {
                sqlite3_bind_int(item, 1, id);
                // Walks through the products four at a time and wraps around: sale 1 takes
                // products 5 to 8, sale 25,000 takes 1 to 4. At the default fill each product is
                // sold ten times.
                sqlite3_bind_int(item, 2, (id * kLinesPerSale + line) % kProducts + 1);
                sqlite3_bind_double(item, 3, 4);
                sqlite3_bind_double(item, 4, 40);
                sqlite3_step(item);
                sqlite3_reset(item);
            }
        }
        // The sale the returns take from: 20 lines with room for every iteration.
        bigSale = sales + 1;
        sqlite3_bind_int(sale, 1, int(bigSale));
        sqlite3_bind_int(sale, 2, int(bigSale));
        sqlite3_bind_int(sale, 3, 1);
        sqlite3_bind_int(sale, 4, int(bigSale));
        // No reset is needed after this step, because the statement is not used again before it is
        // finalised.
        sqlite3_step(sale);
        for (int line = 1; line <= kReturnLines; ++line) {
            sqlite3_bind_int(item, 1, int(bigSale));
            sqlite3_bind_int(item, 2, line);
            // Each return takes one unit per line, so a billion units cannot run out during a
            // benchmark. The line total is the same quantity at the price of 10.
            sqlite3_bind_double(item, 3, 1e9);
            sqlite3_bind_double(item, 4, 1e10);
            sqlite3_step(item);
            sqlite3_reset(item);
        }
        sqlite3_finalize(sale);
        sqlite3_finalize(item);
        // ANALYZE runs once the rows are committed, so the planner works from the real sizes of
        // the tables.
        sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // The first call pays for the whole fill, so the benchmarks call it ahead of their timing
    // loops.
    static Shop &instance()
    {
        static Shop shop;
        return shop;
    }
};

// Asks for one unit back from each given sale line, refunded in cash. The rows need their id
// column, which ties a returned item to the line it was sold on.
SaleReturnInput returnInput(const SqlRows &lines)
{
    SaleReturnInput input;
    input.saleId = Shop::instance().bigSale;
    input.paymentMethod = QStringLiteral("cash");
    for (const SqlRow &line : lines) {
        SaleReturnItemInput item;
        item.saleItemId = line.value(QStringLiteral("id"));
        item.quantity = 1;
        input.items.append(item);
    }
    return input;
}

void BM_Return20Lines(benchmark::State &state)
{
    Shop &shop = Shop::instance();
    // The sale's lines are read and the input is built once, outside the measured time. The same
    // input serves every iteration, so after 100 returns each line has 100 units returned out of
    // its billion.
    const SaleReturnInput input =
        returnInput(QueryBuilder::table(QStringLiteral("sale_items")).where(QStringLiteral("sale_id"), shop.bigSale).get());
    SaleReturnContext context; // no cashier: the fill has no users
    for (auto _ : state)
        benchmark::DoNotOptimize(SaleReturnWriter::create(input, context));
}
BENCHMARK(BM_Return20Lines)->Unit(benchmark::kMillisecond);

// The same by hand: the sale, its lines with what was returned of each, the number, the
// return, its 20 lines and 20 stock rows, in one immediate transaction.
void BM_RawReturn20Lines(benchmark::State &state)
{
    Shop &shop = Shop::instance();
    sqlite3 *db = nullptr;
    sqlite3_open(shop.dir.databasePath().toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    auto prepare = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    };
    sqlite3_stmt *sale = prepare("SELECT status, customer_id, discount, grand_total FROM sales WHERE id = ?");
    // The subquery adds up what earlier returns took from each line, with COALESCE giving 0 for a
    // line that has none. Its work grows with the returns already stored, including those that
    // BM_Return20Lines left behind.
    sqlite3_stmt *lines = prepare("SELECT si.id, si.product_id, si.quantity, si.unit_price, si.discount, si.unit_cost, p.allow_stock, "
                                  "(SELECT COALESCE(SUM(r.quantity), 0) FROM sale_return_items r WHERE r.sale_item_id = si.id) "
                                  "FROM sale_items si LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = ? ORDER BY si.id");
    sqlite3_stmt *refunded = prepare("SELECT COALESCE(SUM(grand_total), 0) FROM sale_returns WHERE sale_id = ?");
    sqlite3_stmt *number = prepare("SELECT MAX(return_number) FROM sale_returns");
    // The amounts are fixed because the case is: 20 lines of one unit at 10 make 200, and customer
    // 1 is the one the big sale was seeded with.
    sqlite3_stmt *head = prepare("INSERT INTO sale_returns (branch_id, return_number, sale_id, customer_id, cashier_id, return_date, "
                                 "subtotal, tax_total, discount, grand_total, paid_amount, payment_method, created_at, updated_at) "
                                 "VALUES (1, ?, ?, 1, NULL, ?, 200, 0, 0, 200, 200, 'cash', ?, ?)");
    sqlite3_stmt *item = prepare("INSERT INTO sale_return_items (sale_return_id, sale_item_id, product_id, unit_factor, quantity, "
                                 "unit_cost, unit_price, discount, line_total, created_at) VALUES (?, ?, ?, 1, 1, 3, 10, 0, 10, ?)");
    sqlite3_stmt *move = prepare("INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, reason, reference, "
                                 "source_type, source_id, occurred_at, created_at, updated_at) "
                                 "VALUES (1, ?, 'in', 1, 3, 'sale_return', ?, 'sale_return', ?, ?, ?, ?)");
    const char *now = "2026-12-16 10:00:00";
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(sale, 1, shop.bigSale);
        // The values are not used; the step is there so that the cost of reading the sale is
        // counted.
        sqlite3_step(sale);
        sqlite3_reset(sale);
        qint64 ids[kReturnLines];
        qint64 products[kReturnLines];
        int n = 0;
        sqlite3_bind_int64(lines, 1, shop.bigSale);
        // The step comes first, so after the 20 seeded lines it is the end of the rows that stops
        // the loop. The check on n keeps the two arrays from overflowing if the sale had more
        // lines.
        while (sqlite3_step(lines) == SQLITE_ROW && n < kReturnLines) {
            ids[n] = sqlite3_column_int64(lines, 0);
            products[n] = sqlite3_column_int64(lines, 1);
            // Column 7 is the returned quantity from the subquery. Result columns count from 0,
            // bound parameters from 1.
            benchmark::DoNotOptimize(sqlite3_column_double(lines, 7));
            ++n;
        }
        sqlite3_reset(lines);
        sqlite3_bind_int64(refunded, 1, shop.bigSale);
        sqlite3_step(refunded);
        sqlite3_reset(refunded);
        sqlite3_step(number);
        // The immediate transaction already holds the write lock, so the number cannot be taken by
        // another writer. With no returns yet, NULL reads as 0 and the first number is 1.
        const qint64 next = sqlite3_column_int64(number, 0) + 1;
        sqlite3_reset(number);
        sqlite3_bind_int64(head, 1, next);
        sqlite3_bind_int64(head, 2, shop.bigSale);
        // Parameters 3 to 5 are the return date and the two timestamps, all given the same moment.
        for (int i = 3; i <= 5; ++i)
            sqlite3_bind_text(head, i, now, -1, SQLITE_STATIC);
        sqlite3_step(head);
        sqlite3_reset(head);
        // Read before the items go in, because each further insert on this connection overwrites
        // it.
        const qint64 returnId = sqlite3_last_insert_rowid(db);
        const QByteArray reference = "SR-" + QByteArray::number(next);
        for (int i = 0; i < n; ++i) {
            sqlite3_bind_int64(item, 1, returnId);
            sqlite3_bind_int64(item, 2, ids[i]);
            sqlite3_bind_int64(item, 3, products[i]);
            sqlite3_bind_text(item, 4, now, -1, SQLITE_STATIC);
            sqlite3_step(item);
            sqlite3_reset(item);
            sqlite3_bind_int64(move, 1, products[i]);
            sqlite3_bind_text(move, 2, reference.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(move, 3, returnId);
            for (int j = 4; j <= 6; ++j)
                sqlite3_bind_text(move, j, now, -1, SQLITE_STATIC);
            sqlite3_step(move);
            sqlite3_reset(move);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // All statements have to be finalised first, or sqlite3_close() would refuse to close the
    // connection.
    for (sqlite3_stmt *statement : {sale, lines, refunded, number, head, item, move})
        sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(BM_RawReturn20Lines)->Unit(benchmark::kMillisecond);

void BM_SalesListPage(benchmark::State &state)
{
    Shop &shop = Shop::instance();
    // The store belongs to the shop's session and is reused by every pass, so the loop resets its
    // table data and filters before asking for the page again.
    SaleRecords &records = shop.session->store<SaleRecords>();
    for (auto _ : state) {
        records.resetTableData();
        records.resetFilters();
        records.paginate();
        benchmark::DoNotOptimize(records.list().data.size());
    }
}
BENCHMARK(BM_SalesListPage)->Unit(benchmark::kMillisecond);

void BM_RawSalesListPage(benchmark::State &state)
{
    Shop &shop = Shop::instance();
    sqlite3 *db = nullptr;
    sqlite3_open(shop.dir.databasePath().toUtf8().constData(), &db);
    sqlite3_stmt *page = nullptr;
    // Newest sales first, ten to a page. The left joins keep sales that have no customer, delivery
    // contact, marketer, table or shift.
    sqlite3_prepare_v3(db,
                       "SELECT s.*, c.name, c.business_name, c.balance, c.mobile, d.name, m.name, t.name, sh.shift_number "
                       "FROM sales s LEFT JOIN contacts c ON c.id = s.customer_id LEFT JOIN contacts d ON d.id = s.delivery_id "
                       "LEFT JOIN contacts m ON m.id = s.marketer_id LEFT JOIN tables t ON t.id = s.table_id "
                       "LEFT JOIN shifts sh ON sh.id = s.shift_id ORDER BY s.id DESC LIMIT 10 OFFSET 0",
                       -1, SQLITE_PREPARE_PERSISTENT, &page, nullptr);
    sqlite3_stmt *count = nullptr;
    // The total over the same joins, as the list's paging counts it.
    sqlite3_prepare_v3(db,
                       "SELECT COUNT(*) FROM sales s LEFT JOIN contacts c ON c.id = s.customer_id "
                       "LEFT JOIN contacts d ON d.id = s.delivery_id LEFT JOIN contacts m ON m.id = s.marketer_id "
                       "LEFT JOIN tables t ON t.id = s.table_id LEFT JOIN shifts sh ON sh.id = s.shift_id",
                       -1, SQLITE_PREPARE_PERSISTENT, &count, nullptr);
    for (auto _ : state) {
        int rows = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            // Touches each column of each row, so that the bare side also pays for getting at the
            // whole row.
            for (int column = 0; column < sqlite3_column_count(page); ++column)
                benchmark::DoNotOptimize(sqlite3_column_type(page, column));
            ++rows;
        }
        // Without the reset the next pass would not begin at the first row.
        sqlite3_reset(page);
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0) + rows);
        sqlite3_reset(count);
    }
    sqlite3_finalize(page);
    sqlite3_finalize(count);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSalesListPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    // The two names have to match the benchmark functions exactly, since the times are looked up
    // by them. Nothing is printed unless both are above zero, which also avoids dividing by zero.
    const auto line = [&times](const char *what, const char *ours, const char *raw, const char *target) {
        const double a = times.of(ours);
        const double b = times.of(raw);
        if (a > 0 && b > 0)
            std::printf("%s: %.3f ms (%s), bare SQL %.3f ms, ratio %.2f\n", what, a, target, b, a / b);
    };
    // Shows the number of lines asked for; the 20 lines of the big sale come on top of it.
    std::printf("fill: %d products, %d contacts, %d sale lines\n", kProducts, kContacts, saleLines());
    // The target is only text in the output. It is not compared with the result, and the program
    // returns 0 either way.
    line("return of 20 lines", "BM_Return20Lines", "BM_RawReturn20Lines", "target 5 ms, ratio at most 1.5");
    line("sales list page", "BM_SalesListPage", "BM_RawSalesListPage", "target 20 ms");
    return 0;
}
