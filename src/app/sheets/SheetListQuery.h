#pragma once

#include <QString>
#include <QVariantMap>

// What a list page shows: its keyword and filters by name ("is_active", "date_range",
// "product_type", "category_id", ...), exported as they stand.
struct SheetListQuery
{
    QString search;
    QVariantMap filters;
};
