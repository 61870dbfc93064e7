// The contact look-ups the till's quick-create panel runs on every keystroke, over 50,000
// contacts: the telephone look-up (ContactSearch::findContactByPhone) against raw SQLite
// running the statement without the digits-in-order pre-filter, and a picker search.
#include "app/contacts/ContactSearch.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

// Seeds 40,000 customers and 10,000 suppliers, as each fifth contact is a supplier. A mobile
// depends on i % 10000 alone, so each number occurs five times.
constexpr int kContacts = 50'000;

struct ContactData
{
    TestDataDir dir;
    ContactData()
    {
        QueryBuilder::open();
        MigrationRunner::migrate();
        // One transaction for the whole loop: left to themselves, SQLite's inserts would each
        // commit separately. The table must exist by now, hence migrate() first.
        QueryBuilder::transaction([](QueuedConnection &db) {
            for (int i = 1; i <= kContacts; ++i) {
                const QString mobile = QStringLiteral("(05%1) %2-%3")
                                           .arg(i % 10)
                                           .arg(i % 1000, 3, 10, QLatin1Char('0'))
                                           .arg(i % 10000, 4, 10, QLatin1Char('0'));
                db.execute("INSERT INTO contacts (type, name, mobile, contact_number) VALUES (?, ?, ?, ?)",
                           {i % 5 ? "customer" : "supplier", QStringLiteral("Contact %1").arg(i), mobile, i});
            }
        });
    }
};

ContactData &data()
{
    // Built on the first call. The benchmarks call data() ahead of their loops, so the seeding is
    // not timed.
    static ContactData instance;
    return instance;
}

// Nests six REPLACE calls around the column, turning "(054) 234-1234" into "0542341234". COALESCE
// makes a NULL column an empty text. The column name goes into the SQL as it is, so pass fixed
// identifiers.
QString normalised(const char *column)
{
    QString sql = QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(column));
    for (const char *separator : {"(", ")", "-", " ", ".", "+"})
        sql = QStringLiteral("REPLACE(%1, '%2', '')").arg(sql, QLatin1String(separator));
    return sql;
}

void BM_FindContactByPhone(benchmark::State &state)
{
    data();
    for (auto _ : state)
        benchmark::DoNotOptimize(ContactSearch::findCustomerByMobile(QStringLiteral("050 777 1234")));
}

void BM_RawPhoneWithoutPrefilter(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(data().dir.databasePath().toUtf8().constData(), &db);
    // The column sits inside REPLACE, so a plain index on it cannot answer the comparison. Both
    // comparisons share ?1, hence the single bind.
    const QByteArray sql = QStringLiteral("SELECT * FROM contacts WHERE type = 'customer' AND (%1 = ?1 OR %2 = ?1) "
                                          "ORDER BY is_active DESC, id ASC LIMIT 1")
                               .arg(normalised("mobile"), normalised("phone"))
                               .toUtf8();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    for (auto _ : state) {
        // No seeded mobile matches: an ending of 1234 needs i % 10000 = 1234, which gives
        // 0542341234. This times a miss.
        sqlite3_bind_text(statement, 1, "0507771234", -1, SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
        // SQLite refuses a new bind on a stepped statement until it is reset.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

void BM_SearchCustomers(benchmark::State &state)
{
    // "Contact 4" begins 11,111 seeded names, 8,889 of them customers.
    data();
    for (auto _ : state)
        benchmark::DoNotOptimize(ContactSearch::searchCustomers(QStringLiteral("Contact 4")).size());
}

BENCHMARK(BM_FindContactByPhone)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawPhoneWithoutPrefilter)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchCustomers)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    // The name must match the registered function. The check below also keeps the division
    // defined.
    const double raw = times.of("BM_RawPhoneWithoutPrefilter");
    if (raw > 0)
        std::printf("\nfindContactByPhone over %d contacts: %.3f ms, %.2fx raw SQLite without the pre-filter\n",
                    kContacts, times.of("BM_FindContactByPhone"), times.of("BM_FindContactByPhone") / raw);
    if (const double search = times.of("BM_SearchCustomers"); search > 0)
        std::printf("searchCustomers (50 rows): %.3f ms\n", search);
    return 0;
}
