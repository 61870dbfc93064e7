// Every report's first page with its totals, as the report page asks for it, over the last 30
// and the last 365 days of a shop, against the best hand-written statement for the same
// result run bare through SQLite on the same file: pairs taken in alternating order, the
// median of QUVENDA_BENCH_RUNS (at least 5) of each, the machine's load beside each figure.
//
// The shops: copies of the year of a supermarket (support/YearDataset) at 100,000 and at
// 1,000,000 sale lines, brought to this build's schema (no ANALYZE, as the program never runs
// it), the kept sales summary made by the migration that adds it (or, for a file built here,
// by the dataset's own rebuild); their ratio gives each report's growth against the
// hand-written statement's own. The hand-written statements read the documents.
// Also the export of the whole stock report.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportQueries.h"
#include "app/reports/ReportRunner.h"
#include "app/reports/SqlReports.h"
#include "app/xlsx/XlsxWriter.h"
#include "support/HandWrittenReports.h"
#include "support/ReportBenchRuns.h"
#include "support/ReportTotals.h"
#include "support/Median.h"
#include "support/TestDataDir.h"
#include "support/YearDataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct BareResult
{
    double ms = 0;
    qint64 rows = 0;
};

// Runs a statement straight through SQLite, reading every column of every row. Values past
// the statement's own parameters are left unbound.
BareResult bare(sqlite3 *db, const QString &sql, const QVariantList &values)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare prepare failed: %s\n", sqlite3_errmsg(db));
        return {};
    }
    QList<QByteArray> texts;
    const int parameters = sqlite3_bind_parameter_count(statement);
    for (int i = 0; i < values.size() && i < parameters; ++i) {
        const QVariant &value = values.at(i);
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else {
            texts.append(value.toString().toUtf8());
            sqlite3_bind_text(statement, i + 1, texts.last().constData(), -1, SQLITE_TRANSIENT);
        }
    }
    BareResult result;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++result.rows;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            (void)sqlite3_column_text(statement, c);
    }
    sqlite3_finalize(statement);
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    return result;
}

template <class Run>
double bestOf(int times, Run &&run)
{
    double best = 1e18;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

using reportbench::load;
using reportbench::runs;

struct Figure
{
    double ours = 0;
    double hand = 0;
    double load = 0;
    qint64 rows = 0;
};

using Figures = QMap<QString, Figure>; // "<report> <days>"

// Each report over the last 30 and 365 days of the shop in the open database: its page of
// 10 with the totals, as the report page reads it, against the hand-written statement.
Figures measure(const QString &label, const QString &path)
{
    Figures figures;
    const SqlRows last = QueryBuilder::open()->select("SELECT MAX(invoice_date) AS d FROM sales");
    const QDate lastDay = QDate::fromString(last.isEmpty() ? QString() : last.first().text("d").left(10), "yyyy-MM-dd");
    if (!lastDay.isValid()) {
        std::printf("%s: no sales\n", qPrintable(label));
        return figures;
    }
    const SqlRows counts = QueryBuilder::open()->select(
        "SELECT (SELECT COUNT(*) FROM sales) AS s, (SELECT COUNT(*) FROM sale_items) AS l, (SELECT COUNT(*) FROM products) AS p, "
        "(SELECT COUNT(*) FROM stock_movements) AS m, (SELECT COUNT(*) FROM summary_product_days) AS d");
    std::printf("\n%s: %lld sales, %lld lines, %lld products, %lld movements, %lld product days, last day %s, %d runs a "
                "side\n",
                qPrintable(label), static_cast<long long>(counts.first().toInt("s")),
                static_cast<long long>(counts.first().toInt("l")), static_cast<long long>(counts.first().toInt("p")),
                static_cast<long long>(counts.first().toInt("m")), static_cast<long long>(counts.first().toInt("d")),
                qPrintable(lastDay.toString("yyyy-MM-dd")), runs());
    const QDate today = QDate::currentDate();
    const QString expiryFrom = today.addDays(-7).toString("yyyy-MM-dd");
    const QString expiryTo = today.toString("yyyy-MM-dd");

    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    std::printf("%-16s %5s %10s %10s %6s %6s %8s\n", "report", "days", "ours ms", "hand ms", "ratio", "load", "rows");
    for (const int days : {30, 365}) {
        for (const ReportDescriptor &report : ReportCatalog::reports()) {
            const QString only = qEnvironmentVariable("QUVENDA_BENCH_ONLY"); // one report, and its statement run bare
            if (!only.isEmpty() && report.id != only)
                continue;
            const ReportFilters filters = reporttotals::filters(report.id, lastDay, days);
            const QVariantList values{filters.fromDay(), lastDay.addDays(1).toString("yyyy-MM-dd"), expiryFrom, expiryTo};
            const QString hand = handwritten::statement(report.id);
            if (qEnvironmentVariableIsSet("QUVENDA_BENCH_SQL") && days == 365)
                if (const std::optional<ReportStatement> statement = ReportCatalog::statement(report.id, filters))
                    std::printf("%s\n", qPrintable(statement->oneStatement ? SqlReports::pageWithTotalsSql(*statement, {10, 0, true})
                                                                          : SqlReports::pageSql(*statement, {10, 0, true})));
            std::vector<double> ours, theirs;
            Figure figure;
            figure.load = load();
            for (int run = 0; run < runs(); ++run) {
                const auto project = [&] {
                    QElapsedTimer timer;
                    timer.start();
                    const ReportResult result = ReportRunner::loadReportPage(report.id, filters, {10, 0, true});
                    ours.push_back(double(timer.nsecsElapsed()) / 1e6);
                    figure.rows = result.total;
                };
                const auto written = [&] { theirs.push_back(bare(db, hand, values).ms); };
                reportbench::inTurn(run, project, written);
            }
            if (!only.isEmpty())
                if (const std::optional<ReportStatement> statement = ReportCatalog::statement(report.id, filters)) {
                    QVariantList pageValues = statement->params;
                    pageValues << qint64(10) << qint64(0);
                    std::vector<double> plain;
                    for (int run = 0; run < runs(); ++run)
                        plain.push_back(bare(db, statement->oneStatement ? SqlReports::pageWithTotalsSql(*statement, {10, 0, true})
                                                                         : SqlReports::pageSql(*statement, {10, 0, true}),
                                             pageValues)
                                            .ms);
                    std::printf("%-16s %5d the statement bare: %.1f ms\n", qPrintable(report.id), days, median(plain));
                }
            figure.ours = median(ours);
            figure.hand = median(theirs);
            figure.load = (figure.load + load()) / 2;
            figures.insert(QStringLiteral("%1 %2").arg(report.id).arg(days), figure);
            std::printf("%-16s %5d %10.1f %10.1f %6.2f %6.2f %8lld\n", qPrintable(report.id), days, figure.ours, figure.hand,
                        figure.hand > 0 ? figure.ours / figure.hand : 0.0, figure.load, static_cast<long long>(figure.rows));
            std::fflush(stdout);
        }
    }
    sqlite3_close(db);
    return figures;
}


// A copy of the shared dataset file (built into the copy's place when there is none),
// brought to this build's schema by its own migrations, and its figures.
Figures measureCopy(const QString &label, const QString &file, int saleLines)
{
    TestDataDir dir;
    QFile::remove(dir.databasePath());
    if (QFile::exists(file)) {
        if (!QFile::copy(file, dir.databasePath()))
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(file));
        QFile(dir.databasePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    } else {
        YearDatasetOptions options;
        options.saleLines = saleLines;
        YearDataset::build(dir.databasePath(), options);
    }
    QueryBuilder::open();
    QElapsedTimer migrating;
    migrating.start();
    MigrationRunner::migrate();
    std::printf("\n%s (%s) brought to this schema in %.1f s\n", qPrintable(label), qPrintable(file),
                double(migrating.elapsed()) / 1000);
    Figures figures = measure(label, dir.databasePath());
    if (saleLines >= 1'000'000) {
        ReportRows rows;
        const double exporting = bestOf(1, [&] {
            rows = ReportRunner::runReport("current-stock", {.sort = "product", .ascending = true});
            XlsxReportSheet sheet;
            sheet.title = QStringLiteral("Current Stock Report");
            for (const ReportColumn &column : ReportCatalog::definition("current-stock", {}).columns)
                sheet.columns.append({column.header, column.field, columnTypeName(column.type)});
            sheet.rows = rows;
            (void)XlsxWriter::buildReportXlsx(sheet);
        });
        std::printf("export of the stock report, %lld rows: %.1f ms\n", static_cast<long long>(rows.size()), exporting);
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("load before: %.2f\n", load());
    const Figures small = measureCopy(QStringLiteral("a year, 100,000 sale lines"), YearDataset::yearSmallPath(), 100'000);
    const Figures large = measureCopy(QStringLiteral("a year, 1,000,000 sale lines"), YearDataset::yearPath(), 1'000'000);
    std::printf("\ngrowth from 100,000 to 1,000,000 lines: ours against the hand-written statement's own (at most 1.2)\n");
    for (auto it = large.cbegin(); it != large.cend(); ++it) {
        const Figure from = small.value(it.key());
        const double ours = from.ours > 0 ? it->ours / from.ours : 0;
        const double hand = from.hand > 0 ? it->hand / from.hand : 0;
        std::printf("%-22s ours x%6.2f hand x%6.2f relative %5.2f\n", qPrintable(it.key()), ours, hand,
                    hand > 0 ? ours / hand : 0.0);
    }
    std::printf("load after: %.2f\n", load());
    return 0;
}
