// The twenty reports and the home page's figures on a MariaDB server holding the year of a
// supermarket (support/YearDataset), and a check that the server's reports say what the
// same reports say on the SQLite file. Built in the MySQL/MariaDB configuration only; run by
// hand on the test server (bench/reports-mariadb.sh starts one and runs this).
//
// The shop moves onto the server as a shop moves between engines: a copy of the year file
// (QUVENDA_YEAR_DB, else the shared one; never written) is brought to the build's schema,
// its snapshot written by SnapshotWriter and restored by SnapshotRestorer into a fresh
// server database migrated by the build (the restore rebuilds the kept sales summary). No
// ANALYZE is run: the figures are taken once the server has recomputed its own statistics
// of the tables the restore filled (settle()).
//
// Then each report's first page with its totals, as the report page reads it, over the last
// 30 and 365 days, and the home page's figures: medians of QUVENDA_BENCH_RUNS (at least 5).
// Beside them bench_reports' hand-written statements where the server reads them as they
// stand (numbered parameters bound in order), run bare through the client library's
// prepared statements, in alternating order with the report.
//
// The check: QUVENDA_SQLITE_REPORT_TOTALS names the SQLite build's report_totals, which
// reads the figures of support/ReportTotals.h from the same file; every number must agree
// to the cent and everything else exactly. The exit status is 1 when they do not.
#include "app/backups/SnapshotRestorer.h"
#include "app/backups/SnapshotWriter.h"
#include "app/data/AccessQueue.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/data/QueuedConnection.h"
#include "app/data/SharedConnection.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportRunner.h"
#include "app/reports/SqlReports.h"
#include "host/sql/SqlService.h"
#include "support/HandWrittenReports.h"
#include "support/ReportBenchRuns.h"
#include "support/Median.h"
#include "support/MigratedYearCopy.h"
#include "support/ReportTotals.h"
#include "support/TestDataDir.h"
#include "support/YearDataset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <mysql.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using reportbench::load;
using reportbench::runs;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// A hand-written statement in the server's words: SQLite's numbered parameters become
// positional ones, each bound with the value its number names.
struct ServerStatement
{
    QByteArray sql;
    QList<QByteArray> values;
};

ServerStatement positional(const QString &sql, const QVariantList &values)
{
    static const QRegularExpression numbered(QStringLiteral("\\?(\\d+)"));
    ServerStatement statement;
    QString text;
    qsizetype at = 0;
    for (auto it = numbered.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += sql.mid(at, match.capturedStart() - at) + QLatin1Char('?');
        statement.values << values.value(match.captured(1).toInt() - 1).toString().toUtf8();
        at = match.capturedEnd();
    }
    statement.sql = (text + sql.mid(at)).toUtf8();
    return statement;
}

// The client library on the fixture's server database: a statement prepared once, then run
// with its values bound and every column of every row read.
class BareServer
{
public:
    explicit BareServer(const QString &database)
    {
        const QUrl url(TestDataDir::serverUrl(database));
        const QByteArray host = url.host().toUtf8(), user = url.userName().toUtf8(), password = url.password().toUtf8(),
                         name = url.path().mid(1).toUtf8();
        if (!mysql_real_connect(m_db, host.constData(), user.constData(), password.constData(), name.constData(),
                                unsigned(url.port(3306)), nullptr, 0))
            throw std::runtime_error(mysql_error(m_db));
    }
    ~BareServer()
    {
        for (MYSQL_STMT *statement : m_statements)
            mysql_stmt_close(statement);
        mysql_close(m_db);
    }
    BareServer(const BareServer &) = delete;
    BareServer &operator=(const BareServer &) = delete;

    // The prepared statement, or none with the server's reason in `error`.
    MYSQL_STMT *prepare(const QByteArray &sql, QString &error)
    {
        MYSQL_STMT *statement = mysql_stmt_init(m_db);
        if (mysql_stmt_prepare(statement, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            error = QString::fromUtf8(mysql_stmt_error(statement));
            mysql_stmt_close(statement);
            return nullptr;
        }
        m_statements.push_back(statement);
        return statement;
    }

    // Milliseconds for one run; negative with `error` set when the server refuses it.
    static double run(MYSQL_STMT *statement, const QList<QByteArray> &values, QString &error)
    {
        QElapsedTimer timer;
        timer.start();
        std::vector<MYSQL_BIND> parameters(size_t(values.size()));
        std::vector<unsigned long> lengths(size_t(values.size()));
        for (qsizetype i = 0; i < values.size(); ++i) {
            MYSQL_BIND &bind = parameters[size_t(i)];
            std::memset(&bind, 0, sizeof bind);
            lengths[size_t(i)] = static_cast<unsigned long>(values[i].size());
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = const_cast<char *>(values[i].constData());
            bind.buffer_length = lengths[size_t(i)];
            bind.length = &lengths[size_t(i)];
        }
        if ((!parameters.empty() && mysql_stmt_bind_param(statement, parameters.data()) != 0) ||
            mysql_stmt_execute(statement) != 0) {
            error = QString::fromUtf8(mysql_stmt_error(statement));
            return -1;
        }
        MYSQL_RES *meta = mysql_stmt_result_metadata(statement);
        const unsigned columns = meta ? mysql_num_fields(meta) : 0;
        std::vector<MYSQL_BIND> cells(columns);
        std::vector<std::array<char, 256>> buffers(columns);
        std::vector<unsigned long> cellLengths(columns);
        for (unsigned c = 0; c < columns; ++c) {
            std::memset(&cells[c], 0, sizeof cells[c]);
            cells[c].buffer_type = MYSQL_TYPE_STRING;
            cells[c].buffer = buffers[c].data();
            cells[c].buffer_length = buffers[c].size();
            cells[c].length = &cellLengths[c];
        }
        if (columns > 0)
            mysql_stmt_bind_result(statement, cells.data());
        mysql_stmt_store_result(statement);
        int fetched = 0;
        while ((fetched = mysql_stmt_fetch(statement)) == 0 || fetched == MYSQL_DATA_TRUNCATED) {
        }
        mysql_stmt_free_result(statement);
        if (meta)
            mysql_free_result(meta);
        return msSince(timer);
    }

private:
    MYSQL *m_db = mysql_init(nullptr);
    std::vector<MYSQL_STMT *> m_statements;
};

struct Figure
{
    QString report;
    int days = 0;
    double server = 0;
    std::optional<double> hand;
    QString handNote; // why there is no hand-written time
    double load = 0;
    qint64 rows = 0;
};


// The SQLite copy moved into the fixture's server database through a snapshot, as a move
// between engines does.
void moveOntoServer(const QString &copy, const QTemporaryDir &work)
{
    QElapsedTimer timer;
    timer.start();
    MigrationRunner::migrate();
    std::printf("server database migrated in %.1f s\n", msSince(timer) / 1000);

    const QString snapshot = work.filePath(QStringLiteral("snapshot.json"));
    timer.restart();
    {
        QFile out(snapshot);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the snapshot");
        SnapshotWriter(copy, SqlDialect::Sqlite).write([&](QByteArrayView piece) {
            if (out.write(piece.data(), piece.size()) != piece.size())
                throw std::runtime_error("cannot write the snapshot");
        });
    }
    std::printf("snapshot of the SQLite file written in %.1f s (%.0f MB of JSON)\n", msSince(timer) / 1000,
                double(QFileInfo(snapshot).size()) / 1e6);
    std::fflush(stdout);

    timer.restart();
    const SnapshotRestorer::OpenText open = [snapshot]() -> JsonPullParser::Fill {
        auto file = std::make_shared<QFile>(snapshot);
        if (!file->open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the snapshot");
        return [file](char *buffer, qint64 max) { return std::max<qint64>(0, file->read(buffer, max)); };
    };
    const SnapshotRestorer::Result restored = SnapshotRestorer().restore(open, [&](const BackupProgress &progress) {
        if (progress.step == QLatin1String("restore") && !progress.table.isEmpty()) {
            std::fprintf(stderr, "  %7.1f s  %d/%d %s\n", msSince(timer) / 1000, progress.done, progress.total,
                         qPrintable(progress.table));
        }
    });
    std::printf("restored onto the server in %.1f s (%d tables)\n", msSince(timer) / 1000, restored.tables);
    QFile::remove(snapshot);
}

// InnoDB recomputes a changed table's statistics in the background some seconds after the
// rows arrive, and the plans change with them: the figures are taken after that, as the shop
// would see them (QUVENDA_BENCH_SETTLE seconds, 90 unless told).
void settle()
{
    bool ok = false;
    const int asked = qEnvironmentVariable("QUVENDA_BENCH_SETTLE").toInt(&ok);
    const int seconds = ok ? std::max(0, asked) : 90;
    std::printf("waiting %d s for the server's statistics\n", seconds);
    std::fflush(stdout);
    QThread::sleep(seconds);
}

void printCounts()
{
    const SqlRows counts = QueryBuilder::open()->select(
        "SELECT (SELECT COUNT(*) FROM sales) AS s, (SELECT COUNT(*) FROM sale_items) AS l, (SELECT COUNT(*) FROM products) AS p, "
        "(SELECT COUNT(*) FROM stock_movements) AS m, (SELECT COUNT(*) FROM summary_product_days) AS d");
    std::printf("on the server: %lld sales, %lld lines, %lld products, %lld movements, %lld product days\n",
                static_cast<long long>(counts.first().toInt("s")), static_cast<long long>(counts.first().toInt("l")),
                static_cast<long long>(counts.first().toInt("p")), static_cast<long long>(counts.first().toInt("m")),
                static_cast<long long>(counts.first().toInt("d")));
}

std::vector<Figure> measureReports(BareServer &bare, const QDate &lastDay)
{
    std::vector<Figure> figures;
    const QDate today = QDate::currentDate();
    const QString expiryFrom = today.addDays(-7).toString("yyyy-MM-dd");
    const QString expiryTo = today.toString("yyyy-MM-dd");
    const QString only = qEnvironmentVariable("QUVENDA_BENCH_ONLY"); // one report
    for (const int days : {30, 365}) {
        for (const ReportDescriptor &report : ReportCatalog::reports()) {
            if (!only.isEmpty() && report.id != only)
                continue;
            const ReportFilters filters = reporttotals::filters(report.id, lastDay, days);
            const QVariantList values{filters.fromDay(), lastDay.addDays(1).toString("yyyy-MM-dd"), expiryFrom, expiryTo};
            Figure figure;
            figure.report = report.id;
            figure.days = days;
            figure.load = load();
            MYSQL_STMT *hand = nullptr;
            ServerStatement statement;
            if (const QString sql = handwritten::statement(report.id); sql.isEmpty()) {
                figure.handNote = QStringLiteral("none");
            } else {
                statement = positional(sql, values);
                hand = bare.prepare(statement.sql, figure.handNote);
            }
            if (qEnvironmentVariableIsSet("QUVENDA_BENCH_SQL") && days == 365)
                if (const std::optional<ReportStatement> sql = ReportCatalog::statement(report.id, filters))
                    std::printf("%s\n", qPrintable(sql->oneStatement ? SqlReports::pageWithTotalsSql(*sql, {10, 0, true})
                                                                      : SqlReports::pageSql(*sql, {10, 0, true})));
            std::vector<double> ours, theirs;
            for (int run = 0; run < runs(); ++run) {
                const auto project = [&] {
                    QElapsedTimer timer;
                    timer.start();
                    const ReportResult result = ReportRunner::loadReportPage(report.id, filters, {10, 0, true});
                    ours.push_back(msSince(timer));
                    figure.rows = result.total;
                };
                const auto written = [&] {
                    if (!hand)
                        return;
                    const double ms = BareServer::run(hand, statement.values, figure.handNote);
                    if (ms < 0)
                        hand = nullptr;
                    else
                        theirs.push_back(ms);
                };
                reportbench::inTurn(run, project, written);
            }
            figure.server = median(ours);
            if (hand && !theirs.empty())
                figure.hand = median(theirs);
            figure.load = (figure.load + load()) / 2;
            std::printf("%-16s %5d %10.1f ms %s\n", qPrintable(report.id), days, figure.server,
                        figure.hand ? qPrintable(QStringLiteral("hand %1 ms").arg(*figure.hand, 0, 'f', 1)) : "");
            std::fflush(stdout);
            figures.push_back(figure);
        }
    }
    return figures;
}

Figure measureDashboard(PageSession &session, const QDate &lastDay)
{
    Figure figure;
    figure.report = QStringLiteral("dashboard");
    figure.handNote = QStringLiteral("none");
    figure.load = load();
    const DashboardRead read = session.store<DashboardStore>().read(); // as the page makes it
    read.run(lastDay, "en");                                           // from a warm cache, as bench_dashboard
    std::vector<double> times;
    for (int run = 0; run < runs(); ++run) {
        QElapsedTimer timer;
        timer.start();
        figure.rows = read.run(lastDay, "en").kpis.lowStock;
        times.push_back(msSince(timer));
    }
    figure.server = median(times);
    figure.load = (figure.load + load()) / 2;
    return figure;
}

void printTable(const std::vector<Figure> &figures)
{
    std::printf("\n%-16s %5s %10s %10s %7s %6s %8s  %s\n", "report", "days", "server ms", "hand ms", "ratio", "load", "rows",
                "hand-written statement");
    for (const Figure &f : figures) {
        const QString days = f.days ? QString::number(f.days) : QStringLiteral("-");
        const QString hand = f.hand ? QString::number(*f.hand, 'f', 1) : QStringLiteral("-");
        const QString ratio = f.hand && *f.hand > 0 ? QString::number(f.server / *f.hand, 'f', 2) : QStringLiteral("-");
        QString note = f.hand ? QString() : f.handNote.left(70);
        std::printf("%-16s %5s %10.1f %10s %7s %6.2f %8lld  %s\n", qPrintable(f.report), qPrintable(days), f.server,
                    qPrintable(hand), qPrintable(ratio), f.load, static_cast<long long>(f.rows), qPrintable(note));
    }
}

// The same figures from the SQLite build on the same file, compared with the server's.
// Returns whether they agree; no tool named is no check (and no failure).
bool checkAgainstSqlite(const QString &copy, PageSession &session)
{
    const QString tool = qEnvironmentVariable("QUVENDA_SQLITE_REPORT_TOTALS");
    if (tool.isEmpty() || !QFileInfo(tool).isExecutable()) {
        std::printf("\nno check against SQLite: QUVENDA_SQLITE_REPORT_TOTALS names no report_totals of the SQLite build "
                    "(%s)\n",
                    qPrintable(tool));
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    const QJsonObject server = reporttotals::collect(session);
    QProcess sqlite;
    sqlite.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sqlite.start(tool, {copy});
    if (!sqlite.waitForFinished(-1) || sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        throw std::runtime_error("report_totals of the SQLite build failed");
    const QJsonObject file = QJsonDocument::fromJson(sqlite.readAllStandardOutput()).object();
    QStringList differences;
    double largest = 0;
    reporttotals::compare(QStringLiteral(""), file, server, differences, largest);
    std::printf("\nagainst the SQLite file (last day %s): %s, read and compared in %.1f s, largest difference of the "
                "agreeing numbers %.2e\n",
                qPrintable(file.value("lastDay").toString()), differences.isEmpty() ? "every figure agrees" : "DIFFERENCES",
                msSince(timer) / 1000, largest);
    const QJsonObject fileReports = file.value("reports").toObject(), serverReports = server.value("reports").toObject();
    for (const QString &key : fileReports.keys()) {
        const QJsonObject a = fileReports.value(key).toObject(), b = serverReports.value(key).toObject();
        std::printf("  %-20s rows %lld / %lld", qPrintable(key), static_cast<long long>(a.value("count").toInteger()),
                    static_cast<long long>(b.value("count").toInteger()));
        const QJsonObject sums = a.value("sums").toObject();
        for (const QString &field : sums.keys())
            std::printf("  %s %.2f / %.2f", qPrintable(field), sums.value(field).toDouble(),
                        b.value("sums").toObject().value(field).toDouble());
        std::printf("\n");
    }
    for (const QString &difference : differences)
        std::printf("  differs: %s\n", qPrintable(difference));
    return differences.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool agreed = true;
    try {
        std::printf("load before: %.2f, %d runs a side\n", load(), runs());
        const QString source = YearDataset::yearPath();
        QTemporaryDir work;
        QElapsedTimer timer;
        timer.start();
        const QString copy = migratedYearCopy(source, work);
        std::printf("%s copied and brought to this schema in %.1f s\n", qPrintable(source), msSince(timer) / 1000);
        std::vector<Figure> figures;
        {
            TestDataDir dir; // a fresh server database, dropped at the end
            timer.restart();
            moveOntoServer(copy, work);
            std::printf("the whole move: %.1f s (load %.2f)\n", msSince(timer) / 1000, load());
            printCounts();
            settle();
            const auto session = reporttotals::signedInSession();
            const QDate lastDay = reporttotals::lastSaleDay();
            std::printf("last day %s\n", qPrintable(lastDay.toString("yyyy-MM-dd")));
            BareServer bare(dir.serverDatabase());
            figures = measureReports(bare, lastDay);
            figures.push_back(measureDashboard(*session, lastDay));
            printTable(figures);
            agreed = checkAgainstSqlite(copy, *session);
            SharedConnection::close();
        }
        std::printf("load after: %.2f\n", load());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_reports_mariadb: %s\n", error.what());
        return 2;
    }
    return agreed ? 0 : 1;
}
