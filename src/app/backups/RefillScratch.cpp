#include "app/backups/RefillScratch.h"

#include "app/backups/DerivedIndexPause.h"
#include "app/backups/SchemaCatalog.h"
#include "app/backups/SnapshotRestorer.h"
#include "app/core/AppError.h"
#include "app/data/ProductDaySummary.h"
#include "host/sql/SqlService.h"

#include <QFileInfo>

namespace {

// The database as the file's connection reads it.
constexpr char Source[] = "restore_source";

QString quoted(const QString &name) { return SchemaCatalog::quoted(name, SqlDialect::Sqlite); }

// The database's file, empty for a database without one.
QString fileOf(QueuedConnection &database)
{
    for (const SqlRow &row : database.select(QStringLiteral("PRAGMA database_list")))
        if (row.text(QStringLiteral("name")) == QLatin1String("main"))
            return row.text(QStringLiteral("file"));
    return {};
}

bool isVirtual(const QString &sql) { return sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive); }

SqlRows objectsOf(QueuedConnection &database)
{
    return database.select(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
}

QSet<QString> plainIndexes(QueuedConnection &database, const QString &table)
{
    QSet<QString> names;
    for (const SqlRow &index : database.select(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table))))
        if (index.toInt(QStringLiteral("unique")) == 0 && index.text(QStringLiteral("origin")) == QLatin1String("c"))
            names.insert(index.text(QStringLiteral("name")));
    return names;
}

qint64 pragmaNumber(QueuedConnection &database, const char *name)
{
    return database.select(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))).value(0).toInt(0);
}

} // namespace

bool RefillScratch::suits(QueuedConnection &database, const QStringList &tables)
{
    if (tables.isEmpty() || fileOf(database).isEmpty())
        return false;
    const QSet<QString> refilled(tables.cbegin(), tables.cend());
    int found = 0;
    for (const SqlRow &object : objectsOf(database)) {
        const QString name = object.text(QStringLiteral("name"));
        const QString sql = object.text(QStringLiteral("sql"));
        if (object.text(QStringLiteral("type")) != QLatin1String("table"))
            continue;
        if (name.startsWith(QLatin1String("sqlite_stat")))
            return false;
        if (isVirtual(sql) && !refilled.contains(DerivedIndexPause::contentTable(sql)))
            return false;
        if (refilled.contains(name)) {
            if (isVirtual(sql))
                return false;
            ++found;
        }
    }
    return found == tables.size() && DerivedIndexPause::onlySearchTriggers(database, refilled);
}

RefillScratch::RefillScratch(QueuedConnection &database, const QStringList &tables)
    : m_database(database), m_refilled(tables.cbegin(), tables.cend()),
      m_dir(QFileInfo(fileOf(database)).absolutePath() + QStringLiteral("/.restore-XXXXXX"))
{
    if (!m_dir.isValid())
        throw AppError(QStringLiteral("No folder for the restore beside the database: %1").arg(m_dir.errorString()),
                       QStringLiteral("RESTORE_FAILED"));
    const QString summary = QString::fromLatin1(productdays::Table);
    const SqlRows objects = objectsOf(database);
    QSet<QString> later;
    for (const SqlRow &object : objects) {
        const QString name = object.text(QStringLiteral("name"));
        if (object.text(QStringLiteral("type")) != QLatin1String("table"))
            continue;
        m_summary = m_summary || name == summary;
        if (m_refilled.contains(name) || name == summary)
            later.unite(plainIndexes(database, name));
    }

    m_file = m_dir.filePath(QStringLiteral("restored.db"));
    SqlService &service = SqlService::instance();
    m_key = service.load(QStringLiteral("sqlite:") + m_file);
    m_connection = std::make_unique<QueuedConnection>(m_key, service.hold(m_key), m_queue);
    // The header as the database's (the pages must be of its size to go across whole); no
    // journal and no waiting for the disk: a failure throws the whole file away.
    run({QStringLiteral("PRAGMA page_size = %1").arg(pragmaNumber(database, "page_size")),
         QStringLiteral("PRAGMA auto_vacuum = %1").arg(pragmaNumber(database, "auto_vacuum")),
         QStringLiteral("PRAGMA encoding = '%1'").arg(database.select(QStringLiteral("PRAGMA encoding")).value(0).text(0)),
         QStringLiteral("PRAGMA journal_mode = OFF"), QStringLiteral("PRAGMA synchronous = OFF"),
         QStringLiteral("PRAGMA foreign_keys = OFF"),
         QStringLiteral("PRAGMA cache_size = %1").arg(-SnapshotRestorer::RestoreCacheKiB)});
    m_connection->execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(Source)), {fileOf(database)});
    m_connection->execute(QStringLiteral("BEGIN"));

    // Every object in the database's order, each by its own statement: the tables and their
    // unique indexes now, a virtual table with the tables it makes for itself; the plain
    // indexes of what the restore fills once the rows are in, triggers and views last.
    for (const SqlRow &object : objects) {
        const QString type = object.text(QStringLiteral("type"));
        const QString name = object.text(QStringLiteral("name"));
        const QString sql = object.text(QStringLiteral("sql"));
        if (sql.isEmpty() || name.startsWith(QLatin1String("sqlite_")))
            continue;
        if (type == QLatin1String("table")) {
            if (isVirtual(sql)) {
                m_searchIndexes.append(name);
            } else if (!m_connection->select(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = ?"), {name})
                            .isEmpty()) {
                continue; // made by its virtual table
            } else if (!m_refilled.contains(name) && name != summary) {
                m_kept.append(name);
            }
            m_connection->execute(sql);
        } else if (type == QLatin1String("index") && later.contains(name)) {
            (object.text(QStringLiteral("tbl_name")) == summary ? m_summaryIndexes : m_laterIndexes).append(sql);
        } else if (type == QLatin1String("index")) {
            m_connection->execute(sql);
        } else {
            m_last.append(sql);
        }
    }
    const SchemaCatalog catalog = SchemaCatalog::of(database, SqlDialect::Sqlite);
    for (const QString &table : catalog.tables())
        if (!catalog.foreignKeys(table).isEmpty())
            m_referring.append(table);
}

RefillScratch::~RefillScratch()
{
    m_connection.reset();
    if (!m_key.isEmpty())
        SqlService::instance().close(m_key);
}

void RefillScratch::run(const QStringList &statements)
{
    for (const QString &statement : statements)
        m_connection->execute(statement);
}

QPair<QString, QString> RefillScratch::finish()
{
    // An index is sorted in memory up to the page cache's size before it goes through
    // temporary files: with a small cache for the sorting the two never add up.
    m_connection->execute(QStringLiteral("PRAGMA cache_size = %1").arg(-SnapshotRestorer::IndexSortCacheKiB));
    run(m_laterIndexes);
    // The tables the restore keeps, as they are (whole pages of rows: the tables are alike).
    const QString source = QLatin1String(Source);
    for (const QString &table : std::as_const(m_kept))
        m_connection->execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(quoted(table), source));
    for (const QString &index : std::as_const(m_searchIndexes))
        m_connection->execute(QStringLiteral("INSERT INTO main.%1 (%1) VALUES ('rebuild')").arg(quoted(index)));
    for (const QString &table : std::as_const(m_referring)) {
        const SqlRows broken = m_connection->select(
            QStringLiteral("SELECT \"table\", parent FROM pragma_foreign_key_check(?, 'main') LIMIT 1"), {table});
        if (!broken.isEmpty())
            return {broken.first().text(QStringLiteral("table")), broken.first().text(QStringLiteral("parent"))};
    }
    // The kept summaries are no part of a snapshot: made again from the restored documents.
    if (m_summary) {
        productdays::rebuild(*m_connection, SqlDialect::Sqlite);
        run(m_summaryIndexes);
    }
    run(m_last);
    // A restored row's id is never handed out again, nor one the database had handed out.
    if (!m_database.select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'")).isEmpty()) {
        m_connection->execute(QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, (SELECT s.seq FROM %1.sqlite_sequence s "
                                             "WHERE s.name = main.sqlite_sequence.name)) WHERE name IN (SELECT name FROM "
                                             "%1.sqlite_sequence)")
                                  .arg(source));
        m_connection->execute(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM "
                                             "%1.sqlite_sequence s WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence m "
                                             "WHERE m.name = s.name)")
                                  .arg(source));
    }
    run({QStringLiteral("PRAGMA main.user_version = %1").arg(pragmaNumber(m_database, "user_version")),
         QStringLiteral("PRAGMA main.application_id = %1").arg(pragmaNumber(m_database, "application_id")),
         QStringLiteral("COMMIT"), QStringLiteral("DETACH DATABASE %1").arg(source)});
    return {};
}

void RefillScratch::replace()
{
    m_connection.reset();
    SqlService::instance().close(m_key);
    m_key.clear();
    m_database.replaceWithFile(m_file);
}
