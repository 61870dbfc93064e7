// The restore of a shop's snapshot onto a MariaDB server against the server's own bulk load
// of the same rows. Built in the MySQL/MariaDB configuration only; run by hand on a server of
// its own (bench/server-restore.sh starts one and runs this).
//
// A copy of the year file (QUVENDA_YEAR_DB, else the shared one; never written) is brought
// to the build's schema and its snapshot written once by SnapshotWriter; every table the
// snapshot holds is also written once as a tab-separated file of the same rows and columns.
// Then, in interleaved pairs (QUVENDA_BENCH_RUNS, 3 unless told), each into a fresh server
// database migrated by the build:
//   restore   SnapshotRestorer::restore of the snapshot, as the program runs it;
//   bulk load the tables emptied and refilled by LOAD DATA LOCAL INFILE in one transaction,
//             reference and unique checks off, then the kept sales summary rebuilt
//             (productdays::rebuild), the same rows the restore leaves.
// Both sides' row counts are compared; the exit status is 1 when they differ.
#include "app/backups/SchemaCatalog.h"
#include "app/backups/SnapshotRestorer.h"
#include "app/backups/SnapshotWriter.h"
#include "app/data/AccessQueue.h"
#include "app/data/MigrationRunner.h"
#include "app/data/ProductDaySummary.h"
#include "app/data/QueryBuilder.h"
#include "app/data/QueuedConnection.h"
#include "app/data/SharedConnection.h"
#include "host/sql/SqlService.h"
#include "support/Median.h"
#include "support/MigratedYearCopy.h"
#include "support/ReportBenchRuns.h"
#include "support/TestDataDir.h"
#include "support/YearDataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <mysql.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using reportbench::load;

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The server's processor time so far in seconds (every thread), when QUVENDA_BENCH_SERVER_PID
// names its process (bench/server-restore.sh does); -1 without.
double serverCpu()
{
    const QString pid = qEnvironmentVariable("QUVENDA_BENCH_SERVER_PID");
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // the fields after the command's closing parenthesis; utime and stime are the 14th and 15th
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// This process's processor time so far in seconds.
double ownCpu()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int pairs()
{
    bool ok = false;
    const int asked = qEnvironmentVariable("QUVENDA_BENCH_RUNS").toInt(&ok);
    return ok ? std::max(1, asked) : 3;
}


// One table of the bulk load: its file and the columns in the file's order.
struct LoadFile
{
    QString table;
    QStringList columns;
    QString path;
    qint64 rows = 0;
};

// A value in LOAD DATA's default text form: tab between fields, \N for NULL, backslash
// escapes for the tab, newline, backslash and NUL.
void appendField(QByteArray &line, sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        line.append("\\N");
        return;
    case SQLITE_INTEGER:
        line.append(QByteArray::number(sqlite3_column_int64(statement, column)));
        return;
    case SQLITE_FLOAT:
        line.append(QByteArray::number(sqlite3_column_double(statement, column), 'g', 17));
        return;
    default:
        break;
    }
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    for (int i = 0; i < size; ++i) {
        switch (bytes[i]) {
        case '\t': line.append("\\t"); break;
        case '\n': line.append("\\n"); break;
        case '\\': line.append("\\\\"); break;
        case '\0': line.append("\\0"); break;
        default: line.append(bytes[i]);
        }
    }
}

// Every table of the server's schema that the copy has, in reference order, written as a
// file of the columns both have.
std::vector<LoadFile> writeLoadFiles(const QString &copy, const QTemporaryDir &work)
{
    const auto server = QueryBuilder::open();
    const SchemaCatalog catalog = SchemaCatalog::of(*server, SqlDialect::Mysql);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the copy");
    std::vector<LoadFile> files;
    for (const QString &table : catalog.referenceOrder()) {
        QStringList liteColumns;
        sqlite3_stmt *info = nullptr;
        sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + table + "\")").toUtf8().constData(), -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW)
            liteColumns.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1))));
        sqlite3_finalize(info);
        if (liteColumns.isEmpty())
            continue;
        LoadFile file;
        file.table = table;
        for (const QString &column : catalog.columns(table))
            if (liteColumns.contains(column, Qt::CaseInsensitive))
                file.columns.append(column);
        file.path = work.filePath(table + QStringLiteral(".tsv"));
        QStringList quoted;
        for (const QString &column : file.columns)
            quoted.append(u'"' + column + u'"');
        sqlite3_stmt *rows = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT " + quoted.join(u',') + " FROM \"" + table + '"').toUtf8().constData(), -1,
                               &rows, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        QFile out(file.path);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + file.path.toStdString());
        QByteArray line;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            line.resize(0);
            for (int i = 0; i < int(file.columns.size()); ++i) {
                if (i > 0)
                    line.append('\t');
                appendField(line, rows, i);
            }
            line.append('\n');
            out.write(line);
            ++file.rows;
        }
        sqlite3_finalize(rows);
        files.push_back(file);
    }
    sqlite3_close(db);
    return files;
}

void writeSnapshot(const QString &copy, const QString &snapshot)
{
    QFile out(snapshot);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the snapshot");
    SnapshotWriter(copy, SqlDialect::Sqlite).write([&](QByteArrayView piece) {
        if (out.write(piece.data(), piece.size()) != piece.size())
            throw std::runtime_error("cannot write the snapshot");
    });
}

// The program's restore of the snapshot into the fixture's database.
double restoreSide(const QString &snapshot)
{
    const SnapshotRestorer::OpenText open = [snapshot]() -> JsonPullParser::Fill {
        auto file = std::make_shared<QFile>(snapshot);
        if (!file->open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the snapshot");
        return [file](char *buffer, qint64 max) { return std::max<qint64>(0, file->read(buffer, max)); };
    };
    QElapsedTimer timer;
    timer.start();
    SnapshotRestorer().restore(open);
    return msSince(timer);
}

// The server's own bulk load of the same rows into the fixture's database.
double bulkSide(const std::vector<LoadFile> &files, const QString &database)
{
    const QUrl url(TestDataDir::serverUrl(database));
    const QByteArray host = url.host().toUtf8(), user = url.userName().toUtf8(), password = url.password().toUtf8(),
                     name = url.path().mid(1).toUtf8();
    MYSQL *db = mysql_init(nullptr);
    const unsigned int localFiles = 1;
    mysql_options(db, MYSQL_OPT_LOCAL_INFILE, &localFiles);
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const auto fail = [db] {
        const std::string text = mysql_error(db);
        mysql_close(db);
        throw std::runtime_error(text);
    };
    const auto run = [&](const QString &sql) {
        const QByteArray text = sql.toUtf8();
        if (mysql_real_query(db, text.constData(), static_cast<unsigned long>(text.size())) != 0)
            fail();
        if (MYSQL_RES *result = mysql_store_result(db))
            mysql_free_result(result);
    };
    QElapsedTimer timer;
    timer.start();
    if (!mysql_real_connect(db, host.constData(), user.constData(), password.constData(), name.constData(),
                            unsigned(url.port(3306)), nullptr, 0))
        fail();
    run(QStringLiteral("SET foreign_key_checks = 0, unique_checks = 0"));
    run(QStringLiteral("START TRANSACTION"));
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        run(QStringLiteral("DELETE FROM `%1`").arg(it->table));
    for (const LoadFile &file : files) {
        QStringList quoted;
        for (const QString &column : file.columns)
            quoted.append(u'`' + column + u'`');
        run(QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE `%2` CHARACTER SET utf8mb4 (%3)")
                .arg(file.path, file.table, quoted.join(u',')));
    }
    run(QStringLiteral("COMMIT"));
    mysql_close(db);
    QueryBuilder::transaction([](QueuedConnection &connection) { productdays::rebuild(connection, SqlDialect::Mysql); });
    return msSince(timer);
}

QString counts()
{
    const SqlRows rows = QueryBuilder::open()->select(
        "SELECT (SELECT COUNT(*) FROM products) AS p, (SELECT COUNT(*) FROM sales) AS s, (SELECT COUNT(*) FROM sale_items) "
        "AS l, (SELECT COUNT(*) FROM stock_movements) AS m, (SELECT COUNT(*) FROM summary_product_days) AS d");
    const SqlRow &row = rows.first();
    return QStringLiteral("%1 products, %2 sales, %3 lines, %4 movements, %5 product days")
        .arg(row.toInt("p"))
        .arg(row.toInt("s"))
        .arg(row.toInt("l"))
        .arg(row.toInt("m"))
        .arg(row.toInt("d"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        std::printf("load before: %.2f, %d pairs\n", load(), pairs());
        const QString source = YearDataset::yearPath();
        QTemporaryDir work;
        QElapsedTimer timer;
        timer.start();
        const QString copy = migratedYearCopy(source, work);
        const QString snapshot = work.filePath(QStringLiteral("snapshot.json"));
        writeSnapshot(copy, snapshot);
        std::vector<LoadFile> files;
        {
            TestDataDir dir;
            MigrationRunner::migrate();
            files = writeLoadFiles(copy, work);
            SharedConnection::close();
        }
        qint64 rows = 0;
        for (const LoadFile &file : files)
            rows += file.rows;
        std::printf("%s: snapshot (%.0f MB) and %zu table files (%lld rows) written in %.1f s\n", qPrintable(source),
                    double(QFileInfo(snapshot).size()) / 1e6, files.size(), static_cast<long long>(rows),
                    msSince(timer) / 1000);
        std::fflush(stdout);

        std::vector<double> restored, loaded;
        QString restoredCounts, loadedCounts;
        for (int pair = 0; pair < pairs(); ++pair) {
            // One side in a fresh server database: its time, load and processor times.
            const auto side = [&](const char *label, std::vector<double> &times, QString &sideCounts, auto &&body) {
                TestDataDir dir;
                MigrationRunner::migrate();
                const double before = load(), server = serverCpu(), own = ownCpu();
                times.push_back(body(dir));
                const double serverSpent = serverCpu() - server, ownSpent = ownCpu() - own;
                sideCounts = counts();
                std::printf("pair %d: %-9s %7.1f s (load %.1f-%.1f; processor: this program %.1f s, server %.1f s)\n",
                            pair + 1, label, times.back() / 1000, before, load(), ownSpent, serverSpent);
                std::fflush(stdout);
                SharedConnection::close();
            };
            const auto restore = [&] {
                side("restore", restored, restoredCounts, [&](const TestDataDir &) { return restoreSide(snapshot); });
            };
            const auto bulk = [&] {
                side("bulk load", loaded, loadedCounts,
                     [&](const TestDataDir &dir) { return bulkSide(files, dir.serverDatabase()); });
            };
            reportbench::inTurn(pair, restore, bulk);
        }
        std::printf("restore %.1f s, bulk load %.1f s (medians): %.2fx the bulk load\n", median(restored) / 1000,
                    median(loaded) / 1000, median(restored) / std::max(1.0, median(loaded)));
        std::printf("restored: %s\nloaded:   %s\nload after: %.2f\n", qPrintable(restoredCounts), qPrintable(loadedCounts),
                    load());
        return restoredCounts == loadedCounts ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_server_restore: %s\n", error.what());
        return 2;
    }
}
