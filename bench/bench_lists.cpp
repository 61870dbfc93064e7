// The back office's document lists on a copy of the year of a supermarket (bench/support/
// YearDataset.h, built when missing), migrated by the build, as the active branch sees them:
// one page of ten with its count, the first page and one a hundred pages in, through the
// real stores, against the plain page and count statements on the same file, in interleaved
// pairs, medians of QUVENDA_BENCH_PAIRS (9). Target: under 20 ms a page with its count. The
// year holds no vouchers: the copy is given a third as many as it has sales (receipts from
// customers, payments to suppliers, spread over the year and the branches) before it is read.
//
// Also the stock movements list (1.33 M movements: pages, filters and searches, and the first
// page right after the filters changed, whose count is taken afresh; target under 20 ms a page
// and a filter, a search under 0.3 s and within 1.5x the hand-written statements), the sales list searched by a customer and by an invoice number (within 2x the
// statement that uses the indexes, under 20 ms), and the products list searched by a name
// and by a SKU, against the plain scan.
#include "app/data/MigrationRunner.h"
#include "app/data/SharedConnection.h"
#include "app/catalog/ProductStore.h"
#include "app/catalog/StockMovementStore.h"
#include "app/operations/ExpenseStore.h"
#include "app/purchases/PurchaseListStore.h"
#include "app/sales/SaleListStore.h"
#include "app/sales/SaleReturnStore.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/vouchers/VoucherStore.h"
#include "support/InterleavedPairs.h"
#include "support/MachineLoad.h"
#include "support/Median.h"
#include "support/TestDataDir.h"
#include "support/YearDataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDate>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int YearVouchers = 66000;

void addVouchers(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const char *sql = R"(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)
        INSERT INTO vouchers (branch_id, voucher_number, type, contact_id, payable_type, status, amount,
                              unallocated_amount, payment_method, voucher_date, cashier_id, cashier_name)
        SELECT 1 + i % 3, i, CASE WHEN i % 5 = 0 THEN 'payment' ELSE 'receipt' END,
               CASE WHEN i % 5 = 0 THEN 2001 + i % 250 ELSE 1 + i % 2000 END,
               CASE WHEN i % 5 = 0 THEN 'purchase' ELSE 'sale' END,
               CASE WHEN i % 97 = 0 THEN 'cancelled' ELSE 'active' END, 10 + i % 900, 0,
               CASE i % 3 WHEN 0 THEN 'cash' WHEN 1 THEN 'card' ELSE 'transfer' END,
               date('2025-12-18', '+' || (i * 364 / ?1) || ' days'), 1, 'admin'
        FROM n WHERE NOT EXISTS (SELECT 1 FROM vouchers))";
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_int(insert, 1, YearVouchers);
    const int rc = sqlite3_step(insert);
    sqlite3_finalize(insert);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_close(db);
}

struct YearShop
{
    TestDataDir dir;
    std::unique_ptr<PageSession> session;
    YearShop()
    {
        YearDataset::copyTo(YearDataset::yearPath(), dir.databasePath());
        addVouchers(dir.databasePath());
        LocalStorage::shared().clear();
        session = std::make_unique<PageSession>();
        session->openDatabase();
        MigrationRunner::migrate();
        session->settings().load();
        session->auth().login("admin", "secret1");
        session->branches().loadForUser();
    }
};

YearShop &shop()
{
    static YearShop instance;
    return instance;
}

// The plain page and count of a list, by hand.
class Plain
{
public:
    Plain(sqlite3 *db, const std::string &page, const std::string &count)
    {
        sqlite3_prepare_v3(db, page.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_page, nullptr);
        sqlite3_prepare_v3(db, count.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_count, nullptr);
        if (!m_page || !m_count)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Plain()
    {
        sqlite3_finalize(m_page);
        sqlite3_finalize(m_count);
    }
    qint64 run(qint64 offset)
    {
        sqlite3_bind_int64(m_page, 1, offset);
        while (sqlite3_step(m_page) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(m_page, 0));
        sqlite3_reset(m_page);
        qint64 total = 0;
        if (sqlite3_step(m_count) == SQLITE_ROW)
            total = sqlite3_column_int64(m_count, 0);
        sqlite3_reset(m_count);
        return total;
    }

private:
    sqlite3_stmt *m_page = nullptr;
    sqlite3_stmt *m_count = nullptr;
};

struct Figures
{
    std::string name;
    std::vector<double> store, plain;
    qint64 storeTotal = -1, plainTotal = -1;
};

std::vector<Figures> &figures()
{
    static std::vector<Figures> all;
    return all;
}

// Interleaved pairs of the store and the plain statements; keeps the medians and totals.
// `prepareStore`, when given, runs before each timed run of the store, off the clock.
void runPairs(benchmark::State &state, Figures kept, const std::function<qint64()> &runStore,
              const std::function<qint64()> &runPlain, const std::function<void()> &prepareStore = {})
{
    runStore();
    runPlain();
    for (auto _ : state)
        interleavedPairs(
            benchPairs(),
            [&] {
                if (prepareStore)
                    prepareStore();
                QElapsedTimer clock;
                clock.start();
                kept.storeTotal = runStore();
                kept.store.push_back(double(clock.nsecsElapsed()) / 1e6);
            },
            [&] {
                QElapsedTimer clock;
                clock.start();
                kept.plainTotal = runPlain();
                kept.plain.push_back(double(clock.nsecsElapsed()) / 1e6);
            });
    state.counters["store_ms"] = median(kept.store);
    state.counters["plain_ms"] = median(kept.plain);
    figures().push_back(std::move(kept));
}

sqlite3 *readOnly(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    return db;
}

void measure(benchmark::State &state, const std::string &name, ListStore &store, const std::string &table,
             const std::string &dateColumn, qint64 pageNumber, bool scoped)
{
    YearShop &year = shop();
    const qint64 branch = year.session->branches().scopedBranchId().value_or(1);
    sqlite3 *db = readOnly(year.dir.databasePath());
    // A list scoped to the active branch by the store reads that branch's rows only.
    const std::string where = scoped ? " WHERE branch_id = " + std::to_string(branch) : std::string();
    Plain plain(db, "SELECT * FROM " + table + where + " ORDER BY " + dateColumn + " DESC, id DESC LIMIT 10 OFFSET ?",
                "SELECT COUNT(*) FROM " + table + where);
    store.setPerPage(10);
    store.resetFilters();
    Figures kept;
    kept.name = name + (pageNumber > 1 ? " (page " + std::to_string(pageNumber) + ")" : " (first page)");
    runPairs(
        state, std::move(kept),
        [&] {
            store.setPage(pageNumber);
            store.paginate();
            return store.total().value_or(-1);
        },
        [&] { return plain.run((pageNumber - 1) * 10); });
    sqlite3_close(db);
}

template <class Store>
void list(benchmark::State &state, const char *name, const char *table, const char *dateColumn, bool scoped = true)
{
    measure(state, name, shop().session->store<Store>(), table, dateColumn, state.range(0), scoped);
}

void BM_Sales(benchmark::State &state) { list<SaleListStore>(state, "sales", "sales", "invoice_date"); }
void BM_Purchases(benchmark::State &state) { list<PurchaseListStore>(state, "purchases", "purchases", "purchase_date"); }
void BM_Returns(benchmark::State &state) { list<SaleReturnStore>(state, "sales returns", "sale_returns", "return_date", false); }
void BM_Vouchers(benchmark::State &state) { list<VoucherStore>(state, "vouchers", "vouchers", "voucher_date"); }
void BM_Expenses(benchmark::State &state) { list<ExpenseStore>(state, "expenses", "expenses", "expense_date"); }

std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string scalarText(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    std::string text;
    if (statement && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return text;
}

// One case of a list's filters: what the store is given and the same condition by hand.
struct ListCase
{
    std::string name;
    qint64 page = 1;
    std::function<void(ListStore &)> apply;
    std::string where; // "" or "AND ..." after the branch's condition
    bool byProduct = false; // the branch's condition kept off its indexes
    // The first page right after the filters changed to these: the count is taken afresh
    // (the list came from the whole ledger, or to it from the movements in).
    bool afterChange = false;
};

// The stock ledger (1.33 M movements) newest first, through StockMovementStore, against
// statements that read the (time, id) order and count the ledger alone; a search names the
// products it matches first.
void BM_Movements(benchmark::State &state)
{
    YearShop &year = shop();
    sqlite3 *db = readOnly(year.dir.databasePath());
    const std::optional<qint64> scoped = year.session->branches().scopedBranchId();
    const std::string branch = scoped ? "s.branch_id = " + std::to_string(*scoped) : std::string("1 = 1");
    const std::string reference = scalarText(
        db, "SELECT reference FROM stock_movements s WHERE reason = 'sale' AND reference IS NOT NULL AND " + branch +
            " ORDER BY id LIMIT 1 OFFSET 200000");
    const auto search = [](const std::string &text) {
        const std::string like = quoted("%" + text + "%");
        return "AND (s.product_id IN (SELECT id FROM products WHERE name LIKE " + like + " OR sku LIKE " + like +
               " OR barcode LIKE " + like + ") OR s.reference LIKE " + like + " OR s.reason LIKE " + like + ")";
    };
    const QDate last = QDate::fromString(QString::fromStdString(scalarText(db, "SELECT MAX(occurred_at) FROM stock_movements")).left(10), Qt::ISODate);
    const std::string from = last.addDays(-30).toString(Qt::ISODate).toStdString() + " 00:00:00";
    const std::string to = last.toString(Qt::ISODate).toStdString() + " 23:59:59";
    const std::vector<ListCase> cases = {
        {"first page", 1, {}, ""},
        {"page 100", 100, {}, ""},
        {"type in", 1, [](ListStore &s) { s.setFilter("type", "in"); }, "AND s.type = 'in'"},
        {"type out, page 100", 100, [](ListStore &s) { s.setFilter("type", "out"); }, "AND s.type = 'out'"},
        {"one product", 1, [](ListStore &s) { s.setFilter("product_id", 4242); }, "AND s.product_id = 4242", true},
        {"last 30 days", 1,
         [last](ListStore &s) { s.setFilter("date_range", QVariantList{last.addDays(-30), last}); },
         "AND s.occurred_at >= '" + from + "' AND s.occurred_at <= '" + to + "'"},
        {"search name", 1, [](ListStore &s) { s.setSearch("Honey Galaxy"); }, search("Honey Galaxy")},
        {"search sku", 1, [](ListStore &s) { s.setSearch("SKU0042424"); }, search("SKU0042424")},
        {"search reference", 1, [reference](ListStore &s) { s.setSearch(QString::fromStdString(reference)); },
         search(reference)},
        {"changed to none", 1, {}, "", false, true},
        {"changed to type in", 1, [](ListStore &s) { s.setFilter("type", "in"); }, "AND s.type = 'in'", false, true},
        {"changed to type out", 1, [](ListStore &s) { s.setFilter("type", "out"); }, "AND s.type = 'out'", false, true},
        {"changed to one product", 1, [](ListStore &s) { s.setFilter("product_id", 4242); }, "AND s.product_id = 4242", true,
         true},
        {"changed to 30 days", 1,
         [last](ListStore &s) { s.setFilter("date_range", QVariantList{last.addDays(-30), last}); },
         "AND s.occurred_at >= '" + from + "' AND s.occurred_at <= '" + to + "'", false, true},
        {"changed to out, 30 days", 1,
         [last](ListStore &s) {
             s.setFilter("type", "out");
             s.setFilter("date_range", QVariantList{last.addDays(-30), last});
         },
         "AND s.type = 'out' AND s.occurred_at >= '" + from + "' AND s.occurred_at <= '" + to + "'", false, true},
    };
    const ListCase &c = cases.at(std::size_t(state.range(0)));
    const std::string where = std::string(" WHERE ") + (c.byProduct ? "+" : "") + branch + " " + c.where;
    Plain plain(db,
                "SELECT s.*, p.name AS product_name, p.sku AS product_sku, u.short_name AS unit_short_name, u.name AS "
                "unit_name FROM stock_movements s LEFT JOIN products p ON p.id = s.product_id LEFT JOIN units u ON "
                "u.id = p.unit_id" + where + " ORDER BY s.occurred_at DESC, s.id DESC LIMIT 10 OFFSET ?",
                "SELECT COUNT(*) FROM stock_movements s" + where);
    ListStore &store = year.session->store<StockMovementStore>();
    const auto filtersOf = [](ListStore &list, const std::function<void(ListStore &)> &apply) {
        list.resetFilters();
        list.setFilter("product_id", QVariant());
        list.setFilter("type", QVariant());
        list.setPerPage(10);
        if (apply)
            apply(list);
    };
    filtersOf(store, c.apply);
    // Off the clock: a list of its own as it stood before the change (the whole ledger, or the
    // movements in), its first page and count read, so that it knows no other count.
    std::unique_ptr<StockMovementStore> changed;
    ListStore *measured = &store;
    const auto before = [&] {
        changed = std::make_unique<StockMovementStore>(*year.session);
        filtersOf(*changed, c.apply ? std::function<void(ListStore &)>() : [](ListStore &s) { s.setFilter("type", "in"); });
        changed->paginate();
        filtersOf(*changed, c.apply);
        measured = changed.get();
    };
    Figures kept;
    kept.name = "movements: " + c.name;
    runPairs(
        state, std::move(kept),
        [&] {
            measured->setPage(c.page);
            measured->paginate();
            return measured->total().value_or(-1);
        },
        [&] { return plain.run((c.page - 1) * 10); }, c.afterChange ? std::function<void()>(before) : std::function<void()>());
    store.resetFilters();
    store.setFilter("product_id", QVariant());
    store.setFilter("type", QVariant());
    sqlite3_close(db);
}

// The first page of `store` searched for `text` against `plain`'s first page and count.
void searchPairs(benchmark::State &state, const std::string &name, ListStore &store, qint64 perPage,
                 const std::string &text, Plain &plain)
{
    store.resetFilters();
    store.setPerPage(perPage);
    store.setSearch(QString::fromStdString(text));
    Figures kept;
    kept.name = name;
    runPairs(
        state, std::move(kept),
        [&] {
            store.setPage(1);
            store.paginate();
            return store.total().value_or(-1);
        },
        [&] { return plain.run(0); });
    store.resetFilters();
}

// The sales list searched by a customer's name and by an invoice number, against the
// statement that finds them through the invoice number's and the customer's indexes.
void BM_SalesSearch(benchmark::State &state)
{
    YearShop &year = shop();
    sqlite3 *db = readOnly(year.dir.databasePath());
    const std::optional<qint64> scoped = year.session->branches().scopedBranchId();
    const std::string branch = scoped ? "s.branch_id = " + std::to_string(*scoped) : std::string("1 = 1");
    const std::string invoice = scalarText(db, "SELECT invoice_number FROM sales s WHERE " + branch +
                                                   " ORDER BY id LIMIT 1 OFFSET 30000");
    const std::string text = state.range(0) == 0 ? std::string("عميل 1234") : invoice;
    const std::string like = quoted("%" + text + "%");
    const std::string where = " WHERE +" + branch + " AND (s.invoice_number = " + quoted(text) +
                              " OR s.customer_id IN (SELECT id FROM contacts WHERE name LIKE " + like +
                              " OR business_name LIKE " + like + "))";
    Plain plain(db,
                "SELECT s.*, c.name AS customer_name FROM sales s LEFT JOIN contacts c ON c.id = s.customer_id" + where +
                    " ORDER BY s.id DESC LIMIT 10 OFFSET ?",
                "SELECT COUNT(*) FROM sales s" + where);
    searchPairs(state, state.range(0) == 0 ? "sales: search customer" : "sales: search invoice",
                year.session->store<SaleListStore>(), 10, text, plain);
    sqlite3_close(db);
}

// The products list searched by a name and by a SKU, against the plain scan of the
// products that the store answered with before the trigram index narrowed it.
void BM_ProductSearch(benchmark::State &state)
{
    YearShop &year = shop();
    sqlite3 *db = readOnly(year.dir.databasePath());
    const std::string text = state.range(0) == 0 ? std::string("Honey Galaxy") : std::string("SKU0042424");
    const std::string like = quoted("%" + text + "%");
    const std::string where = " WHERE p.parent_id IS NULL AND (p.name LIKE " + like + " ESCAPE '\\' OR p.sku LIKE " + like +
                              " ESCAPE '\\' OR p.barcode LIKE " + like + " ESCAPE '\\')";
    Plain plain(db, "SELECT p.id FROM products p" + where + " ORDER BY p.id DESC LIMIT 25 OFFSET ?",
                "SELECT COUNT(*) FROM products p" + where);
    searchPairs(state, state.range(0) == 0 ? "products: search name" : "products: search sku",
                year.session->store<ProductStore>(), 25, text, plain);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_Sales)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Purchases)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Returns)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Vouchers)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Expenses)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Movements)->DenseRange(0, 14)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SalesSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProductSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double load = machineLoad();
    std::printf("\nlist pages of ten with their count on the year of a supermarket (load %.1f; target < 20 ms):\n", load);
    for (const Figures &f : figures())
        std::printf("  %-28s %7.2f ms, plain statements %6.2f ms (%.1fx); counts %lld / %lld\n", f.name.c_str(),
                    median(f.store), median(f.plain), median(f.plain) > 0 ? median(f.store) / median(f.plain) : 0.0,
                    static_cast<long long>(f.storeTotal), static_cast<long long>(f.plainTotal));
    SharedConnection::close();
    return 0;
}
