#pragma once

#include "app/data/QueryShape.h"
#include "app/data/SqlStatement.h"

// Rendered statement texts, kept per thread and reused for queries of the same shape (same
// table, names, operators, null tests and list sizes, and for writes the same record keys),
// so a hot statement renders once. The most recently used texts sit at the front.
class RenderedTextCache
{
public:
    enum class Kind : quint8 { Get, First, Insert, Update };

    // The kept text for this shape, or null; valid until the next `keep` on this thread.
    static const QString *find(Kind kind, const QueryShape &shape, const SqlRecord *record = nullptr);
    static void keep(Kind kind, const QueryShape &shape, const SqlRecord *record, const QString &sql);
};
