#pragma once

#include "app/reports/ReportResult.h"
#include "app/shell/ListStore.h"

#include <QVariantMap>

class PageSession;

// The report page's state in the list-store shape, so the kit's DataTable pages it: the
// report and filters of the last load, the page of rows, the whole report's count and sums,
// and for reports computed in memory every row (pages are sliced from them).
class ReportStore : public ListStore
{
    Q_OBJECT

public:
    explicit ReportStore(PageSession &session, QObject *parent = nullptr);
    ReportStore();

    QString reportId() const { return m_reportId; }
    const QVariantMap &params() const { return m_params; }
    const ReportAggregates &aggregates() const { return m_aggregates; }
    const std::optional<ReportRows> &cached() const { return m_cached; }
    // The page's rows as the report made them.
    const ReportRows &reportRows() const { return m_rows; }

    // Remembers the report and filters, and fetches the first page with the aggregates.
    // Throws the database's error after emptying the table (total 0).
    void load(const QString &reportId, const QVariantMap &filters);
    // Empty, waiting for a load (total none, page 1).
    void clear();

protected:
    // The current page: sliced from the cached rows, else fetched without aggregates.
    void loadPage() override;

private:
    void setRows(ReportRows rows);
    void checkRight(const QString &reportId) const;

    PageSession *m_session = nullptr;
    QString m_reportId;
    QVariantMap m_params;
    ReportAggregates m_aggregates;
    std::optional<ReportRows> m_cached;
    ReportRows m_rows;
};
