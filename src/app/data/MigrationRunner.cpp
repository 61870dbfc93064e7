#include "app/data/MigrationRunner.h"

#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "app/data/QueuedConnection.h"
#include "app/data/SchemaReader.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>

// Resources of a static library are only linked in when something refers to them.
static void loadMigrationResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(migrations); });
}

namespace {

const QString kUuidPlaceholder = QStringLiteral("{{uuid}}");
const QString kForeignKeysOff = QStringLiteral("-- foreign_keys: off");

QString resourceFolder(SqlDialect dialect)
{
    return dialect == SqlDialect::Mysql ? QStringLiteral(":/migrations/mariadb") : QStringLiteral(":/migrations/sqlite");
}

QString createMigrationsTable(SqlDialect dialect)
{
    return dialect == SqlDialect::Mysql
               ? QStringLiteral("CREATE TABLE IF NOT EXISTS migrations (id INT AUTO_INCREMENT PRIMARY KEY, "
                                "name VARCHAR(255))")
               : QStringLiteral("CREATE TABLE IF NOT EXISTS migrations (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "name TEXT)");
}

AppError migrationError(const QString &name, const QString &reason)
{
    return errorWithValues(tr_key("Migration {name} failed: {reason}"),
                           {{QStringLiteral("name"), name}, {QStringLiteral("reason"), reason}},
                           QStringLiteral("MIGRATION_FAILED"), QJsonObject{{QStringLiteral("migration"), name}});
}

// The tables a script rebuilds: the new names of "ALTER TABLE ... RENAME TO ...".
QStringList rebuiltTables(const QString &script)
{
    static const QRegularExpression rename(
        QStringLiteral(R"(ALTER\s+TABLE\s+["`]?\w+["`]?\s+RENAME\s+TO\s+["`]?(\w+)["`]?)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (auto match = rename.globalMatch(script); match.hasNext();) {
        const QString table = match.next().captured(1);
        if (!tables.contains(table, Qt::CaseInsensitive))
            tables.append(table);
    }
    return tables;
}

// With foreign keys off nothing stops a rebuild from leaving a reference dangling, so the
// migration may only commit when none of the references it could break dangles: those of
// the rebuilt tables and those pointing at them. An old dangling row elsewhere is not this
// migration's doing and must not stop every start. A script that rebuilds nothing by name
// is checked whole.
void requireForeignKeysIntact(QueuedConnection &connection, const QStringList &rebuilt)
{
    SqlRows broken;
    if (rebuilt.isEmpty()) {
        broken = connection.select(QStringLiteral("PRAGMA foreign_key_check"));
    } else {
        for (const QString &table : rebuilt) {
            broken += connection.select(QStringLiteral("SELECT * FROM pragma_foreign_key_check(?)"), {table});
            QStringList children;
            for (const ForeignKeyColumn &key : SchemaReader::of(connection, SqlDialect::Sqlite).referencesTo(table))
                if (key.table.compare(table, Qt::CaseInsensitive) != 0 && !children.contains(key.table, Qt::CaseInsensitive))
                    children.append(key.table);
            for (const QString &child : children)
                broken += connection.select(
                    QStringLiteral("SELECT * FROM pragma_foreign_key_check(?) WHERE parent = ? COLLATE NOCASE"),
                    {child, table});
        }
    }
    if (broken.isEmpty())
        return;
    const SqlRow &first = broken.first();
    throw errorWithValues(tr_key("{count} row(s) refer to missing rows, the first in table {table} (row {row}) to table {parent}"),
                          {{QStringLiteral("count"), QString::number(broken.size())},
                           {QStringLiteral("table"), first.text(QStringLiteral("table"))},
                           {QStringLiteral("row"), first.text(QStringLiteral("rowid"))},
                           {QStringLiteral("parent"), first.text(QStringLiteral("parent"))}},
                          QStringLiteral("FOREIGN_KEY_CHECK"));
}

void setForeignKeys(QueuedConnection &connection, bool on)
{
    connection.execute(on ? QStringLiteral("PRAGMA foreign_keys = ON") : QStringLiteral("PRAGMA foreign_keys = OFF"));
    // The pragma is silently ignored inside an open transaction; never carry on unknowingly.
    const SqlRows rows = connection.select(QStringLiteral("PRAGMA foreign_keys"));
    if (rows.isEmpty() || rows.first().toBool(QStringLiteral("foreign_keys")) != on)
        throw AppError(QStringLiteral("could not switch foreign keys %1").arg(on ? QLatin1String("on") : QLatin1String("off")));
}

// One migration as one turn of the access queue: the statements of no other thread can
// land between the pragmas, BEGIN and COMMIT.
void applyMigration(QueuedConnection &connection, const Migration &migration, SqlDialect dialect)
{
    AccessQueue &queue = connection.queue();
    AccessQueue::Turn turn(queue);
    if (queue.transactionDepth() > 0)
        throw AppError(QStringLiteral("migrations cannot run inside a transaction"));

    // Foreign keys can only change outside a transaction, so the switch wraps BEGIN/COMMIT.
    const bool switchKeys = migration.foreignKeysOff && dialect == SqlDialect::Sqlite;
    if (switchKeys)
        setForeignKeys(connection, false);

    std::exception_ptr failure;
    queue.enterTransaction();
    try {
        connection.execute(dialect == SqlDialect::Mysql ? QStringLiteral("START TRANSACTION")
                                                        : QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if (!migration.script.trimmed().isEmpty())
                connection.runScript(migration.script);
            connection.execute(QStringLiteral("INSERT INTO migrations (name) VALUES (?)"), {migration.name});
            if (switchKeys)
                requireForeignKeysIntact(connection, rebuiltTables(migration.script));
            connection.execute(QStringLiteral("COMMIT"));
        } catch (...) {
            failure = std::current_exception();
            try {
                connection.execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // The caller needs the cause, not the rollback's own complaint.
            }
        }
    } catch (...) {
        failure = std::current_exception(); // BEGIN itself failed
    }
    queue.leaveTransaction();

    if (switchKeys) {
        try {
            setForeignKeys(connection, true);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// A fresh database runs every step, and a sync of the log at each step's COMMIT was most of
// the first start. In WAL mode a commit under synchronous NORMAL is still atomic and survives
// the program being killed at any point; only a power cut could take back the latest steps,
// never half of one. So the steps run under NORMAL and the log is synced once, by a checkpoint
// after the last step (or the failed one), before the boot goes on with the database.
class BatchedSync
{
public:
    BatchedSync(QueuedConnection &connection, SqlDialect dialect) : m_connection(connection)
    {
        if (dialect != SqlDialect::Sqlite)
            return;
        try {
            const SqlRows mode = connection.select(QStringLiteral("PRAGMA journal_mode"));
            if (mode.isEmpty() || mode.first().text(QStringLiteral("journal_mode")).toLower() != QLatin1String("wal"))
                return; // a rollback journal needs its syncs
            const SqlRows level = connection.select(QStringLiteral("PRAGMA synchronous"));
            if (level.isEmpty())
                return;
            m_level = level.first().toInt(QStringLiteral("synchronous"));
            if (m_level <= kNormal)
                return;
            connection.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
            m_relaxed = true;
        } catch (const std::exception &) {
            // Keep the connection's own setting: slower, never less safe.
        }
    }

    ~BatchedSync()
    {
        if (!m_relaxed)
            return;
        try {
            m_connection.execute(QStringLiteral("PRAGMA synchronous = %1").arg(m_level));
            m_connection.select(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        } catch (const std::exception &error) {
            qWarning().noquote() << "[db] could not sync the migrated database:" << errorText(error);
        }
    }

    BatchedSync(const BatchedSync &) = delete;
    BatchedSync &operator=(const BatchedSync &) = delete;

private:
    static constexpr int kNormal = 1;
    QueuedConnection &m_connection;
    int m_level = 0;
    bool m_relaxed = false;
};

} // namespace

QString MigrationRunner::uuidColumn(SqlDialect dialect)
{
    if (dialect == SqlDialect::Mysql)
        return QStringLiteral("uuid CHAR(36) NOT NULL UNIQUE DEFAULT (UUID())");
    return QStringLiteral(
        "uuid TEXT NOT NULL UNIQUE DEFAULT (lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || "
        "substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', abs(random()) % 4 + 1, 1) || "
        "substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6))))");
}

Migration MigrationRunner::fromScript(const QString &name, const QString &script, SqlDialect dialect)
{
    Migration migration{name, script, false};
    migration.script.replace(kUuidPlaceholder, uuidColumn(dialect));
    for (const QString &raw : script.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(QLatin1String("--")))
            break; // directives live in the leading comment block only
        if (line.compare(kForeignKeysOff, Qt::CaseInsensitive) == 0)
            migration.foreignKeysOff = true;
    }
    return migration;
}

QList<Migration> MigrationRunner::migrations(SqlDialect dialect)
{
    loadMigrationResources();
    const QDir folder(resourceFolder(dialect));
    const QStringList files = folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw errorWithValues(tr_key("No migrations are built in for the {database} database"),
                              {{QStringLiteral("database"), dialectName(dialect)}}, QStringLiteral("MIGRATION_FAILED"));
    QList<Migration> list;
    list.reserve(files.size());
    for (const QString &file : files) {
        const QString name = file.chopped(4); // ".sql"
        QFile source(folder.filePath(file));
        if (!source.open(QIODevice::ReadOnly))
            throw migrationError(name, source.errorString());
        list.append(fromScript(name, QString::fromUtf8(source.readAll()), dialect));
    }
    return list;
}

QStringList MigrationRunner::runMigrations(QueuedConnection &connection, SqlDialect dialect)
{
    return runMigrations(connection, migrations(dialect), dialect);
}

QStringList MigrationRunner::runMigrations(QueuedConnection &connection, QList<Migration> migrations,
                                           SqlDialect dialect)
{
    connection.execute(createMigrationsTable(dialect));
    QSet<QString> applied;
    for (const SqlRow &row : connection.select(QStringLiteral("SELECT name FROM migrations")))
        applied.insert(row.text(QStringLiteral("name")));

    // Every name starts with its three-digit number, so this is the numeric order.
    std::stable_sort(migrations.begin(), migrations.end(), [](const Migration &a, const Migration &b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });

    QStringList ran;
    std::optional<BatchedSync> batched;
    for (const Migration &migration : migrations) {
        if (applied.contains(migration.name))
            continue;
        if (!batched)
            batched.emplace(connection, dialect);
        try {
            applyMigration(connection, migration, dialect);
        } catch (const std::exception &error) {
            throw migrationError(migration.name, errorText(error));
        }
        ran.append(migration.name);
    }
    return ran;
}

QStringList MigrationRunner::migrate()
{
    const auto connection = QueryBuilder::open();
    return runMigrations(*connection);
}
