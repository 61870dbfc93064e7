#include "app/reports/ReportStore.h"

#include "app/core/AppError.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportRunner.h"
#include "app/shell/AuthStore.h"
#include "app/shell/MenuModel.h"
#include "app/shell/PageSession.h"

#include <QSet>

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

void ReportStore::clear()
{
    m_reportId.clear();
    m_params.clear();
    m_aggregates = {};
    m_cached.reset();
    setRows({});
    setTotal(std::nullopt);
    resetTableData();
    bumpTableKey();
    emit dataChanged();
}

void ReportStore::load(const QString &reportId, const QVariantMap &filters)
{
    m_reportId = reportId;
    m_params = filters;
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
        m_cached.reset();
        m_aggregates = {};
        setRows({});
        setTotal(0);
        emit dataChanged();
        throw;
    }
    emit dataChanged();
}

void ReportStore::loadPage()
{
    if (m_reportId.isEmpty())
        return;
    const qint64 offset = (page() - 1) * perPage();
    setFirst(offset);
    if (m_cached) {
        setRows(ReportRunner::slice(*m_cached, offset, perPage()));
    } else {
        checkRight(m_reportId);
        setRows(ReportRunner::loadReportPage(m_reportId, m_params, {perPage(), offset, false}).data);
    }
    emit dataChanged();
}
