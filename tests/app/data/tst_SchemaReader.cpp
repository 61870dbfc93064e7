// The schema as the engine's catalogue states it, on the migrated database of the build's
// dialect (SQLite file, or the test server in the MySQL/MariaDB build).
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SchemaReader.h"
#include "support/TestDataDir.h"

#include <QtTest>

namespace {

// Flattens each key to one line, for example "sale_items.sale_id -> sales CASCADE", so a test can
// look for a whole relation with contains(). The parent column is not part of the line and has to
// be checked on its own.
QStringList described(const QList<ForeignKeyColumn> &keys)
{
    QStringList lines;
    for (const ForeignKeyColumn &key : keys)
        lines.append(key.table + "." + key.column + " -> " + key.parent + " " + key.onDelete);
    return lines;
}

} // namespace

class TestSchemaReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_dir;

private slots:
    void initTestCase()
    {
        // The directory object is made before the migration runs and is kept in a member, so it
        // outlives every test of the class.
        m_dir = std::make_unique<TestDataDir>();
        MigrationRunner::migrate();
    }

    void cleanupTestCase() { m_dir.reset(); }

    void tablesLeaveOutTheBookkeeping()
    {
        const QStringList tables = SchemaReader::shared().tables();
        for (const char *table : {"branches", "sales", "sale_items", "settings", "contacts"})
            QVERIFY2(tables.contains(QLatin1String(table)), table);
        // hasTable() answers true for this same table, so its absence here is a choice of tables()
        // and not a missing migration.
        QVERIFY(!tables.contains("migrations"));
        // SQLite reserves this prefix for its internal tables. On MySQL or MariaDB the loop simply
        // finds nothing.
        for (const QString &table : tables)
            QVERIFY2(!table.startsWith("sqlite_"), qPrintable(table));
        // QStringList sorts by character code with case counting, so "sale_items" comes before
        // "sales". The reader must return exactly that order.
        QStringList sorted = tables;
        sorted.sort();
        QCOMPARE(tables, sorted);
    }

    void hasTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a table") << "sales" << true;
        QTest::newRow("missing") << "no_such_table" << false;
        // The name is bound, never spliced: a quote cannot end the text.
        QTest::newRow("quote in the name") << "sales' OR '1'='1" << false;
        QTest::newRow("bookkeeping counts as a table") << "migrations" << true;
    }

    void hasTable()
    {
        QFETCH(QString, table);
        QFETCH(bool, exists);
        QCOMPARE(SchemaReader::shared().hasTable(table), exists);
    }

    void columnsInDeclaredOrder()
    {
        const QStringList columns = SchemaReader::shared().columns("branches");
        // value(0) gives an empty string on an empty list, so a missing table fails the comparison
        // instead of reading out of range.
        QCOMPARE(columns.value(0), QStringLiteral("id"));
        // Greater than zero rules out both a missing column (-1) and one placed before id (0).
        QVERIFY(columns.indexOf("name") > 0);
        QVERIFY(SchemaReader::shared().columns("no_such_table").isEmpty());
    }

    void foreignKeysOfATable()
    {
        const QStringList keys = described(SchemaReader::shared().foreignKeys("sale_items"));
        QVERIFY2(keys.contains("sale_items.sale_id -> sales CASCADE"), qPrintable(keys.join(", ")));
        for (const ForeignKeyColumn &key : SchemaReader::shared().foreignKeys("sale_items"))
            QCOMPARE(key.table, QStringLiteral("sale_items"));
    }

    void referencesToAParent()
    {
        const QList<ForeignKeyColumn> keys = SchemaReader::shared().referencesTo("branches");
        const QStringList lines = described(keys);
        QVERIFY2(lines.contains("branch_user.branch_id -> branches CASCADE"), qPrintable(lines.join(", ")));
        // Both words refuse to delete a branch that still has sales, and engines differ in which
        // one they report, so either is accepted.
        QVERIFY2(lines.contains("sales.branch_id -> branches RESTRICT") ||
                     lines.contains("sales.branch_id -> branches NO ACTION"),
                 qPrintable(lines.join(", ")));
        for (const ForeignKeyColumn &key : keys) {
            QCOMPARE(key.parent, QStringLiteral("branches"));
            // A key declared without naming the parent column can come back with an empty name. It
            // then refers to the primary key, so it is read as id.
            QCOMPARE(key.parentColumn.isEmpty() ? QStringLiteral("id") : key.parentColumn, QStringLiteral("id"));
        }
        QStringList tables;
        for (const ForeignKeyColumn &key : keys)
            tables.append(key.table);
        // A table with several keys to branches appears once per key. Equal neighbours still count
        // as sorted.
        QStringList sorted = tables;
        sorted.sort();
        QCOMPARE(tables, sorted);
    }

    // A read that fails reaches the caller instead of looking like an empty schema.
    void failuresSurface()
    {
        auto connection = QueryBuilder::open();
        const SchemaReader schema = SchemaReader::of(*connection);
        // The read has to work before the close, which ties the exceptions below to the closed
        // connection and not to a reader that never worked.
        QVERIFY(!schema.tables().isEmpty());
        connection->close();
        QVERIFY_THROWS_EXCEPTION(std::exception, schema.tables());
        QVERIFY_THROWS_EXCEPTION(std::exception, schema.referencesTo("branches"));
        // Returning false here would be the same answer as for a table that does not exist, so the
        // failure must be thrown.
        QVERIFY_THROWS_EXCEPTION(std::exception, schema.hasTable("sales"));
        QueryBuilder::close();
    }
};

// Runs with a core application only, so no display is needed. The moc include must follow because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSchemaReader)
#include "tst_SchemaReader.moc"
