#pragma once

#include "app/reports/ReportFilters.h"
#include "app/reports/ReportRow.h"

#include <QDate>

// The seven reports whose grouped rows are few (a row a day, a method, a table, or at most
// 5,000 batches): read whole, merged and sorted here, then paged from memory. Each is named
// by its row of ReportCatalog's registry.
class InMemoryReports
{
public:
    static ReportRows dailySales(const ReportFilters &filters);
    static ReportRows profit(const ReportFilters &filters);
    static ReportRows lowStock(const ReportFilters &filters);
    // `today` is the clock's date unless a caller passes one.
    static ReportRows nearExpiry(const ReportFilters &filters, QDate today = {});
    static ReportRows vat(const ReportFilters &filters);
    static ReportRows paymentMethods(const ReportFilters &filters);
    static ReportRows tables(const ReportFilters &filters);

    // At most this many incoming batches are read by the near-expiry report.
    static constexpr int MaxExpiryBatches = 5000;
};
