#pragma once

#include "app/data/QueryBuilder.h"

#include <QString>

// Contains-searches over product names, SKUs and barcodes, narrowed by the trigram index of
// the SQLite build (fts_products, kept in step with products by triggers).
//
// The index folds letter case more widely than LIKE does (LIKE folds ASCII letters only), so
// it gives a superset of a search's matches: the caller keeps its own LIKE conditions and the
// index only spares it reading the products that cannot match. A search keeps exactly the
// matches of the plain scan.
class ProductTextSearch
{
public:
    // Above this many candidates reading them one by one and sorting them costs more than
    // the scan, so the scan is kept.
    static constexpr qint64 MaxCandidates = 20'000;

    // Joins `query` (products under `alias`) to the index's candidates for `term`, and says
    // whether it did: on SQLite, for a term of three characters or more (the index holds
    // three-character pieces; shorter terms keep the scan), when at most MaxCandidates
    // products hold it. The server build keeps the scan.
    static bool narrow(QueryBuilder &query, const QString &term, const QString &alias = QStringLiteral("p"));

    // Whether the index can answer `term` at all (three code points or more).
    static bool indexable(const QString &term);
    // The index's query for `term`: one quoted phrase, its quotes doubled.
    static QString phrase(const QString &term);
};
