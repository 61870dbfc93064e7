#include "host/sql/SqlError.h"
#include "host/sql/SqliteConnection.h"

#include <QtTest>

// Reading only the first row: the statement stops there, and stopping leaves nothing behind.
class TestSqliteConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SqliteConnection> m_db;

private slots:
    void init()
    {
        static int run = 0;
        m_path = m_dir.filePath(QStringLiteral("first%1.db").arg(++run));
        m_db = SqliteConnection::openFile(m_path);
        // The default rollback journal: a read left running holds its shared lock.
        m_db->executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                            "INSERT INTO t (name) VALUES ('a'), ('b'), ('c')");
    }
    void cleanup() { m_db.reset(); }

    void firstRowOnly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("first"); // empty: no row
        QTest::newRow("several rows") << "SELECT * FROM t ORDER BY id" << QVariantList{} << "a";
        QTest::newRow("ordered the other way") << "SELECT * FROM t ORDER BY id DESC" << QVariantList{} << "c";
        QTest::newRow("bound value") << "SELECT * FROM t WHERE id > ? ORDER BY id" << QVariantList{1} << "b";
        QTest::newRow("no row") << "SELECT * FROM t WHERE id > ?" << QVariantList{9} << "";
        QTest::newRow("one row by LIMIT") << "SELECT * FROM t ORDER BY id LIMIT 1" << QVariantList{} << "a";
    }
    void firstRowOnly()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, first);
        for (int round = 0; round < 2; ++round) { // the second round runs the cached statement
            const SqlRows rows = m_db->selectFirst(sql, values);
            QCOMPARE(rows.size(), first.isEmpty() ? 0 : 1);
            if (!first.isEmpty())
                QCOMPARE(rows.first().text("name"), first);
            // The same statement, read to its end, starts again from its first row.
            const SqlRows all = m_db->select(sql, values);
            QCOMPARE(all.isEmpty(), first.isEmpty());
            if (!first.isEmpty())
                QCOMPARE(all.first().text("name"), first);
        }
    }

    // A statement stopped after its first row must not keep its read open: another connection
    // could then never write (SQLite's "database is locked").
    void aStoppedReadHoldsNoLock()
    {
        QCOMPARE(m_db->selectFirst("SELECT * FROM t ORDER BY id").size(), 1);
        QVERIFY(!m_db->inTransaction());
        auto other = SqliteConnection::openFile(m_path, SqlConnectionOptions{0, 10});
        QCOMPARE(other->execute("INSERT INTO t (name) VALUES (?)", {QStringLiteral("d")}).rowsAffected, 1);
        QCOMPARE(m_db->select("SELECT COUNT(*) AS n FROM t").first().toInt("n"), 4);
    }

    // Failures keep their meaning on the one-row path.
    void failuresStillReachTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->selectFirst("SELECT * FROM nowhere"));
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->selectFirst("SELECT * FROM t WHERE id = ?"));
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->selectFirst("SELECT 1; SELECT 2"));
        QCOMPARE(m_db->selectFirst("SELECT * FROM t WHERE id = ?", {2}).first().text("name"), QStringLiteral("b"));
    }
};

QTEST_GUILESS_MAIN(TestSqliteConnection)
#include "tst_SqliteConnection.moc"
