/*
 * Drops the plain indexes and full-text triggers of the tables being refilled and later makes them
 * again from the SQL that SQLite's catalogue holds. derivedOf() sorts the catalogue into what can
 * be dropped and what must stay; the constructor drops the former and remembers its statements,
 * and resume() runs them and rebuilds the full-text indexes. The caller must call resume() itself
 * after the rows are in and before it commits, since no destructor does it.
 */
#include "app/backups/DerivedIndexPause.h"

#include "app/backups/SchemaCatalog.h"
#include "app/data/QueuedConnection.h"

#include <QHash>
#include <QRegularExpression>

#include <utility>

namespace {

QString quoted(const QString &name) { return SchemaCatalog::quoted(name, SqlDialect::Sqlite); }

// Matches whole words, so a search for "items_fts" does not find "items_fts_old", as the
// underscore counts as part of a word. Case is ignored, as SQLite does for names.
bool mentions(const QString &sql, const QString &name)
{
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    return word.match(sql).hasMatch();
}

// The tables' derived objects in the catalogue's order: plain indexes, triggers that feed a
// full-text index of their own table (with the indexes they feed) and any other trigger.
struct Derived
{
    struct Object
    {
        QString type, name, sql;
        QStringList fed; // a feeding trigger's full-text tables
    };
    QList<Object> objects;
    bool otherTriggers = false;
};

// Works in three passes: find the full-text tables that read one of the given tables, find their
// plain indexes, then sort the catalogue's objects with both at hand.
Derived derivedOf(QueuedConnection &connection, const QSet<QString> &tables)
{
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have no SQL and could not be made
    // again, so the query leaves them out.
    const SqlRows objects = connection.select(
        QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
    QHash<QString, QString> fullText; // full-text table to the refilled table it reads
    for (const SqlRow &object : objects) {
        const QString read = DerivedIndexPause::contentTable(object.text(QStringLiteral("sql")));
        if (object.text(QStringLiteral("type")) == QLatin1String("table") && tables.contains(read))
            fullText.insert(object.text(QStringLiteral("name")), read);
    }
    QSet<QString> plainIndexes;
    for (const QString &table : tables)
        for (const SqlRow &index : connection.select(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table))))
            if (index.toInt(QStringLiteral("unique")) == 0 && index.text(QStringLiteral("origin")) == QLatin1String("c"))
                plainIndexes.insert(index.text(QStringLiteral("name")));

    Derived derived;
    for (const SqlRow &object : objects) {
        const QString type = object.text(QStringLiteral("type"));
        const QString name = object.text(QStringLiteral("name"));
        const QString sql = object.text(QStringLiteral("sql"));
        if (!tables.contains(object.text(QStringLiteral("tbl_name"))))
            continue;
        if (type == QLatin1String("index") && plainIndexes.contains(name)) {
            derived.objects.append({type, name, sql, {}});
        } else if (type == QLatin1String("trigger")) {
            // Only a trigger that writes into a full-text index of its own table is left out:
            // any other keeps doing what it does for every row.
            QStringList fed;
            // The trigger must stand on the very table the full-text index reads, and its text
            // must name that index. A trigger that feeds an index over another table therefore
            // counts as other.
            for (auto it = fullText.cbegin(); it != fullText.cend(); ++it)
                if (it.value() == object.text(QStringLiteral("tbl_name")) && mentions(sql, it.key()))
                    fed.append(it.key());
            if (fed.isEmpty())
                derived.otherTriggers = true;
            else
                derived.objects.append({type, name, sql, fed});
        }
    }
    return derived;
}

} // namespace

bool DerivedIndexPause::onlySearchTriggers(QueuedConnection &connection, const QSet<QString> &tables)
{
    return !derivedOf(connection, tables).otherTriggers;
}

// From "content='products'" it takes products. An option such as content_rowid does not match,
// since the name must be followed by the equals sign, and an empty content gives an empty text.
QString DerivedIndexPause::contentTable(const QString &sql)
{
    static const QRegularExpression content(QStringLiteral(R"(\bcontent\s*=\s*['"`]?([A-Za-z_][A-Za-z0-9_]*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive))
        return {};
    return content.match(sql).captured(1);
}

DerivedIndexPause::DerivedIndexPause(QueuedConnection &connection, const QSet<QString> &tables) : m_connection(connection)
{
    // The drops are collected first and run after the loop, once every CREATE statement has been
    // saved.
    QStringList drops;
    QSet<QString> rebuilt;
    for (const Derived::Object &object : derivedOf(connection, tables).objects) {
        if (object.type == QLatin1String("index")) {
            drops.append(QStringLiteral("DROP INDEX %1").arg(quoted(object.name)));
            m_statements.append(object.sql);
            continue;
        }
        drops.append(QStringLiteral("DROP TRIGGER %1").arg(quoted(object.name)));
        m_statements.append(object.sql);
        // Insert, update and delete triggers usually feed the same index; the set makes it rebuilt
        // once, while the list keeps the order.
        for (const QString &index : object.fed)
            if (!rebuilt.contains(index)) {
                rebuilt.insert(index);
                m_rebuilt.append(index);
            }
    }
    for (const QString &drop : drops)
        connection.execute(drop);
}

void DerivedIndexPause::resume()
{
    // Taking the lists out of the members leaves them empty, so a second call does nothing.
    const QStringList statements = std::exchange(m_statements, {});
    for (const QString &sql : statements)
        m_connection.execute(sql);
    const QStringList rebuilt = std::exchange(m_rebuilt, {});
    // This is the full-text module's own command: a column named like the table takes 'rebuild',
    // which throws the index away and reads its content table again. It has to run after the rows
    // are in, or the index would miss them.
    for (const QString &index : rebuilt)
        m_connection.execute(QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(quoted(index)));
}
