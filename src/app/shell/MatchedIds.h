#pragma once

#include "app/data/QueryBuilder.h"

#include <optional>

// The ids a small look-up matches (the products or customers whose texts contain a keyword),
// for a list that then finds its rows by those ids through its indexes rather than joining
// the looked-up table to every row. None when more than `limit` match: so long a list is not
// worth binding, and the caller keeps its join.
class MatchedIds
{
public:
    static std::optional<QVariantList> upTo(QueryBuilder query, int limit, const QString &column = QStringLiteral("id"));
};
