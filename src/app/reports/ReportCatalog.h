#pragma once

#include "app/reports/ReportDefinition.h"
#include "app/reports/ReportRow.h"
#include "app/reports/ReportStatement.h"

#include <functional>
#include <optional>

// The twenty reports, one registry row each: the catalogue entry, the builder of its rows and
// the definition the report page is built from (period, filters, typed columns, sort
// options, summary cards).
class ReportCatalog
{
public:
    using Translate = std::function<QString(const QString &key)>;

    struct Options
    {
        Translate t;          // the page's translator; identity when empty
        bool allowSku = false;
        bool allowBarcode = false;
    };

    // In menu order.
    static const QList<ReportDescriptor> &reports();
    // "reports." followed by the id.
    static QString routeName(const QString &id);
    static const ReportDescriptor *find(const QString &id);
    // The definition with its sort options filled in; an unknown id gives an empty snapshot.
    static ReportDefinition definition(const QString &id, const Options &options);
    // The cards over the report's aggregates: counts, sums to cents, ratios (0 over a zero
    // denominator).
    static QList<ReportSummaryCard> summary(const ReportAggregates &aggregates, const QList<ReportSummaryItem> &items);
    // Known, permitted and, when gated, switched on.
    static bool isVisible(const QString &id, const std::function<bool(const QString &)> &hasPermission,
                          const std::function<bool(const QString &)> &gate);
    // Whether the in-memory runner computes the report (all others are paged in SQL).
    static bool isInMemory(const QString &id);
    // The one statement of a report paged in SQL; none for the others and an unknown id.
    static std::optional<ReportStatement> statement(const QString &id, const ReportFilters &filters);
    // Every row of a report computed in memory, sorted by the filters; empty for the others.
    static ReportRows memoryRows(const QString &id, const ReportFilters &filters);
};
