#pragma once

#include "app/reports/ReportFilters.h"
#include "app/reports/ReportResult.h"
#include "app/shell/ListStore.h"

#include <exception>

class PageSession;

// The report page's state in the list-store shape, so the kit's DataTable pages it: the
// report and filters of the last load, the page of rows, the whole report's count and sums,
// and for reports computed in memory every row (pages are sliced from them).
//
// A page loads in the background: the rights are checked and an SQL report's statement is
// built on the calling (GUI) thread, the database is read on a worker, and the answer is
// taken in on the calling thread with dataChanged(). The answer of a load (or page) that a
// later one or clear() replaced is dropped.
class ReportStore : public ListStore
{
    Q_OBJECT

public:
    explicit ReportStore(PageSession &session, QObject *parent = nullptr);
    ReportStore();

    QString reportId() const { return m_reportId; }
    const ReportFilters &filters() const { return m_filters; }
    const ReportAggregates &aggregates() const { return m_aggregates; }
    const std::optional<ReportRows> &cached() const { return m_cached; }
    // The page's rows as the report made them.
    const ReportRows &reportRows() const { return m_rows; }

    // Remembers the report and filters, and fetches the first page with the aggregates.
    // Throws the database's error after emptying the table (total 0).
    void load(const QString &reportId, const ReportFilters &filters);
    // load() with the reading on a worker. A failure empties the table (total 0) and is
    // told by loadFailed() with the text for the user.
    void loadInBackground(const QString &reportId, const ReportFilters &filters);
    bool isLoading() const { return m_loading; }
    // Empty, waiting for a load (total none, page 1).
    void clear();
    // clear() for the page that now shows the store. A page that was left may live on for a
    // moment with a load pending; it is no longer the owner, so it loads nothing.
    void claimFor(const QObject *page);
    bool isClaimedBy(const QObject *page) const { return m_owner == page; }

signals:
    void loadingChanged(bool loading);
    void loadFailed(const QString &message);

protected:
    // The current page: sliced from the cached rows, else fetched without aggregates on a
    // worker (the rows arrive with dataChanged()).
    void loadPage() override;

private:
    void setRows(ReportRows rows);
    void setLoading(bool loading);
    void takeResult(ReportResult result);
    void takeFailure(const std::exception_ptr &failure);
    void checkRight(const QString &reportId) const;

    PageSession *m_session = nullptr;
    QString m_reportId;
    ReportFilters m_filters;
    ReportAggregates m_aggregates;
    std::optional<ReportRows> m_cached;
    ReportRows m_rows;
    bool m_loading = false;
    int m_loadGeneration = 0; // a new load or clear drops every answer before it
    int m_pageGeneration = 0; // a new page drops the page answers before it
    const QObject *m_owner = nullptr; // compared only, never dereferenced
};
