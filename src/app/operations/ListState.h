#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// The state of one list page: the page of rows shown, paging, the keyword and the common
// filters (active state, a date range).
struct ListState
{
    int tableKey = 0;
    int page = 1;
    int first = 0;
    int perPage = 10;
    qint64 total = 0;
    SqlRows data;
    bool hasSearch = true;
    QString search;
    QVariant isActive;      // null, 1 or 0
    QVariantList dateRange; // one or two dates

    void resetTableData()
    {
        page = 1;
        first = 0;
        perPage = 10;
    }
    void resetFilters()
    {
        search.clear();
        isActive = QVariant();
        dateRange.clear();
    }
    // The active-state filter as 1 or 0, or -1 when it is not set.
    int activeFilter() const
    {
        const QString text = isActive.toString();
        return text == QLatin1String("1") ? 1 : text == QLatin1String("0") ? 0 : -1;
    }
    void replaceRow(const SqlRow &row)
    {
        for (SqlRow &shown : data)
            if (shown.toInt(QStringLiteral("id")) == row.toInt(QStringLiteral("id")))
                shown = row;
    }
    void removeRow(const QVariant &id)
    {
        data.removeIf([&](const SqlRow &row) { return row.toInt(QStringLiteral("id")) == id.toLongLong(); });
        ++tableKey;
    }
    void prependRow(const SqlRow &row)
    {
        data.prepend(row);
        ++tableKey;
    }
};
