#pragma once

#include "app/reports/ReportDefinition.h"
#include "app/reports/ReportRow.h"

#include <QVariantMap>

#include <optional>

// The shop and the moment a report is exported or printed for.
struct ReportMeta
{
    QString storeName;
    QString logo;
    QString address;
    QString phone;
    QString currency;
    int digits = 2;
    QString printedAt;       // local "YYYY-MM-DD HH:mm"
    std::optional<bool> rtl; // none: the page's direction
    QString lang;            // empty: the page's language
};

// A whole report as the export and the print take it.
struct ReportData
{
    QString title;
    QString subtitle;
    QList<ReportColumn> columns;
    ReportRows rows;
    QList<ReportSummaryCard> summary;
    QVariantMap totals; // field -> sum, for money, qty and number columns
    QString totalsLabel = QStringLiteral("Total");
    QString fileName;
    ReportMeta meta;
};
