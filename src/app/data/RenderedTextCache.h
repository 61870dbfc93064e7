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

    struct Rendered;

    // The kept text for this shape (and for writes the record's keys), or null; valid until
    // the next `keep` on this thread.
    static const QString *find(Kind kind, const QueryShape &shape, SqlFields record = {});
    static void keep(Kind kind, const QueryShape &shape, SqlFields record, const QString &sql);

    // The kept text for this shape, held while its statement runs: queries run meanwhile on
    // this thread (a timer's, while the statement waits for a lock) keep texts of their own
    // without pushing it out. Empty when no text is kept.
    class Pinned
    {
    public:
        Pinned(Kind kind, const QueryShape &shape, SqlFields record = {});
        ~Pinned();
        Pinned(const Pinned &) = delete;
        Pinned &operator=(const Pinned &) = delete;

        explicit operator bool() const { return m_entry != nullptr; }
        const QString &sql() const;

    private:
        Rendered *m_entry;
    };

private:
    static Rendered *findEntry(Kind kind, const QueryShape &shape, SqlFields record);
};
