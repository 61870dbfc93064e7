#pragma once

#include <QString>
#include <QVariant>

struct TillProduct;

// The till grid's search text and filters. A stock-kept product at 0 or below never shows;
// the search is a contains-match on the precomputed lower-case text.
struct TillGridFilter
{
    QString search;
    QVariant categoryId;
    QVariant brandId;
    QVariant warrantyId;
    QString offer; // "", "with" or "without"

    bool shows(const TillProduct &product) const;
    // Category, brand, warranty and offer filters that are set.
    int activeCount() const;
    bool operator==(const TillGridFilter &other) const = default;
};
