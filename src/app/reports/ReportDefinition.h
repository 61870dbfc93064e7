#pragma once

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

// A column of a report table. Types: text, money, qty, number, percent, date, badge.
struct ReportColumn
{
    QString field;
    QString header; // translated
    QString type = QStringLiteral("text");
    bool sortable = false;
    QString sortDir; // empty: "asc" for text, else "desc"

    QString defaultDir() const
    {
        if (!sortDir.isEmpty())
            return sortDir;
        return type == QLatin1String("text") ? QStringLiteral("asc") : QStringLiteral("desc");
    }
    bool isTotalled() const
    {
        return type == QLatin1String("money") || type == QLatin1String("qty") || type == QLatin1String("number");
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
    QString type = QStringLiteral("money");
};

struct ReportSelectOption
{
    QString label; // translated
    QVariant value;
};

struct ReportSelectFilter
{
    QString key;
    QString placeholder; // translated
    QVariant defaultValue;
    QList<ReportSelectOption> options;
    QString icon;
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
    QString type;
};
