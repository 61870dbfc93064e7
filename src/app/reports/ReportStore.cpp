/*
 * Holds one report's page for the table and keeps it in step with reads that finish late. A load
 * records the report and filters, checks the right, then reads the first page with totals, either
 * at once or on a worker; later pages are sliced from the cached rows or read on a worker without
 * totals. Two counters carry the order: a load or clear moves both, a page read moves the page
 * counter alone, and a worker's answer is used only when the numbers it captured still match. Rows
 * are kept twice, as the report made them and as SqlRows for the table.
 */
#include "app/reports/ReportStore.h"

#include "app/core/AppError.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportRunner.h"
#include "app/reports/SqlReports.h"
#include "app/rules/FailureText.h"
#include "app/shell/AuthStore.h"
#include "app/shell/MenuModel.h"
#include "app/shell/PageSession.h"

#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent>

namespace {

ListStore::Options reportListOptions()
{
    ListStore::Options made;
    made.table = QStringLiteral("sales");
    made.hasSearch = false;
    return made;
}

// Rows of one report share their fields; the table reads them as SqlRows.
SqlRows toSqlRows(const ReportRows &rows)
{
    SqlRows out;
    if (rows.isEmpty())
        return out;
    // The shape is the union of all rows' fields in the order they are first met. A row that lacks
    // one gets an invalid QVariant there, so each SqlRow has as many values as the shared shape
    // has names.
    QStringList names;
    QSet<QString> seen;
    for (const ReportRow &row : rows)
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (!seen.contains(it.key())) {
                seen.insert(it.key());
                names.append(it.key());
            }
    auto shape = std::make_shared<const SqlRowShape>(names);
    out.reserve(rows.size());
    for (const ReportRow &row : rows) {
        QVector<QVariant> values;
        values.reserve(names.size());
        for (const QString &name : std::as_const(names))
            values.append(row.value(name));
        out.append(SqlRow(shape, std::move(values)));
    }
    return out;
}

} // namespace

ReportStore::ReportStore(PageSession &session, QObject *parent) : ListStore(reportListOptions(), parent), m_session(&session)
{
}

ReportStore::ReportStore() : ListStore(reportListOptions(), nullptr)
{
}

void ReportStore::checkRight(const QString &reportId) const
{
    if (!m_session)
        return;
    PageSession &session = *m_session;
    const bool visible = ReportCatalog::isVisible(
        reportId, [&session](const QString &permission) { return session.auth().hasPermission(permission); },
        MenuModel::settingsGate(session.settings()));
    if (!visible)
        throw AppError(QStringLiteral("You do not have permission to view this report"), QStringLiteral("FORBIDDEN"));
}

void ReportStore::setRows(ReportRows rows)
{
    m_rows = std::move(rows);
    ListStore::rows() = toSqlRows(m_rows);
}

void ReportStore::claimFor(const QObject *page)
{
    m_owner = page;
    clear();
}

void ReportStore::clear()
{
    // Moving both counters makes the answers still on their way from workers count as replaced, so
    // none of them can refill the emptied table.
    ++m_loadGeneration;
    ++m_pageGeneration;
    setLoading(false);
    m_reportId.clear();
    m_filters = {};
    m_aggregates = {};
    m_cached.reset();
    setRows({});
    setTotal(std::nullopt);
    resetTableData();
    bumpTableKey();
    emit dataChanged();
}

void ReportStore::load(const QString &reportId, const ReportFilters &filters)
{
    // A background read still running is dropped by this, and since its answer would have ended
    // the loading state, that is ended here.
    ++m_loadGeneration;
    ++m_pageGeneration;
    setLoading(false);
    m_reportId = reportId;
    m_filters = filters;
    setTotal(std::nullopt);
    setPage(1);
    setFirst(0);
    try {
        checkRight(reportId);
        ReportResult result = ReportRunner::loadReportPage(reportId, filters, {perPage(), 0, true});
        m_cached = std::move(result.cached);
        m_aggregates = result.aggregates;
        setRows(std::move(result.data));
        setTotal(result.total);
    } catch (...) {
        // The table is emptied before the error goes on, so rows of the previous report do not
        // stay under the new report's id.
        m_cached.reset();
        m_aggregates = {};
        setRows({});
        setTotal(0);
        emit dataChanged();
        throw;
    }
    emit dataChanged();
}

namespace {

// One read of a report page, made on the calling thread and run on a worker. An SQL report's
// statement is built where the session is (its branch and settings); a report computed in
// memory reads them where it runs.
struct PageRead
{
    QString reportId;
    ReportFilters filters;
    ReportPageRequest request;
    std::optional<ReportStatement> statement;

    ReportResult run() const
    {
        // A ready statement is run directly; without one, loadReportPage asks the catalog again on
        // the worker and computes the rows there.
        return statement ? SqlReports::pagedReport(*statement, request)
                         : ReportRunner::loadReportPage(reportId, filters, request);
    }
};

struct PageAnswer
{
    std::optional<ReportResult> result;
    std::exception_ptr failure;
};

// Runs `read` on a worker and hands the answer to `take` on the calling thread, unless
// `owner` is gone by then.
void runInBackground(QObject *owner, PageRead read, std::function<void(PageAnswer)> take)
{
    auto *watcher = new QFutureWatcher<PageAnswer>(owner);
    // Connected before setFuture, so that a read that ends at once is still reported. `owner` is
    // the context of the connection, so destroying it also cuts the call to `take`.
    QObject::connect(watcher, &QFutureWatcher<PageAnswer>::finished, owner, [watcher, take = std::move(take)] {
        watcher->deleteLater();
        take(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([read = std::move(read)]() -> PageAnswer {
        try {
            return {read.run(), nullptr};
        } catch (...) {
            // The exception travels as a value, so both outcomes reach `take` the same way and the
            // error can be told on the calling thread.
            return {std::nullopt, std::current_exception()};
        }
    }));
}

} // namespace

void ReportStore::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void ReportStore::takeResult(ReportResult result)
{
    m_cached = std::move(result.cached);
    m_aggregates = result.aggregates;
    setRows(std::move(result.data));
    setTotal(result.total);
    setLoading(false);
    emit dataChanged();
}

void ReportStore::takeFailure(const std::exception_ptr &failure)
{
    m_cached.reset();
    m_aggregates = {};
    setRows({});
    setTotal(0);
    setLoading(false);
    emit dataChanged();
    QString message;
    // A stored exception can be inspected only by throwing it again; one that is not a
    // std::exception gets a general failure text.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        message = FailureText::forUser(error);
    } catch (...) {
        message = FailureText::forUser(std::runtime_error("unknown failure"));
    }
    emit loadFailed(message);
}

void ReportStore::loadInBackground(const QString &reportId, const ReportFilters &filters)
{
    m_reportId = reportId;
    m_filters = filters;
    setTotal(std::nullopt);
    setPage(1);
    setFirst(0);
    const int generation = ++m_loadGeneration;
    ++m_pageGeneration;
    setLoading(true);
    PageRead read{reportId, filters, {perPage(), 0, true}, std::nullopt};
    try {
        checkRight(reportId);
        read.statement = ReportCatalog::statement(reportId, filters);
    } catch (...) {
        // Failing here, before a worker starts, ends like a failed read: an empty table and
        // loadFailed().
        takeFailure(std::current_exception());
        return;
    }
    runInBackground(this, std::move(read), [this, generation](PageAnswer answer) {
        if (generation != m_loadGeneration)
            return;
        if (answer.failure)
            takeFailure(answer.failure);
        else
            takeResult(std::move(*answer.result));
    });
}

void ReportStore::loadPage()
{
    if (m_reportId.isEmpty())
        return;
    // Page 3 at 50 rows a page starts at offset 100.
    const qint64 offset = (page() - 1) * perPage();
    setFirst(offset);
    if (m_cached) {
        setRows(ReportRunner::slice(*m_cached, offset, perPage()));
        emit dataChanged();
        return;
    }
    // Unlike in loadInBackground, a missing right is thrown to the caller here.
    checkRight(m_reportId);
    PageRead read{m_reportId, m_filters, {perPage(), offset, false}, ReportCatalog::statement(m_reportId, m_filters)};
    const int generation = m_loadGeneration;
    const int pageGeneration = ++m_pageGeneration;
    runInBackground(this, std::move(read), [this, generation, pageGeneration](PageAnswer answer) {
        if (generation != m_loadGeneration || pageGeneration != m_pageGeneration)
            return;
        if (answer.failure) {
            takeFailure(answer.failure);
            return;
        }
        // Only the rows are taken: a read without aggregates gives the page's own row count as its
        // total, which would replace the whole report's count.
        setRows(std::move(answer.result->data));
        emit dataChanged();
    });
}
