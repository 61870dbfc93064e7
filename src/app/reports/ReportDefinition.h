#pragma once

#include "app/reports/ReportFilters.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// One entry of the report catalogue: what the menu, the routes and the permission check
// know of a report.
struct ReportDescriptor
{
    QString id;
    QString title;   // message key
    QString icon;    // "pi pi-..." as the menu draws it
    QString ability; // the permission needed to see it
    QString gate;    // settings key that must be on; empty: none
};

// How a report column's values read: text, money, a quantity, a whole number, a percentage,
// a date, or a badge drawn as a tag.
enum class ReportColumnType
{
    Text,
    Money,
    Qty,
    Number,
    Percent,
    Date,
    Badge,
};

// The name a sheet's column type goes by.
constexpr QLatin1String columnTypeName(ReportColumnType type)
{
    switch (type) {
    case ReportColumnType::Text:
        return QLatin1String("text");
    case ReportColumnType::Money:
        return QLatin1String("money");
    case ReportColumnType::Qty:
        return QLatin1String("qty");
    case ReportColumnType::Number:
        return QLatin1String("number");
    case ReportColumnType::Percent:
        return QLatin1String("percent");
    case ReportColumnType::Date:
        return QLatin1String("date");
    case ReportColumnType::Badge:
        return QLatin1String("badge");
    }
    return {};
}

// A column of a report table.
struct ReportColumn
{
    QString field;
    QString header; // translated
    ReportColumnType type = ReportColumnType::Text;
    bool sortable = false;
    QString sortDir; // empty: "asc" for text, else "desc"

    QString defaultDir() const
    {
        if (!sortDir.isEmpty())
            return sortDir;
        return type == ReportColumnType::Text ? QStringLiteral("asc") : QStringLiteral("desc");
    }
    bool isTotalled() const
    {
        return type == ReportColumnType::Money || type == ReportColumnType::Qty || type == ReportColumnType::Number;
    }
};

// A summary card: "count" of rows, "sum" of a field, or "ratio" of two sums.
struct ReportSummaryItem
{
    QString label; // translated
    QString agg = QStringLiteral("sum");
    QString field;
    QString num;
    QString den;
    double scale = 1;
    int round = 2;
    ReportColumnType type = ReportColumnType::Money;
};

struct ReportSelectOption
{
    QString label; // translated
    QVariant value;
};

struct ReportSelectFilter
{
    QString key;         // names the field on the page
    QString placeholder; // translated
    QVariant defaultValue;
    QList<ReportSelectOption> options;
    QString icon;
    ReportChoice choice = ReportChoice::GraceDays; // the filter its value sets
};

struct ReportSearchFilter
{
    QString field;
    QString placeholder; // translated
};

struct ReportSortOption
{
    QString label;
    QString value;
    QString dir;
};

// What the report page builds itself from.
struct ReportDefinition
{
    QString periodType = QStringLiteral("snapshot"); // or "range"
    int summaryColumns = 0;                          // cards a row on wide screens; 0: the page's own
    bool dateRange = false;
    std::optional<ReportSearchFilter> search;
    std::optional<ReportSelectFilter> select;
    QString sortDefault;
    QList<ReportSortOption> sortOptions;
    QList<ReportColumn> columns;
    QList<ReportSummaryItem> summary;

    bool isRange() const { return periodType == QLatin1String("range"); }
    // The default direction of a sortable field, "desc" when it is none.
    QString defaultDirFor(const QString &field) const
    {
        for (const ReportSortOption &option : sortOptions)
            if (option.value == field)
                return option.dir;
        return QStringLiteral("desc");
    }
};

// Row count and per-field sums of a whole report.
struct ReportAggregates
{
    qint64 count = 0;
    QHash<QString, double> sums;
};

struct ReportSummaryCard
{
    QString label;
    double value = 0;
    ReportColumnType type = ReportColumnType::Money;
};
