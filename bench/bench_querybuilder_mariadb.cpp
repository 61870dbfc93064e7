// Query builder against raw prepared statements of the MariaDB client library, on the test
// server (scripts/mariadb-test-server.sh start; the QUVENDA_TEST_MYSQL_* settings it prints
// name it): single-row inserts in one transaction and point selects by id. Prints the
// builder/raw ratio of each, from the medians of 15 runs of every side taken in random order.
// Built in the MySQL/MariaDB configuration only.
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>
#include <QUrl>

#include "support/BuilderLoops.h"
#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstring>
#include <stdexcept>

namespace {

// Every statement is a round trip to the server: fewer rows than the SQLite benchmark.
constexpr int kRows = 2'000;
// Both sides create the table from this one text, so they work on the same columns and engine. The
// selects rely on AUTO_INCREMENT: in a newly created table the rows get ids from 1 up, and the
// loops ask for them by counting.
constexpr auto kCreate = "CREATE TABLE items (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(191), price DOUBLE) "
                         "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// --- raw ---------------------------------------------------------------------------------

struct RawServer
{
    // The member initializer runs before the constructor's body, so the handle exists when the
    // connection is made.
    MYSQL *db = mysql_init(nullptr);
    explicit RawServer(const QString &database)
    {
        const QUrl url(TestDataDir::serverUrl(database));
        // The path starts with a slash, so "/shop" gives the database name "shop". The byte arrays
        // are named because the connect call below takes pointers into them.
        const QByteArray host = url.host().toUtf8(), user = url.userName().toUtf8(),
                         password = url.password().toUtf8(), name = url.path().mid(1).toUtf8();
        if (!mysql_real_connect(db, host.constData(), user.constData(), password.constData(), name.constData(),
                                unsigned(url.port(3306)), nullptr, 0))
            throw std::runtime_error(mysql_error(db));
    }
    ~RawServer() { mysql_close(db); }
    void run(const char *sql) const
    {
        if (mysql_query(db, sql) != 0)
            throw std::runtime_error(mysql_error(db));
    }
    // The caller owns the statement and closes it while the connection is still open.
    MYSQL_STMT *prepare(const char *sql) const
    {
        MYSQL_STMT *statement = mysql_stmt_init(db);
        if (mysql_stmt_prepare(statement, sql, std::strlen(sql)) != 0)
            throw std::runtime_error(mysql_stmt_error(statement));
        return statement;
    }
    void recreate() const
    {
        // Dropping the table, rather than emptying it, also restarts the ids at 1; IF EXISTS lets
        // the first call pass on a database without it.
        run("DROP TABLE IF EXISTS items");
        run(kCreate);
    }
};

// Expects an empty table when selects follow: row i then gets id i + 1 and price i * 0.5, so id 3
// costs 1.0. The statement is prepared once and executed for each row.
void rawInserts(const RawServer &raw)
{
    raw.run("START TRANSACTION");
    MYSQL_STMT *insert = raw.prepare("INSERT INTO items (name, price) VALUES (?, ?)");
    const QString name = QStringLiteral("product");
    for (int i = 0; i < kRows; ++i) {
        // Converted anew in each round, so the cost of going from QString to UTF-8 counts for each
        // row.
        QByteArray text = name.toUtf8();
        double price = i * 0.5;
        unsigned long length = static_cast<unsigned long>(text.size());
        MYSQL_BIND bind[2];
        // Zeroed because the library also reads members not set here; a null is_null pointer means
        // the value is not NULL.
        std::memset(bind, 0, sizeof bind);
        bind[0].buffer_type = MYSQL_TYPE_STRING;
        bind[0].buffer = text.data();
        bind[0].buffer_length = length;
        bind[0].length = &length;
        bind[1].buffer_type = MYSQL_TYPE_DOUBLE;
        bind[1].buffer = &price;
        // The bind holds pointers to this round's locals, so it is repeated for each row and they
        // must live until the execute.
        mysql_stmt_bind_param(insert, bind);
        if (mysql_stmt_execute(insert) != 0)
            throw std::runtime_error(mysql_stmt_error(insert));
    }
    mysql_stmt_close(insert);
    raw.run("COMMIT");
}

void rawSelects(const RawServer &raw)
{
    MYSQL_STMT *select = raw.prepare("SELECT * FROM items WHERE id = ? LIMIT 1");
    double sum = 0;
    for (int i = 1; i <= kRows; ++i) {
        long long id = i;
        MYSQL_BIND param;
        std::memset(&param, 0, sizeof param);
        param.buffer_type = MYSQL_TYPE_LONGLONG;
        param.buffer = &id;
        mysql_stmt_bind_param(select, &param);
        if (mysql_stmt_execute(select) != 0)
            throw std::runtime_error(mysql_stmt_error(select));
        // Read every column, as the builder's rows do.
        long long rowId = 0;
        // Fetching goes on only while it returns 0, and a truncated column returns something else,
        // so names must fit here; "product" takes 7 bytes.
        char name[192];
        unsigned long nameLength = 0;
        double price = 0;
        MYSQL_BIND result[3];
        std::memset(result, 0, sizeof result);
        result[0].buffer_type = MYSQL_TYPE_LONGLONG;
        result[0].buffer = &rowId;
        result[1].buffer_type = MYSQL_TYPE_STRING;
        result[1].buffer = name;
        result[1].buffer_length = sizeof name;
        result[1].length = &nameLength;
        result[2].buffer_type = MYSQL_TYPE_DOUBLE;
        result[2].buffer = &price;
        mysql_stmt_bind_result(select, result);
        // Brings the whole result to the client, so the connection is free for the next execute.
        mysql_stmt_store_result(select);
        while (mysql_stmt_fetch(select) == 0) {
            // The length comes from the fetch, so the text needs no terminator.
            const QString text = QString::fromUtf8(name, qsizetype(nameLength));
            benchmark::DoNotOptimize(text);
            sum += double(rowId) + price;
        }
        mysql_stmt_free_result(select);
    }
    mysql_stmt_close(select);
    // Using the sum keeps the compiler from discarding the column reads.
    benchmark::DoNotOptimize(sum);
}

void BM_RawInsert(benchmark::State &state)
{
    TestDataDir dir;
    // Declared after dir, so it is destroyed first and the connection closes before the fixture
    // goes.
    const RawServer raw(dir.serverDatabase());
    for (auto _ : state) {
        // Recreating the table stays off the clock; each iteration times kRows inserts into an
        // empty table.
        state.PauseTiming();
        raw.recreate();
        state.ResumeTiming();
        rawInserts(raw);
    }
}

void BM_BuilderInsert(benchmark::State &state)
{
    TestDataDir dir;
    const auto db = QueryBuilder::open();
    for (auto _ : state) {
        state.PauseTiming();
        db->execute(QStringLiteral("DROP TABLE IF EXISTS items"));
        db->execute(QString::fromLatin1(kCreate));
        state.ResumeTiming();
        builderloops::builderInserts(kRows);
    }
}

void BM_RawSelect(benchmark::State &state)
{
    TestDataDir dir;
    const RawServer raw(dir.serverDatabase());
    raw.recreate();
    // Filled once before the timed loop, since selects leave the rows unchanged.
    rawInserts(raw);
    for (auto _ : state)
        rawSelects(raw);
}

void BM_BuilderSelect(benchmark::State &state)
{
    TestDataDir dir;
    // There is no DROP first: this relies on the fixture's database being fresh.
    QueryBuilder::open()->execute(QString::fromLatin1(kCreate));
    builderloops::builderInserts(kRows);
    for (auto _ : state)
        builderloops::builderSelects(kRows);
}

// The function names registered here are the keys main looks the times up by, so a rename must be
// made in both places.
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_BuilderInsert)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_BuilderSelect)->Unit(benchmark::kMillisecond)->MinTime(0.3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    // Must come before the of() calls, which read the times it gathers.
    times.runInterleaved(argc, argv, 15);
    builderloops::printRatios("MariaDB", times.of("BM_BuilderInsert"), times.of("BM_RawInsert"),
                              times.of("BM_BuilderSelect"), times.of("BM_RawSelect"));
    return 0;
}
