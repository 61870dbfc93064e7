#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh configuration and local data folder for one test: the database file
// ("sqlite:quvenda.db") and every stored file land in a temporary folder that is removed
// afterwards. The shared connection is closed on both ends so tests never see each other.
// In the MySQL/MariaDB build the database is instead a fresh one on the test server
// (scripts/mariadb-test-server.sh; QUVENDA_TEST_MYSQL_* name it), dropped afterwards, and
// "db.config.json" in the data folder points at it.
class TestDataDir
{
public:
    TestDataDir();
    ~TestDataDir();
    TestDataDir(const TestDataDir &) = delete;
    TestDataDir &operator=(const TestDataDir &) = delete;

    QString root() const { return m_dir.path(); }
    QString configDir() const;
    QString localDataDir() const;
    // The database file that "sqlite:quvenda.db" resolves to.
    QString databasePath() const;

    // Opens the shared connection and brings the current fixture's database to the build's
    // schema, as MigrationRunner::migrate() does; on a server a copy of a migrated database
    // kept for the run stands in for the migration steps themselves.
    static void migrate();

    // The server database of the MySQL/MariaDB build (empty in the SQLite build).
    const QString &serverDatabase() const { return m_serverDatabase; }
    // The test server's account as a connection URL for `database` (MySQL/MariaDB build).
    static QString serverUrl(const QString &database);
    // A test's own table, written in SQLite's types, in the build engine's: on a server an
    // INTEGER PRIMARY KEY counts up by itself, TEXT may be a key (VARCHAR(191)), REAL is DOUBLE.
    static QString tableSql(const QString &sqliteSql);
    // The statement that turns reference checks on or off for this connection.
    static QString foreignKeysSql(bool on);
    // A fault-injecting trigger written for SQLite, "CREATE TRIGGER n BEFORE|AFTER
    // INSERT|UPDATE [OF c]|DELETE ON t [WHEN cond] BEGIN SELECT RAISE(ABORT, 'text'); END", in
    // the engine's words (on a server: FOR EACH ROW, IF cond THEN SIGNAL ... 'text').
    static QString triggerSql(const QString &sqliteSql);

private:
    void runOnServer(const QString &sql) const;

    QTemporaryDir m_dir;
    QString m_serverDatabase;
};
