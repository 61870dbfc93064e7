/*
 * Gives a test its own folders and database and brings that database to the current schema. The
 * constructor redirects the application paths and, in the server build, creates a database and
 * writes a configuration naming it; migrate() reads that name back, so it must run while a fixture
 * is alive. On a server, migrate() copies a template database shared by the test programs and
 * builds it first when it is not ready. tableSql and triggerSql rewrite SQLite statements for the
 * server and return them unchanged in the SQLite build.
 */
#include "support/TestDataDir.h"

#include "app/data/DbConfig.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "host/config/AppPaths.h"
#include "host/sql/SqlConnection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <optional>

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
QString setting(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QJsonObject serverConfig(const QString &database)
{
    return QJsonObject{
        {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), setting("QUVENDA_TEST_MYSQL_PORT", "33306").toInt()},
        {QStringLiteral("database"), database},
        {QStringLiteral("username"), setting("QUVENDA_TEST_MYSQL_USER", "quvenda_test")},
        {QStringLiteral("password"), setting("QUVENDA_TEST_MYSQL_PASSWORD", "quvenda-test-pw")},
    };
}

QString baseDatabase()
{
    return setting("QUVENDA_TEST_MYSQL_DATABASE", "quvenda_test");
}

// The migrated schema that server fixtures start from: each table's definition and the
// tables that hold rows (the seed rows and the migrations' own record).
struct SchemaCopy
{
    QStringList createStatements;
    QStringList filledTables;
};

QString quoted(const QString &name)
{
    return QLatin1Char('`') + name + QLatin1Char('`');
}

// Names the migration set, so a server kept between runs never serves an older schema.
QString migrationSetKey()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Migration &migration : MigrationRunner::migrations()) {
        hash.addData(migration.name.toUtf8());
        // The zero byte keeps a name and its script apart: "ab" with "c" and "a" with "bc" hash
        // differently. The length is given because a plain "\0" literal would be taken as empty.
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(migration.script.toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex().left(12));
}

SchemaCopy readSchema(SqlConnection &connection, const QString &database)
{
    SchemaCopy copy;
    const SqlRows tables = connection.select(
        QStringLiteral("SELECT table_name AS name FROM information_schema.tables WHERE table_schema = ? "
                       "AND table_type = 'BASE TABLE' ORDER BY table_name"),
        {database});
    for (const SqlRow &table : tables) {
        const QString name = table.text(QStringLiteral("name"));
        const QString qualified = quoted(database) + QLatin1Char('.') + quoted(name);
        // SHOW CREATE TABLE returns the table's name in column 0 and its statement in column 1.
        copy.createStatements << connection.select(QStringLiteral("SHOW CREATE TABLE ") + qualified).first().text(1);
        if (!connection.select(QStringLiteral("SELECT 1 FROM ") + qualified + QStringLiteral(" LIMIT 1")).isEmpty())
            copy.filledTables << name;
    }
    return copy;
}

// Tables first (in any order, with reference checks off), then the rows.
void copySchema(SqlConnection &into, const QString &from, const QString &to, const SchemaCopy &schema)
{
    // The CREATE statements name no database, so `into` must be connected to `to`, or the tables
    // land elsewhere; the INSERTs name both. The switch holds for this connection alone and covers
    // the rows too, which are copied in table name order, not parents first.
    into.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const QString &create : schema.createStatements)
        into.execute(create);
    for (const QString &table : schema.filledTables)
        into.execute(QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %3.%2").arg(quoted(to), quoted(table), quoted(from)));
    into.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
}

} // namespace

QString TestDataDir::serverUrl(const QString &database)
{
    return DbConfig::buildUrl(serverConfig(database));
}

QString TestDataDir::tableSql(const QString &sqliteSql)
{
    if (!isMysql())
        return sqliteSql;
    QString sql = sqliteSql;
    // Whole words in capitals only: "id INTEGER PRIMARY KEY, name TEXT" becomes "id INT
    // AUTO_INCREMENT PRIMARY KEY, name VARCHAR(191)", while CONTEXT stays as it is.
    sql.replace(QRegularExpression(QStringLiteral("\\bINTEGER PRIMARY KEY\\b")), QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY"));
    sql.replace(QRegularExpression(QStringLiteral("\\bTEXT\\b")), QStringLiteral("VARCHAR(191)"));
    sql.replace(QRegularExpression(QStringLiteral("\\bREAL\\b")), QStringLiteral("DOUBLE"));
    return sql;
}

QString TestDataDir::foreignKeysSql(bool on)
{
    if (isMysql())
        return on ? QStringLiteral("SET FOREIGN_KEY_CHECKS = 1") : QStringLiteral("SET FOREIGN_KEY_CHECKS = 0");
    return on ? QStringLiteral("PRAGMA foreign_keys = ON") : QStringLiteral("PRAGMA foreign_keys = OFF");
}

QString TestDataDir::triggerSql(const QString &sqliteSql)
{
    if (!isMysql())
        return sqliteSql;
    // Captures: 1 trigger name, 2 timing, 3 event, 4 the column after OF, 5 table, 6 the WHEN
    // condition, 7 the message. The dot matches line breaks too, so a condition may span lines.
    // Any other shape ends the test program below.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*CREATE TRIGGER (\\w+) (BEFORE|AFTER) (INSERT|UPDATE|DELETE)(?: OF (\\w+))? ON (\\w+)\\s*"
                       "(?:WHEN (.*?))?\\s*BEGIN\\s+SELECT RAISE\\(ABORT,\\s*'([^']*)'\\);\\s*END\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = shape.match(sqliteSql);
    if (!match.hasMatch())
        qFatal("triggerSql: not a fault trigger: %s", qPrintable(sqliteSql));
    QStringList conditions;
    if (!match.captured(6).isEmpty()) {
        QString condition = match.captured(6);
        condition.replace(QLatin1Char('"'), QLatin1Char('`'));
        condition.replace(QRegularExpression(QStringLiteral("\\b(NEW|OLD)\\.(key|value)\\b")), QStringLiteral("\\1.`\\2`"));
        conditions << QLatin1Char('(') + condition + QLatin1Char(')');
    }
    // The server's triggers take no column list, so "UPDATE OF c" becomes a comparison of the old
    // and new value. <=> treats two NULLs as equal, where plain = would give NULL and the
    // condition would never settle.
    if (!match.captured(4).isEmpty())
        conditions << QStringLiteral("NOT (NEW.`%1` <=> OLD.`%1`)").arg(match.captured(4));
    const QString signal = QStringLiteral("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%1'").arg(match.captured(7));
    // Both parts must hold: "UPDATE OF price ... WHEN NEW.price > 5" gives IF (NEW.price > 5) AND
    // NOT (NEW.`price` <=> OLD.`price`) THEN SIGNAL. With neither part the bare SIGNAL is the body
    // and each row of the event fails.
    QString body = conditions.isEmpty() ? signal
                                        : QStringLiteral("BEGIN IF %1 THEN %2; END IF; END").arg(conditions.join(QLatin1String(" AND ")), signal);
    return QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 FOR EACH ROW %5")
        .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(5), body);
}

// Connects to the base database, because the fixture's own one does not exist before CREATE. An
// error ends the whole test program, as no later step could work without the server.
void TestDataDir::runOnServer(const QString &sql) const
{
    try {
        SqlConnection::open(serverUrl(baseDatabase()))->execute(sql);
    } catch (const std::exception &error) {
        qFatal("The MariaDB test server does not answer (scripts/mariadb-test-server.sh starts it): %s", error.what());
    }
}

TestDataDir::TestDataDir()
{
    // The old connection goes first, and the roots are redirected before the configuration is
    // written, so that it lands in this fixture's folder and not in the user's.
    QueryBuilder::close();
    QDir().mkpath(configDir());
    QDir().mkpath(localDataDir());
    AppPaths::overrideRoots(configDir(), localDataDir());
    if (isMysql()) {
        // The process id separates test programs running side by side, the counter the fixtures
        // within one, as in quvenda_test_4711_2. The DROP clears what an ended process with the
        // same id may have left.
        static std::atomic<int> made{0};
        m_serverDatabase = QStringLiteral("%1_%2_%3").arg(baseDatabase()).arg(QCoreApplication::applicationPid()).arg(++made);
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_serverDatabase));
        runOnServer(QStringLiteral("CREATE DATABASE `%1`").arg(m_serverDatabase));
        DbConfig::writeText(DbConfig::toText(serverConfig(m_serverDatabase)));
    }
}

TestDataDir::~TestDataDir()
{
    // The connection is closed before its database is dropped or its file removed; m_dir deletes
    // the folder only after this body has run.
    QueryBuilder::close();
    if (!m_serverDatabase.isEmpty())
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_serverDatabase));
    AppPaths::overrideRoots({}, {});
}

QString TestDataDir::configDir() const
{
    return m_dir.filePath(QStringLiteral("config"));
}

QString TestDataDir::localDataDir() const
{
    return m_dir.filePath(QStringLiteral("data"));
}

QString TestDataDir::databasePath() const
{
    return QDir(configDir()).filePath(QStringLiteral("quvenda.db"));
}

void TestDataDir::migrate()
{
    if (!isMysql()) {
        MigrationRunner::migrate();
        return;
    }
    // Fifty test programs migrating fresh databases side by side keep one server busy with
    // schema changes for many minutes. The first fixture of a run migrates its database and
    // keeps a copy on the server; every later one copies that instead, then runs the
    // migrations, which find every step recorded.
    static std::mutex processWide;
    // Read from the template once per process and reused by later fixtures. The mutex guards it
    // between threads; the server lock below does the same between processes.
    static std::optional<SchemaCopy> schema;
    const std::lock_guard guard(processWide);
    const QString templateDatabase = baseDatabase() + QStringLiteral("_template_") + migrationSetKey();
    const QString own = DbConfig::read().value(QStringLiteral("database")).toString();
    try {
        // GET_LOCK belongs to the connection that asked for it, so `server` has to stay open until
        // RELEASE_LOCK; the server frees the lock by itself if the connection ends early.
        const auto server = SqlConnection::open(serverUrl(baseDatabase()));
        // One template maker at a time among the test programs.
        server->select(QStringLiteral("SELECT GET_LOCK(?, 600)"), {templateDatabase});
        // The marker table is created last, so a template whose maker died halfway lacks it and is
        // dropped and built again.
        const bool ready = !server->select(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = ? "
                                                          "AND table_name = 'template_ready'"),
                                           {templateDatabase})
                                .isEmpty();
        if (ready) {
            if (!schema)
                schema = readSchema(*server, templateDatabase);
            const auto fresh = SqlConnection::open(serverUrl(own));
            copySchema(*fresh, templateDatabase, own, *schema);
        } else {
            // No template yet: this fixture runs the real migrations on its own database, which
            // then serves as the source of the copy.
            MigrationRunner::migrate();
            server->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(templateDatabase));
            server->execute(QStringLiteral("CREATE DATABASE ") + quoted(templateDatabase));
            const SchemaCopy migrated = readSchema(*server, own);
            const auto copy = SqlConnection::open(serverUrl(templateDatabase));
            copySchema(*copy, own, templateDatabase, migrated);
            copy->execute(QStringLiteral("CREATE TABLE template_ready (id INT PRIMARY KEY)"));
        }
        server->select(QStringLiteral("SELECT RELEASE_LOCK(?)"), {templateDatabase});
    } catch (const std::exception &error) {
        qFatal("Copying the migrated schema on the MariaDB test server failed: %s", error.what());
    }
    MigrationRunner::migrate();
}
