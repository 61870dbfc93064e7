/*
 * Builds a SQLite file holding a run of days of shop documents, drawn from a seeded generator. The
 * program's migrations create the schema. Purchases, sales and returns are then drawn in memory,
 * turned into events with the expenses and later payments, sorted by time and replayed in one
 * transaction. Cost layers, shift figures and contact balances are carried along during the
 * replay, so a row can hold what was true at its moment. Several row ids are computed rather than
 * read back, so insertion order matters throughout. The summaries are rebuilt last, once the raw
 * connection is closed.
 */
#include "support/YearDataset.h"

#include "app/data/DocumentNumbers.h"
#include "app/data/MigrationRunner.h"
#include "app/data/ProductDaySummary.h"
#include "app/data/QueuedConnection.h"
#include "app/data/SqlitePragmas.h"
#include "app/shell/BcryptHasher.h"
#include "host/sql/SqlService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr qint64 kDay = 86'400;
constexpr qint64 kStockUpWindow = 3'600; // the first hour: every shelf is filled before the first sale
constexpr double kEpsilon = 1e-9;        // as the costing's own epsilon

// Rounds to two decimals, halves away from zero. The small nudge rescues values whose binary form
// falls just under a half: 1.005 * 100 is 100.49999999999999, which would round to 100, but with
// the nudge it gives 101 and so 1.01.
double round2(double value)
{
    return std::round(value * 100.0 + (value >= 0 ? 1e-9 : -1e-9)) / 100.0;
}

// The same rounding at four decimals, used for unit costs. A cost of 3.20 for 3 pieces becomes
// 1.0667.
double round4(double value)
{
    return std::round(value * 10'000.0 + (value >= 0 ? 1e-9 : -1e-9)) / 10'000.0;
}

// splitmix64: the same file for the same seed.
struct Random
{
    // The whole state of the generator. Each draw moves it on, so adding, removing or reordering a
    // single draw changes everything drawn after it.
    quint64 state;
    quint64 next()
    {
        quint64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result is at least 0 and below 1.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Gives 0 to n - 1. With n at zero or less it answers 0 without using up a draw, which also
    // avoids a division by zero.
    qint64 below(qint64 n) { return n <= 0 ? 0 : qint64(next() % quint64(n)); }
};

// Reads the connection's latest error, so it has to be called before anything else is done on that
// connection.
[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// A prepared statement whose placeholders are filled from left to right: each binder takes the
// next one and returns the object for chaining, and run() executes and rewinds it for the next
// row. The chained calls must therefore follow the order of the question marks in the SQL. An
// instance must be gone before the connection is closed, because sqlite3_close refuses while
// statements are still open.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        // A failed prepare leaves the handle null, so throwing from the constructor leaks nothing
        // although the destructor will not run.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK)
            fail(db, std::string("prepare ") + sql);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    // A copy would share the handle and finalize it a second time.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &integer(qint64 value)
    {
        // SQLite numbers its parameters from 1, so the index is raised before it is used.
        sqlite3_bind_int64(m_statement, ++m_index, value);
        return *this;
    }
    Statement &real(double value)
    {
        sqlite3_bind_double(m_statement, ++m_index, value);
        return *this;
    }
    Statement &text(const std::string &value)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. It is needed because the
        // string is often a temporary, as in the QString overload below, and is gone before run()
        // steps the statement.
        sqlite3_bind_text(m_statement, ++m_index, value.data(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &text(const QString &value) { return text(value.toStdString()); }
    Statement &null()
    {
        sqlite3_bind_null(m_statement, ++m_index);
        return *this;
    }
    // Zero and negative ids become NULL, so a sale without a customer (customer 0) stores no
    // reference instead of pointing at a row 0.
    Statement &integerOrNull(qint64 value) { return value > 0 ? integer(value) : null(); }
    Statement &textOrNull(const std::string &value) { return value.empty() ? null() : text(value); }
    // Accepts only statements that finish in one step without giving a row. The returned rowid
    // belongs to the connection's latest insert, so it means something after an INSERT but not
    // after an UPDATE.
    qint64 run()
    {
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            fail(m_db, "step");
        sqlite3_reset(m_statement);
        // A reset alone keeps the old values. Clearing them makes a parameter that is left out
        // next time NULL instead of a leftover from the previous row.
        sqlite3_clear_bindings(m_statement);
        m_index = 0;
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    int m_index = 0;
};

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is allocated by SQLite and must be given back with sqlite3_free, so it is
        // copied before the throw.
        const std::string message = error ? error : "";
        sqlite3_free(error);
        throw std::runtime_error(std::string(sql) + ": " + message);
    }
}

// Times are seconds from midnight of the first day, written as the writers write local time.
class Stamps
{
public:
    // Formats each date once, so that stamping a row is only a lookup. It holds days + 1 entries,
    // one past the last day.
    Stamps(const QDate &first, int days)
    {
        for (int d = 0; d <= days; ++d)
            m_days.push_back(first.addDays(d).toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    }
    // Splits the time into a day index and a second of that day: 90061 is day 1 with 3661 seconds
    // over, giving the second date and 01:01:01. The index is not checked, so t must be at least 0
    // and lie within the dates prepared by the constructor.
    std::string at(qint64 t) const
    {
        const qint64 second = t % kDay;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", int(second / 3600), int(second / 60 % 60), int(second % 60));
        return m_days[std::size_t(t / kDay)] + buffer;
    }
    const std::string &date(qint64 t) const { return m_days[std::size_t(t / kDay)]; }

private:
    std::vector<std::string> m_days;
};

// What the cost tracker sees of a product in a branch, kept as the movements go in: the
// receipts still on hand, oldest first, and what was sold beyond them.
struct Layers
{
    std::deque<std::pair<double, double>> queue; // quantity left, unit cost
    double shortfall = 0;                        // sold with nothing on hand
    // Negative means that no receipt has come in yet. Zero would not do as the mark, because it
    // can be a real cost.
    double last = -1;                            // the newest receipt's cost
    double fallback = 0;                         // the product's cost price

    // A receipt first covers what was sold beyond the stock, and only the rest becomes a layer: 10
    // pieces arriving on a shortfall of 3 queue 7. The cost given to the earlier sale stays as it
    // was, and `last` changes even if the whole receipt is swallowed.
    void receive(double quantity, double cost)
    {
        last = cost;
        const double covering = std::min(quantity, shortfall);
        shortfall -= covering;
        if (quantity - covering > kEpsilon)
            queue.emplace_back(quantity - covering, cost);
    }
    // Returns the cost of the whole quantity, not of one piece, using up the oldest layers first.
    // With 2 at 1.00 and 5 at 1.20 on hand, taking 3 gives 2 * 1.00 + 1 * 1.20 = 3.20 and leaves 4
    // at 1.20.
    double take(double quantity)
    {
        double cost = 0, left = quantity;
        while (!queue.empty() && left > kEpsilon) {
            auto &layer = queue.front();
            const double taken = std::min(left, layer.first);
            cost += taken * layer.second;
            layer.first -= taken;
            left -= taken;
            // Compared with the epsilon instead of zero, so that a rounding remainder does not
            // stay at the front as an empty layer.
            if (layer.first <= kEpsilon)
                queue.pop_front();
        }
        // Pieces beyond the stock are priced at the newest receipt, or at the product's cost price
        // if there was none. They are remembered so that the next receipt is reduced by them.
        if (left > kEpsilon) {
            cost += left * (last >= 0 ? last : fallback);
            shortfall += left;
        }
        return cost;
    }
};

// Running sums of one shift. The replay adds to them and a single UPDATE per shift writes them at
// the end, instead of one after each document.
struct ShiftFigures
{
    double totalSales = 0, refunds = 0, cashSales = 0, cardSales = 0, transferSales = 0, expenses = 0, purchases = 0,
           cashIn = 0, cashOut = 0;
    // The time of the latest event in the shift, or -1 if it had none. Plain assignment is enough
    // because events are replayed in time order.
    qint64 lastTouch = -1;
};

struct SaleLine
{
    qint64 product;
    int quantity;
    double price;
    // Filled when the sale is replayed, from the layers as they stand then. A return reads it
    // later, so the sale's event has to come first.
    double unitCost = 0;
};

// The lines are not held here. They sit in one flat vector, with the same number for each sale,
// and are found from the sale's index.
struct Sale
{
    qint64 t;
    int branch;      // 0-based
    qint64 customer; // contact id or 0
    int method;      // 0 cash, 1 card, 2 transfer, 3 on account
    double total = 0;
    qint64 paidAt = -1; // a later payment in full
    int returned = -1;  // the return of it, if any
};

struct Purchase
{
    qint64 t;
    int branch;
    // A contact id. Suppliers are numbered after the customers, so it is larger than the customer
    // count.
    qint64 supplier;
    bool cash;
    // When a purchase on account is paid in full. It stays -1 for cash purchases and for those
    // left unpaid at the end.
    qint64 paidAt = -1;
    std::vector<std::pair<qint64, int>> lines; // product, quantity
};

struct Return
{
    qint64 t;
    qint64 sale; // 0-based index
    // True gives back the full quantity of each line, false a single piece of each.
    bool whole;
};

// The order of the names is a rule: it settles events that share a second. Goods received come
// before sales, so the stock is there to be sold.
enum EventKind { PurchaseEvent, SaleEvent, ReturnEvent, SalePaymentEvent, PurchasePaymentEvent, ExpenseEvent };

struct Event
{
    qint64 t;
    int kind;
    qint64 index;
    // Kind and index break ties, so two different events never compare equal and the unstable
    // std::sort gives one fixed result. Falling back to the index also keeps purchases, and
    // likewise sales, of the same second in vector order, which their computed ids depend on.
    bool operator<(const Event &other) const
    {
        return t != other.t ? t < other.t : kind != other.kind ? kind < other.kind : index < other.index;
    }
};

// Indexed by Sale::method, 0 to 2. Method 3, on account, has no entry, so code must branch on it
// before looking here.
const char *const kMethods[] = {"cash", "card", "transfer"};

// Uses four draws: language, item, brand and size. The id at the end keeps names distinct when the
// same four come up again.
std::string productName(qint64 id, Random &random)
{
    static const char *const arabic[] = {"أرز", "سكر", "زيت زيتون", "حليب", "شاي", "قهوة", "عدس", "معكرونة", "جبن",
                                         "زبدة", "عصير برتقال", "ماء", "خبز", "تمر", "عسل", "دقيق", "ملح", "صابون",
                                         "شامبو", "مناديل", "بسكويت", "شوكولاتة", "تونة", "فول", "حمص"};
    static const char *const english[] = {"Rice", "Sugar", "Olive Oil", "Milk", "Tea", "Coffee", "Lentils", "Pasta",
                                          "Cheese", "Butter", "Orange Juice", "Water", "Bread", "Dates", "Honey",
                                          "Flour", "Salt", "Soap", "Shampoo", "Tissues", "Biscuits", "Chocolate",
                                          "Tuna", "Beans", "Chickpeas"};
    static const char *const brands[] = {"Almarai", "Nada", "Al Wadi", "Nestle", "Lipton", "Afia", "Sadia", "Alokozay",
                                         "Puck", "Lurpak", "Rabea", "Nova", "Fine", "Galaxy", "Barakah"};
    static const char *const sizes[] = {"250g", "500g", "1kg", "2kg", "5kg", "330ml", "1L", "1.5L", "12 pcs", "24 pcs"};
    const bool inArabic = random.below(10) < 6;
    // The two item lists run in parallel with 25 entries each. This limit, and those for brands
    // and sizes below, must change together with the arrays.
    const std::size_t item = std::size_t(random.below(25));
    std::string name = inArabic ? arabic[item] : english[item];
    name += ' ';
    name += brands[random.below(15)];
    name += ' ';
    name += sizes[random.below(10)];
    name += " #" + std::to_string(id);
    return name;
}

QString sqlitePath(const QString &path)
{
    // An absolute path works for a file that does not exist yet, whereas a canonical one would
    // come back empty.
    return QFileInfo(path).absoluteFilePath();
}

// The program's own migrations, through its runner, on a new file.
void migrate(const QString &path)
{
    SqlService &service = SqlService::instance();
    const QString key = service.load(QStringLiteral("sqlite:") + path);
    {
        // The inner block ends the connection's life before the key is closed below.
        QueuedConnection connection(key, service.hold(key));
        applySqlitePragmas(connection);
        MigrationRunner::runMigrations(connection, SqlDialect::Sqlite);
    }
    service.close(key);
}

// The kept summaries of the documents just written, by the program's own rebuild (the rows
// its writers would have added one document at a time).
void rebuildSummaries(const QString &path)
{
    SqlService &service = SqlService::instance();
    const QString key = service.load(QStringLiteral("sqlite:") + path);
    {
        QueuedConnection connection(key, service.hold(key));
        applySqlitePragmas(connection);
        // One transaction around the rebuild spares a commit for each statement. IMMEDIATE takes
        // the write lock at the start instead of at the first write.
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        productdays::rebuild(connection, SqlDialect::Sqlite);
        connection.execute(QStringLiteral("COMMIT"));
    }
    service.close(key);
}

} // namespace

// Replaces whatever is at the path with a newly built file and returns the counts of what was
// written. Any failure comes out as an exception.
YearDatasetCounts YearDataset::build(const QString &requested, const YearDatasetOptions &o)
{
    QElapsedTimer clock;
    clock.start();
    const QString path = sqlitePath(requested);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The side files go too, because SQLite could apply a leftover WAL or journal to the new
    // database. Removing a file that is not there just returns false, which is ignored.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
    migrate(path);

    // Everything random below draws from this one generator, so the order of the steps is part of
    // the result.
    Random random{o.seed};
    // The sizes are raised to at least 1 because they are used as divisors and as draw limits
    // further down.
    const int B = std::max(1, o.branches);
    const int L = std::max(1, o.linesPerSale);
    const qint64 P = std::max(1, o.products);
    // Whole sales only: 100 lines at 3 a sale make 33 sales, or 99 lines.
    const qint64 N = std::max(1, o.saleLines / L);
    const int PL = std::max(1, o.purchaseLines);
    const int days = std::max(2, o.days);
    // The last day is counted too, so a span of 365 days starts 364 days before the end date.
    const QDate firstDay = o.end.date().addDays(-(days - 1));
    // The end as seconds from the first midnight, at least a minute into the last day. With two
    // days or more it lies well past the stock-up hour, so the spans divided below are positive.
    const qint64 endT = qint64(days - 1) * kDay + std::max<qint64>(o.end.time().msecsSinceStartOfDay() / 1000, 60);
    const Stamps stamps(firstDay, days);
    const qint64 customers = std::max(1, o.customers), suppliers = std::max(1, o.suppliers);
    // One shift per branch and day, numbered from 1. With 3 branches, day 1 and branch 2 give 1 *
    // 3 + 2 + 1 = 6. The shifts are inserted further down in this same order, without reading
    // their ids back, so the two must stay in step.
    const auto shiftOf = [&](qint64 t, int branch) { return qint64(t / kDay) * B + branch + 1; };
    // The admin is user 1 and each branch's two cashiers follow, taking turns by day. Branch 1 on
    // day 3 gives 2 + 2 + 1 = 5. This relies on the order in which the users are inserted.
    const auto cashierOf = [&](qint64 t, int branch) { return qint64(2 + branch * 2 + (t / kDay) % 2); };
    // A later event of a document: `delay` after it, or halfway to the end if that is later.
    const auto later = [&](qint64 t, qint64 delay) { return t + delay < endT ? t + delay : t + std::max<qint64>(1, (endT - t) / 2); };

    // --- the documents, in memory first -----------------------------------------------
    std::vector<double> costPrice(std::size_t(P + 1)), salePrice(std::size_t(P + 1));
    // Both vectors are indexed by product id, with slot 0 unused. Costs run from 1.00 to 99.99 and
    // the selling price is a quarter higher, so 10.00 sells at 12.50.
    for (qint64 p = 1; p <= P; ++p) {
        costPrice[std::size_t(p)] = round2(1.0 + double(random.below(9'900)) / 100.0);
        salePrice[std::size_t(p)] = round2(costPrice[std::size_t(p)] * 1.25);
    }

    std::vector<Purchase> purchases;
    // The opening stock: every product of each branch, PL lines a purchase, in the first hour.
    const qint64 perBranch = (P + PL - 1) / PL;
    // A full stock-up takes one round of purchases per branch, for example 3 purchases for 10
    // products at 4 lines. If fewer purchases were asked for, the last products or branches start
    // empty and their sales run into the shortfall.
    const qint64 stockUps = std::min<qint64>(o.purchases, perBranch * B);
    for (qint64 k = 0; k < stockUps; ++k) {
        // The times spread evenly over the first hour and the branches are filled one after
        // another. Braced initialisers are evaluated left to right, so the supplier is drawn
        // before the cash flag, which is set in 7 cases of 10.
        Purchase purchase{k * kStockUpWindow / std::max<qint64>(1, stockUps), int(k / perBranch),
                          customers + 1 + random.below(suppliers), random.below(10) < 7, -1, {}};
        // Each purchase takes the next run of products. With 4 lines and 10 products, the third
        // one covers 9 to 12, cut short at 10.
        for (qint64 product = (k % perBranch) * PL + 1; product <= std::min(P, (k % perBranch + 1) * PL); ++product)
            purchase.lines.emplace_back(product, 40);
        purchases.push_back(std::move(purchase));
    }
    const qint64 restocks = std::max<qint64>(0, o.purchases - stockUps);
    for (qint64 k = 0; k < restocks; ++k) {
        // Places each restock in the middle of its equal slice of the remaining time: two over 100
        // seconds fall at 25 and 75. The times never go back and all lie after the stock-up, so
        // the vector stays in time order and index + 1 can serve as the row id.
        Purchase purchase{kStockUpWindow + (2 * k + 1) * (endT - kStockUpWindow) / (2 * restocks), int(random.below(B)),
                          customers + 1 + random.below(suppliers), random.below(10) < 7, -1, {}};
        std::unordered_set<qint64> taken;
        // Products within a purchase are distinct, so the target is capped at the number of
        // products; without the cap a small catalogue would loop forever.
        while (int(purchase.lines.size()) < std::min<qint64>(PL, P)) {
            const qint64 product = 1 + random.below(P);
            if (taken.insert(product).second)
                purchase.lines.emplace_back(product, 24);
        }
        purchases.push_back(std::move(purchase));
    }
    // Of the purchases on account, 7 in 10 get a payment, drawn from 1 day to just under 30 days
    // after. The rest remain owed.
    for (Purchase &purchase : purchases)
        if (!purchase.cash && random.below(10) < 7)
            purchase.paidAt = later(purchase.t, kDay + random.below(29 * kDay));

    std::vector<Sale> sales(static_cast<std::size_t>(N));
    std::vector<SaleLine> lines;
    lines.reserve(std::size_t(N * L));
    for (qint64 i = 0; i < N; ++i) {
        Sale &sale = sales[std::size_t(i)];
        // The same middle-of-the-slice spacing as the restocks, so sales are in time order by
        // construction and sale i gets row id i + 1.
        sale.t = kStockUpWindow + (2 * i + 1) * (endT - kStockUpWindow) / (2 * N);
        sale.branch = int(random.below(B));
        const double r = random.unit();
        // The cut points give 3% on account, 70% cash, 22% card and 5% transfer.
        sale.method = r < 0.03 ? 3 : r < 0.73 ? 0 : r < 0.95 ? 1 : 2;
        // A sale on account must have a customer to owe it. Others have one in 3 cases of 10, and
        // 0 means none. The short circuit skips a draw for sales on account.
        sale.customer = sale.method == 3 || random.below(10) < 3 ? 1 + random.below(customers) : 0;
        const std::size_t from = lines.size();
        // Draws again until the sale has its full number of distinct products, capped by the
        // catalogue. This is what gives all sales the same line count.
        while (lines.size() - from < std::size_t(std::min<qint64>(L, P))) {
            const qint64 product = 1 + random.below(P);
            bool again = false;
            for (std::size_t j = from; j < lines.size(); ++j)
                again = again || lines[j].product == product;
            if (!again)
                lines.push_back({product, int(1 + random.below(3)), salePrice[std::size_t(product)]});
        }
        double total = 0;
        for (std::size_t j = from; j < lines.size(); ++j)
            total += lines[j].quantity * lines[j].price;
        sale.total = total; // the cart's sum of its lines, as stored
        // 6 in 10 sales on account are settled later, and the rest stay in the customer's balance.
        if (sale.method == 3 && random.below(10) < 6)
            sale.paidAt = later(sale.t, kDay + random.below(29 * kDay));
    }
    // Sale i owns the lines from i * linesOfSale onward. With 3 lines a sale, index 4 owns 12 to
    // 14, and its sale_items rows are 13 to 15.
    const qint64 linesOfSale = std::min<qint64>(L, P);

    std::vector<Return> returns;
    // Zero or less for salesPerReturn turns returns off.
    const qint64 R = o.salesPerReturn > 0 ? N / o.salesPerReturn : 0;
    for (qint64 k = 0; k < R; ++k) {
        qint64 index = random.below(N);
        // Looks for a sale that was paid on the spot and has not been returned yet. After 100
        // redraws it gives up on this one, so there can be fewer returns than planned, but the
        // loop ends even when hardly any sale qualifies.
        for (int tries = 0; tries < 100 && (sales[std::size_t(index)].method == 3 || sales[std::size_t(index)].returned >= 0); ++tries)
            index = random.below(N);
        Sale &sale = sales[std::size_t(index)];
        if (sale.method == 3 || sale.returned >= 0)
            continue;
        sale.returned = int(returns.size());
        // A return comes 10 minutes to about 14 days after its sale, and half of them are whole.
        returns.push_back({later(sale.t, 600 + random.below(14 * kDay)), index, random.below(2) == 0});
    }

    std::vector<Event> events;
    // Only an estimate to save reallocations; the vector still grows if it falls short.
    events.reserve(std::size_t(N + qint64(purchases.size()) * 2 + R + N / 30 + qint64(days) * B * 4));
    for (qint64 i = 0; i < qint64(purchases.size()); ++i) {
        events.push_back({purchases[std::size_t(i)].t, PurchaseEvent, i});
        if (purchases[std::size_t(i)].paidAt >= 0)
            events.push_back({purchases[std::size_t(i)].paidAt, PurchasePaymentEvent, i});
    }
    for (qint64 i = 0; i < N; ++i) {
        events.push_back({sales[std::size_t(i)].t, SaleEvent, i});
        if (sales[std::size_t(i)].paidAt >= 0)
            events.push_back({sales[std::size_t(i)].paidAt, SalePaymentEvent, i});
    }
    for (qint64 i = 0; i < qint64(returns.size()); ++i)
        events.push_back({returns[std::size_t(i)].t, ReturnEvent, i});
    for (int d = 0; d < days; ++d)
        for (int b = 0; b < B; ++b)
            for (int e = 0; e < o.expensesPerBranchDay; ++e) {
                // Expenses fall at 10:00, 14:00 and so on, shifted by a minute per branch: the
                // second expense of branch 2 is at 14:02. Those in the stock-up hour or from the
                // end onward are dropped.
                const qint64 t = qint64(d) * kDay + 10 * 3600 + e * 4 * 3600 + b * 60;
                if (t < endT && t >= kStockUpWindow)
                    events.push_back({t, ExpenseEvent, (qint64(d) * B + b) * o.expensesPerBranchDay + e});
            }
    // Payments and returns lie at least a second after their document, so sorting puts them behind
    // it. The replay counts on that for purchase totals and sale costs.
    std::sort(events.begin(), events.end());

    // --- the file ------------------------------------------------------------------------
    sqlite3 *db = nullptr;
    // Opened without the create flag, so a path the migrations did not fill is an error instead of
    // a new empty database.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(db, "open " + path.toStdString());
    YearDatasetCounts counts;
    counts.first = QDateTime(firstDay, QTime(0, 0));
    try {
        // Journal and sync are off for speed, which is acceptable for a file that can be built
        // again: a crash in the middle can leave it unusable. These settings come before BEGIN
        // because SQLite does not change them inside a transaction.
        exec(db, "PRAGMA journal_mode = OFF");
        exec(db, "PRAGMA synchronous = OFF");
        // A negative size is in KiB, so this allows a cache of 512 MiB.
        exec(db, "PRAGMA cache_size = -524288");
        exec(db, "PRAGMA temp_store = MEMORY");
        // SQLite leaves enforcement off unless a connection asks for it. With it on, a computed id
        // that points nowhere fails wherever the schema declares the reference.
        exec(db, "PRAGMA foreign_keys = ON");
        exec(db, "BEGIN IMMEDIATE");

        const std::string opened = stamps.at(0);
        const std::string nowText = stamps.at(endT);

        // Branches, users, lookups.
        {
            Statement branch(db, "INSERT INTO branches (name, code, is_active, is_default, created_at, updated_at) "
                                 "VALUES (?, ?, 1, 0, ?, ?)");
            // Starts at 2, so branch 1 must already be in the migrated file; rows below refer to
            // it.
            for (int b = 2; b <= B; ++b)
                branch.text("فرع " + std::to_string(b)).text("BR" + std::to_string(b)).text(opened).text(opened).run();
            BcryptHasher hasher(4);
            const QString adminHash = hasher.hash(o.adminPassword);
            // One hash is shared by all the cashiers. The text behind it is drawn here and stored
            // nowhere.
            const QString lockedHash = hasher.hash(QString::number(random.next(), 36) + QString::number(random.next(), 36));
            Statement user(db, "INSERT INTO users (name, username, password, is_admin, default_branch_id, is_active, type, "
                               "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, 'user', ?, ?)");
            // Must be the first user inserted: cashierOf counts on the admin having id 1 and the
            // cashiers starting at 2.
            user.text(std::string("المدير")).text(std::string("admin")).text(adminHash).integer(1).integer(1).text(opened).text(opened).run();
            Statement member(db, "INSERT INTO branch_user (branch_id, user_id, created_at) VALUES (?, ?, ?)");
            for (int b = 0; b < B; ++b)
                for (int k = 0; k < 2; ++k) {
                    const qint64 id = user.text("كاشير " + std::to_string(b + 1) + "-" + std::to_string(k + 1))
                                          .text("cashier" + std::to_string(b + 1) + std::to_string(k + 1))
                                          .text(lockedHash)
                                          .integer(0)
                                          .integer(b + 1)
                                          .text(opened)
                                          .text(opened)
                                          .run();
                    member.integer(b + 1).integer(id).text(opened).run();
                }
            // A supermarket that went through the welcome page, with its branches on.
            Statement setting(db, "INSERT INTO settings (\"key\", value, updated_at) VALUES (?, ?, ?) "
                                  "ON CONFLICT (\"key\") DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
            // The upsert lets these values win over any that the migrations have already put under
            // the same keys.
            for (const auto &[key, value] : std::initializer_list<std::pair<const char *, const char *>>{
                     {"default_product_type", "single"}, {"variation_display", "single"}, {"catalog_design", "image_grid"},
                     {"allow_category", "true"}, {"allow_units", "true"}, {"allow_brand", "true"},
                     {"allow_variation_attribute", "false"}, {"allow_warranty", "false"}, {"allow_modifier", "false"},
                     {"allow_barcode", "true"}, {"allow_sku", "true"}, {"allow_barcode_scan", "true"}, {"allow_stock", "true"},
                     {"allow_expiry", "true"}, {"allow_tax", "false"}, {"price_includes_tax", "1"},
                     {"allow_digital_scale", "true"}, {"allow_category_printer", "false"}, {"allow_delivery", "true"},
                     {"allow_branches", "true"}, {"business_category", "supermarket"}, {"onboarded", "true"}})
                setting.text(std::string(key)).text(std::string(value)).text(opened).run();
            Statement branchSetting(db, "INSERT INTO branch_settings (branch_id, \"key\", value, updated_at) VALUES (?, ?, ?, ?)");
            for (int b = 1; b <= B; ++b)
                for (const char *key : {"allow_shift", "allow_payment_cash", "allow_payment_card", "allow_payment_transfer",
                                        "allow_payment_deferred"})
                    branchSetting.integer(b).text(std::string(key)).text(std::string("true")).text(opened).run();
            // Taken to be unit 1, the unit_id written into the products' INSERT.
            exec(db, "INSERT INTO units (name, short_name, is_active) VALUES ('قطعة', 'pc', 1)");
            Statement category(db, "INSERT INTO categories (name, is_active, created_at, updated_at) VALUES (?, 1, ?, ?)");
            // Twenty categories, to match the 1 + p % 20 that the products use.
            for (int c = 1; c <= 20; ++c)
                category.text("قسم " + std::to_string(c)).text(opened).text(opened).run();
            Statement expenseCategory(db, "INSERT INTO expense_categories (name, is_active, created_at, updated_at) "
                                          "VALUES (?, 1, ?, ?)");
            // Five categories, in the order of expenseTitles below, since the same slot % 5 picks
            // both.
            for (const char *name : {"كهرباء", "رواتب", "نقل", "صيانة", "ضيافة"})
                expenseCategory.text(std::string(name)).text(opened).text(opened).run();
        }

        // Products, each in every branch, as the product form leaves them.
        {
            Statement product(db, "INSERT INTO products (name, sku, barcode, category_id, unit_id, cost_price, sale_price, "
                                  "wholesale_price, price_includes_tax, min_stock_level, allow_expiry, expire_after_value, "
                                  "expire_after_type, min_expiry_level, allow_stock, is_active, product_type, created_at, "
                                  "updated_at) VALUES (?, ?, ?, ?, 1, ?, ?, ?, 1, ?, 0, 0, 'months', 0, 1, 1, 'single', ?, ?)");
            Statement branch(db, "INSERT INTO product_branches (product_id, branch_id, created_at) VALUES (?, ?, ?)");
            char code[32];
            // Inserted in id order because the documents refer to products by p, not by the
            // returned rowid.
            for (qint64 p = 1; p <= P; ++p) {
                std::snprintf(code, sizeof code, "SKU%07lld", static_cast<long long>(p));
                // Copied out because the buffer is reused for the barcode just below.
                const std::string sku = code;
                std::snprintf(code, sizeof code, "629%010lld", static_cast<long long>(p));
                // The name is drawn here, after all the documents, so a change to the name lists
                // leaves the drawn sales as they were. Every seventh product gets a minimum level
                // of 36, close to the 40 of the opening stock, and the others 5.
                product.text(productName(p, random))
                    .text(sku)
                    .text(std::string(code))
                    .integer(1 + p % 20)
                    .real(costPrice[std::size_t(p)])
                    .real(salePrice[std::size_t(p)])
                    .real(round2(costPrice[std::size_t(p)] * 1.1))
                    .real(p % 7 == 0 ? 36 : 5)
                    .text(opened)
                    .text(opened)
                    .run();
                for (int b = 1; b <= B; ++b)
                    branch.integer(p).integer(b).text(opened).run();
            }
            counts.products = P;
        }

        // Contacts; their balances are set once the documents are in.
        std::vector<double> balance(std::size_t(customers + suppliers + 1), 0.0);
        {
            Statement contact(db, "INSERT INTO contacts (type, name, business_name, mobile, contact_number, balance, "
                                  "credit_limit, opening_balance, is_active, created_at, updated_at) "
                                  "VALUES (?, ?, ?, ?, ?, 0, 0, 0, 1, ?, ?)");
            char mobile[24];
            // Customers first, then suppliers, so that the row ids agree with those drawn for the
            // documents and with the index into `balance`.
            for (qint64 c = 1; c <= customers + suppliers; ++c) {
                const bool customer = c <= customers;
                const qint64 number = customer ? c : c - customers;
                // Since 7919 shares no factor with 100000000, numbers do not repeat for the first
                // hundred million contacts. Contact 1 gets 0500007919.
                std::snprintf(mobile, sizeof mobile, "05%08lld", static_cast<long long>(c * 7919 % 100'000'000));
                contact.text(std::string(customer ? "customer" : "supplier"))
                    .text((customer ? "عميل " : "مورد ") + std::to_string(number))
                    .textOrNull(customer ? std::string() : "شركة التوريد " + std::to_string(number))
                    .text(std::string(mobile))
                    .integer(number)
                    .text(opened)
                    .text(opened)
                    .run();
            }
            counts.contacts = customers + suppliers;
        }

        // One shift a branch a day, opened by the day's cashier; today's are still open.
        std::vector<ShiftFigures> shifts(std::size_t(qint64(days) * B + 1));
        {
            Statement shift(db, "INSERT INTO shifts (branch_id, shift_number, user_id, start_time, end_time, opening_balance, "
                                "status, notes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 500, ?, NULL, ?, ?)");
            for (int d = 0; d < days; ++d)
                for (int b = 0; b < B; ++b) {
                    const qint64 start = qint64(d) * kDay;
                    const bool open = d == days - 1;
                    // Bound in stages because end time and status depend on the day: NULL and open
                    // on the last one, 23:59:59 and closed before it. The order must still match
                    // the placeholders.
                    shift.integer(b + 1).integer(qint64(d) * B + b + 1).integer(cashierOf(start, b)).text(stamps.at(start));
                    if (open)
                        shift.null().text(std::string("open"));
                    else
                        shift.text(stamps.at(start + kDay - 1)).text(std::string("closed"));
                    shift.text(stamps.at(start)).text(stamps.at(start)).run();
                }
            counts.shifts = qint64(days) * B;
        }
        // Undoes cashierOf to rebuild the name stored with the user: id 5 becomes 3, which is
        // branch 3 / 2 + 1 = 2 and cashier 3 % 2 + 1 = 2.
        const auto cashierName = [&](qint64 t, int branch) {
            const qint64 id = cashierOf(t, branch) - 2;
            return "كاشير " + std::to_string(id / 2 + 1) + "-" + std::to_string(id % 2 + 1);
        };

        Statement purchaseRow(db, "INSERT INTO purchases (supplier_id, invoice_number, purchase_date, status, subtotal, tax_total, "
                                  "discount, grand_total, paid_amount, payment_method, notes, updated_at, branch_id, shift_id, "
                                  "created_at) VALUES (?, NULL, ?, 'received', ?, 0, 0, ?, ?, ?, NULL, ?, ?, ?, ?)");
        Statement purchaseItem(db, "INSERT INTO purchase_items (purchase_id, product_id, product_unit_id, unit_factor, unit_name, "
                                   "quantity, unit_cost, discount, tax_rate_id, line_total, packing_date, expiry_date, created_at) "
                                   "VALUES (?, ?, NULL, 1, NULL, ?, ?, 0, NULL, ?, NULL, NULL, ?)");
        // Shared by purchases, sales and returns. The quantity is written positive, and the type,
        // in or out, gives the direction.
        Statement movement(db, "INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, reason, reference, "
                               "notes, source_type, source_id, packing_date, expiry_date, occurred_at, created_at, updated_at) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, ?, ?, ?)");
        Statement saleRow(db, "INSERT INTO sales (branch_id, invoice_number, customer_id, cashier_id, cashier_name, delivery_id, "
                              "marketer_id, marketer_commission, paid_marketer_commission, representative_id, "
                              "representative_commission, paid_representative_commission, latitude, longitude, "
                              "location_accuracy, location_source, table_id, shift_id, invoice_date, status, subtotal, "
                              "tax_total, discount, grand_total, paid_amount, payment_method, notes, created_at, updated_at) "
                              "VALUES (?, ?, ?, ?, ?, NULL, NULL, 0, 0, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, ?, ?, "
                              "'completed', ?, 0, 0, ?, ?, ?, NULL, ?, ?)");
        Statement saleItem(db, "INSERT INTO sale_items (sale_id, product_id, product_unit_id, unit_factor, unit_name, quantity, "
                               "unit_cost, unit_price, discount, tax_rate_id, offer_id, line_total, modifiers, created_at) "
                               "VALUES (?, ?, NULL, 1, NULL, ?, ?, ?, 0, NULL, NULL, ?, NULL, ?)");
        Statement returnRow(db, "INSERT INTO sale_returns (branch_id, return_number, sale_id, customer_id, cashier_id, "
                                "cashier_name, representative_id, latitude, longitude, location_accuracy, location_source, "
                                "shift_id, return_date, subtotal, tax_total, discount, grand_total, paid_amount, "
                                "payment_method, notes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, NULL, NULL, NULL, "
                                "NULL, NULL, ?, ?, ?, 0, 0, ?, ?, ?, NULL, ?, ?)");
        Statement returnItem(db, "INSERT INTO sale_return_items (sale_return_id, sale_item_id, product_id, product_unit_id, "
                                 "unit_factor, unit_name, quantity, unit_cost, unit_price, tax_rate_id, discount, line_total, "
                                 "created_at) VALUES (?, ?, ?, NULL, 1, NULL, ?, ?, ?, NULL, 0, ?, ?)");
        Statement payment(db, "INSERT INTO payments (branch_id, payable_type, payable_id, contact_id, direction, amount, "
                              "payment_method, notes, shift_id, cashier_id, cashier_name, paid_at, created_at, updated_at) "
                              "VALUES (?, ?, ?, ?, ?, ?, 'cash', NULL, ?, ?, ?, ?, ?, ?)");
        Statement expense(db, "INSERT INTO expenses (title, category_id, supplier_id, amount, payment_method, expense_date, "
                              "reference, notes, updated_at, expense_number, branch_id, shift_id, created_at) "
                              "VALUES (?, ?, NULL, ?, ?, ?, NULL, NULL, ?, ?, ?, ?, ?)");

        // One entry per branch and product in a flat vector, at branch * P + product. With 100
        // products, product 5 of branch 1 is at 105; slot 0 is unused.
        std::vector<Layers> layers(std::size_t(P * B + 1));
        for (qint64 p = 1; p <= P; ++p)
            for (int b = 0; b < B; ++b)
                layers[std::size_t(b * P + p)].fallback = costPrice[std::size_t(p)];
        const auto layersOf = [&](int branch, qint64 product) -> Layers & { return layers[std::size_t(branch * P + product)]; };
        // Kept for the payment event, because the grand total depends on costs drawn only when the
        // purchase is replayed.
        std::vector<double> purchaseTotal(purchases.size(), 0.0);
        qint64 expenseNumber = 0, returnNumber = 0;
        static const char *const expenseTitles[] = {"فاتورة الكهرباء", "رواتب اليوم", "نقل البضاعة", "صيانة الثلاجات", "ضيافة"};

        // Time order matters here: each sale takes its cost from the layers left by everything
        // before it.
        for (const Event &event : events) {
            const std::string when = stamps.at(event.t);
            switch (event.kind) {
            case PurchaseEvent: {
                const Purchase &purchase = purchases[std::size_t(event.index)];
                const qint64 id = event.index + 1;
                std::vector<double> costs;
                double subtotal = 0;
                for (const auto &[product, quantity] : purchase.lines) {
                    // The price paid varies between 95% and 105% of the product's cost price, so
                    // 10.00 becomes 9.50 to 10.50. Costs are drawn before any insert because the
                    // purchase row needs their sum first.
                    const double cost = round2(costPrice[std::size_t(product)] * (0.95 + 0.1 * random.unit()));
                    costs.push_back(cost);
                    subtotal += quantity * cost;
                }
                const double grand = subtotal;
                purchaseTotal[std::size_t(event.index)] = grand;
                const double paidNow = purchase.cash ? grand : 0.0;
                const qint64 shiftId = shiftOf(event.t, purchase.branch);
                // The row is written in its final state: a purchase that will be paid later
                // already shows the full paid amount, and the payment's time as its update time.
                // The payment event therefore does not touch this row.
                purchaseRow.integer(purchase.supplier).text(when).real(grand).real(grand)
                    .real(purchase.cash || purchase.paidAt >= 0 ? grand : 0.0);
                if (purchase.cash)
                    purchaseRow.text(std::string("cash"));
                else
                    purchaseRow.null();
                purchaseRow.text(purchase.paidAt >= 0 ? stamps.at(purchase.paidAt) : when)
                    .integer(purchase.branch + 1).integer(shiftId).text(when);
                // Items, payments and references use the computed id, so a mismatch stops the
                // build at once.
                if (purchaseRow.run() != id)
                    throw std::runtime_error("purchase ids out of step");
                char reference[32];
                std::snprintf(reference, sizeof reference, "%s", numbering::formatPurchaseNumber(id).toUtf8().constData());
                for (std::size_t j = 0; j < purchase.lines.size(); ++j) {
                    const auto &[product, quantity] = purchase.lines[j];
                    purchaseItem.integer(id).integer(product).real(quantity).real(costs[j]).real(quantity * costs[j]).text(when).run();
                    const double unitCost = round4(quantity * costs[j] / quantity);
                    movement.integer(purchase.branch + 1).integer(product).text(std::string("in")).real(quantity).real(unitCost)
                        .text(std::string("purchase")).text(std::string(reference)).null().text(std::string("purchase"))
                        .integer(id).text(when).text(when).text(when).run();
                    // Receives the same rounded cost as the movement row, so that the layers
                    // follow what is stored.
                    layersOf(purchase.branch, product).receive(quantity, unitCost);
                    ++counts.purchaseLines;
                    ++counts.stockMovements;
                }
                ShiftFigures &figures = shifts[std::size_t(shiftId)];
                figures.purchases += grand;
                if (purchase.cash)
                    figures.cashOut += paidNow;
                figures.lastTouch = event.t;
                // Only purchases on account raise what is owed to the supplier. Cash ones leave
                // the balance alone and count as cash out of the shift.
                if (!purchase.cash)
                    balance[std::size_t(purchase.supplier)] += grand;
                ++counts.purchases;
                break;
            }
            case PurchasePaymentEvent: {
                const Purchase &purchase = purchases[std::size_t(event.index)];
                const double amount = purchaseTotal[std::size_t(event.index)];
                // The money leaves the shift of the payment's day, which need not be the shift of
                // the purchase.
                const qint64 shiftId = shiftOf(event.t, purchase.branch);
                payment.integer(purchase.branch + 1).text(std::string("purchase")).integer(event.index + 1)
                    .integer(purchase.supplier).text(std::string("out")).real(amount).integer(shiftId)
                    .integer(cashierOf(event.t, purchase.branch)).text(cashierName(event.t, purchase.branch))
                    .text(when).text(when).text(when).run();
                balance[std::size_t(purchase.supplier)] -= amount;
                shifts[std::size_t(shiftId)].cashOut += amount;
                shifts[std::size_t(shiftId)].lastTouch = event.t;
                ++counts.payments;
                break;
            }
            case SaleEvent: {
                Sale &sale = sales[std::size_t(event.index)];
                const qint64 id = event.index + 1;
                const qint64 shiftId = shiftOf(event.t, sale.branch);
                const bool onAccount = sale.method == 3;
                const double paidNow = onAccount ? 0.0 : sale.total;
                // As with purchases, a sale settled later is stored as already paid, with the
                // payment's time as its update time.
                saleRow.integer(sale.branch + 1).integer(id).integerOrNull(sale.customer).integer(cashierOf(event.t, sale.branch))
                    .text(cashierName(event.t, sale.branch)).integer(shiftId).text(when).real(sale.total).real(sale.total)
                    .real(sale.paidAt >= 0 ? sale.total : paidNow);
                if (onAccount)
                    saleRow.null();
                else
                    saleRow.text(std::string(kMethods[sale.method]));
                saleRow.text(when).text(sale.paidAt >= 0 ? stamps.at(sale.paidAt) : when);
                if (saleRow.run() != id)
                    throw std::runtime_error("sale ids out of step");
                const std::string reference = numbering::formatInvoiceNumber(id).toStdString();
                for (qint64 j = 0; j < linesOfSale; ++j) {
                    SaleLine &line = lines[std::size_t(event.index * linesOfSale + j)];
                    const double total = layersOf(sale.branch, line.product).take(line.quantity);
                    // Turns the cost of the whole line into the cost of one piece: 3.20 for 3 is
                    // 1.0667. It is kept in the line because a return of the sale has to use the
                    // same cost.
                    line.unitCost = round4(total / line.quantity);
                    saleItem.integer(id).integer(line.product).real(line.quantity).real(line.unitCost).real(line.price)
                        .real(line.quantity * line.price).text(when).run();
                    movement.integer(sale.branch + 1).integer(line.product).text(std::string("out")).real(line.quantity)
                        .real(line.unitCost).text(std::string("sale")).text(reference).null().text(std::string("sale"))
                        .integer(id).text(when).text(when).text(when).run();
                    ++counts.saleLines;
                    ++counts.stockMovements;
                }
                ShiftFigures &figures = shifts[std::size_t(shiftId)];
                figures.totalSales += sale.total;
                // A sale on account counts in the total sales but in none of the three method
                // sums, since no money came in.
                if (sale.method == 0)
                    figures.cashSales += paidNow;
                else if (sale.method == 1)
                    figures.cardSales += paidNow;
                else if (sale.method == 2)
                    figures.transferSales += paidNow;
                figures.lastTouch = event.t;
                if (sale.customer > 0 && onAccount)
                    balance[std::size_t(sale.customer)] += sale.total;
                ++counts.sales;
                break;
            }
            case SalePaymentEvent: {
                const Sale &sale = sales[std::size_t(event.index)];
                const qint64 shiftId = shiftOf(event.t, sale.branch);
                payment.integer(sale.branch + 1).text(std::string("sale")).integer(event.index + 1).integer(sale.customer)
                    .text(std::string("in")).real(sale.total).integer(shiftId).integer(cashierOf(event.t, sale.branch))
                    .text(cashierName(event.t, sale.branch)).text(when).text(when).text(when).run();
                balance[std::size_t(sale.customer)] -= sale.total;
                // Counted as cash in, not as cash sales: the sale itself is already in the totals
                // of its own day's shift.
                shifts[std::size_t(shiftId)].cashIn += sale.total;
                shifts[std::size_t(shiftId)].lastTouch = event.t;
                ++counts.payments;
                break;
            }
            case ReturnEvent: {
                const Return &back = returns[std::size_t(event.index)];
                const Sale &sale = sales[std::size_t(back.sale)];
                const qint64 id = ++returnNumber; // numbered as they are written, by date
                const qint64 shiftId = shiftOf(event.t, sale.branch);
                std::vector<int> quantities;
                double total = 0;
                for (qint64 j = 0; j < linesOfSale; ++j) {
                    const SaleLine &line = lines[std::size_t(back.sale * linesOfSale + j)];
                    // A partial return takes one piece of each line, and sold quantities start at
                    // 1, so it cannot exceed what was sold.
                    quantities.push_back(back.whole ? line.quantity : 1);
                    total += quantities.back() * line.price;
                }
                const double grand = round2(total);
                // The money goes back by the method of the sale. The lookup is valid because sales
                // on account were left out when the returns were drawn.
                returnRow.integer(sale.branch + 1).integer(id).integer(back.sale + 1).integerOrNull(sale.customer)
                    .integer(cashierOf(event.t, sale.branch)).text(cashierName(event.t, sale.branch)).integer(shiftId)
                    .text(when).real(grand).real(grand).real(grand).text(std::string(kMethods[sale.method])).text(when).text(when);
                if (returnRow.run() != id)
                    throw std::runtime_error("return ids out of step");
                const std::string reference = numbering::formatSaleReturnNumber(id).toStdString();
                for (qint64 j = 0; j < linesOfSale; ++j) {
                    const SaleLine &line = lines[std::size_t(back.sale * linesOfSale + j)];
                    const int quantity = quantities[std::size_t(j)];
                    // The sale item's id is computed, since sales go in by index with equal line
                    // counts. With 3 lines, the second line of sale index 4 is 4 * 3 + 1 + 1 = 14.
                    returnItem.integer(id).integer(back.sale * linesOfSale + j + 1).integer(line.product).real(quantity)
                        .real(line.unitCost).real(line.price).real(quantity * line.price).text(when).run();
                    movement.integer(sale.branch + 1).integer(line.product).text(std::string("in")).real(quantity)
                        .real(round4(line.unitCost)).text(std::string("sale_return")).text(reference).null()
                        .text(std::string("sale_return")).integer(id).text(when).text(when).text(when).run();
                    // Returned goods join the queue as the newest receipt, at the cost they were
                    // sold at, and that also becomes the cost used for a shortfall.
                    layersOf(sale.branch, line.product).receive(quantity, round4(line.unitCost));
                    ++counts.returnLines;
                    ++counts.stockMovements;
                }
                ShiftFigures &figures = shifts[std::size_t(shiftId)];
                figures.refunds += grand;
                if (sale.method == 0)
                    figures.cashOut += grand;
                figures.lastTouch = event.t;
                ++counts.returns;
                break;
            }
            case ExpenseEvent: {
                const qint64 slot = event.index;
                // Takes the branch out of the packed number. With 2 expenses a day and 3 branches,
                // slot 11 gives 11 / 2 = 5, and 5 % 3 is branch 2.
                const int b = int(slot / o.expensesPerBranchDay % B);
                const qint64 shiftId = shiftOf(event.t, b);
                // Whole amounts from 20 to 499; 8 in 10 are paid in cash and so also leave the
                // drawer.
                const double amount = double(20 + random.below(480));
                const bool cash = random.below(10) < 8;
                expense.text(std::string(expenseTitles[slot % 5])).integer(1 + slot % 5).real(amount)
                    .text(std::string(cash ? "cash" : "card")).text(stamps.date(event.t)).text(when).integer(++expenseNumber)
                    .integer(b + 1).integer(shiftId).text(when).run();
                shifts[std::size_t(shiftId)].expenses += amount;
                if (cash)
                    shifts[std::size_t(shiftId)].cashOut += amount;
                shifts[std::size_t(shiftId)].lastTouch = event.t;
                ++counts.expenses;
                break;
            }
            default:
                break;
            }
        }

        // What the increments of the day left on each shift (a closed one as its summary reads).
        {
            Statement shift(db, "UPDATE shifts SET total_sales = ?, total_sales_refunds = ?, net_sales = ?, cash_sales_total = ?, "
                                "card_sales_total = ?, transfer_sales_total = ?, total_expenses = ?, total_purchases = ?, "
                                "total_purchases_refunds = 0, net_purchases = ?, cash_in = ?, cash_out = ?, updated_at = ? "
                                "WHERE id = ?");
            for (qint64 id = 1; id < qint64(shifts.size()); ++id) {
                const ShiftFigures &f = shifts[std::size_t(id)];
                // The reverse of shiftOf: with 3 branches, shift 6 gives 5 / 3, which is day 1.
                const qint64 day = (id - 1) / B;
                const bool open = day == days - 1;
                // A closed shift was last updated at its closing second. An open one takes its
                // latest event, or its start if nothing happened in it.
                const qint64 touched = open ? (f.lastTouch >= 0 ? f.lastTouch : day * kDay) : day * kDay + kDay - 1;
                // Purchases are bound twice because nothing here returns goods to a supplier, so
                // the net equals the total.
                shift.real(f.totalSales).real(f.refunds).real(f.totalSales - f.refunds).real(f.cashSales).real(f.cardSales)
                    .real(f.transferSales).real(f.expenses).real(f.purchases).real(f.purchases).real(f.cashIn).real(f.cashOut)
                    .text(stamps.at(touched)).integer(id).run();
            }
            Statement contact(db, "UPDATE contacts SET balance = ?, updated_at = ? WHERE id = ?");
            for (qint64 c = 1; c < qint64(balance.size()); ++c)
                if (balance[std::size_t(c)] != 0.0)
                    contact.real(balance[std::size_t(c)]).text(nowText).integer(c).run();
        }
        exec(db, "COMMIT");
        // The journal mode cannot be switched to WAL inside a transaction, so this follows the
        // COMMIT. WAL is recorded in the file, and later connections find it set.
        exec(db, "PRAGMA journal_mode = WAL");
    } catch (...) {
        // The statements were finalized as the try block unwound, so the close can succeed. The
        // result of this call is ignored so that the first error is the one passed on.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    // Runs after the close, so that the raw connection is out of the way when the service opens
    // the same file to write.
    rebuildSummaries(path);
    // The time covers the migrations and the summaries as well as the inserts.
    counts.seconds = double(clock.elapsed()) / 1000.0;
    return counts;
}

// The environment variable wins over the default path, and an empty value counts as not set.
QString YearDataset::yearPath()
{
    const QString set = qEnvironmentVariable("QUVENDA_YEAR_DB");
    return set.isEmpty() ? QStringLiteral("/work/wt/year.db") : set;
}

QString YearDataset::yearSmallPath()
{
    const QString set = qEnvironmentVariable("QUVENDA_YEAR_100K_DB");
    return set.isEmpty() ? QStringLiteral("/work/wt/year-100k.db") : set;
}

// Builds only when nothing is at the path. The options are not compared with those of an existing
// file, so after changing them the old file has to be removed to take effect.
QString YearDataset::ensure(const QString &path, const YearDatasetOptions &options)
{
    if (!QFileInfo::exists(path))
        build(path, options);
    return path;
}

// Gives the caller a copy of its own to write to, building the source first if needed. Only the
// main file is copied, so no connection should be holding changes in the source's WAL at the time.
void YearDataset::copyTo(const QString &source, const QString &target, const YearDatasetOptions &options)
{
    ensure(source, options);
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("could not copy the year file " + source.toStdString());
    // The copy takes over the source's permissions, so a read-only source would otherwise give a
    // file that cannot be written.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
