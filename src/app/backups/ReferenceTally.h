#pragma once

#include "app/backups/JsonScalar.h"
#include "app/data/SchemaReader.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

class SchemaCatalog;

// The references between a restore's rows, checked while the rows are read, so that the
// server need not look every reference up in its parent's index after the last row: a year
// of a shop holds millions of them. Each table refilled keeps the ids its children refer to;
// a reference is then settled when its row is read, if its parent's rows all came before
// (a snapshot gives the tables in reference order) and every one of them carried its key as
// a whole number other than 0 (which the server would number anew). A key whose rows leave
// any doubt (a parent read later or not refilled, a value that is no whole number, a row
// that leaves the column to its default) stays unsettled, for the server to check.
class ReferenceTally
{
public:
    ReferenceTally(const SchemaCatalog &catalog, const QStringList &refilled);
    ~ReferenceTally();
    ReferenceTally(const ReferenceTally &) = delete;
    ReferenceTally &operator=(const ReferenceTally &) = delete;

    // The rows of `table` follow.
    void begin(const QString &table);
    // The rows from now on have these columns (the schema's names), in their order.
    void shape(const QList<QString> &columns);
    void row(const std::vector<JsonScalar> &values);
    // The last row of the table was read and written.
    void end();

    enum class Verdict { Kept, Broken, Unsettled };
    // What the rows read say of `table`'s reference `key`.
    Verdict verdict(const QString &table, const ForeignKeyColumn &key) const;

private:
    class Keys;
    struct Reference
    {
        ForeignKeyColumn key;
        const Keys *parent = nullptr; // settled against these; none: unsettled
        int position = -1;            // the column's place in the current shape
        bool broken = false;
    };
    struct Collecting
    {
        Keys *keys = nullptr;
        QString column;
        int position = -1;
    };

    static QString name(const QString &table, const QString &column);
    static QString referenceName(const QString &table, const ForeignKeyColumn &key);

    QHash<QString, QList<ForeignKeyColumn>> m_foreignKeys; // of each table refilled
    QHash<QString, QSet<QString>> m_referred; // a table to its columns others refer to, lower case
    std::unordered_map<QString, std::unique_ptr<Keys>> m_keys; // by name(): the values read
    QString m_table;
    std::vector<Collecting> m_collecting; // the current table's referred columns
    std::vector<Reference> m_references;  // the current table's references
    QHash<QString, Reference> m_done;     // by referenceName(), once their table was read
};
