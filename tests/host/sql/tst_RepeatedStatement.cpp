#include "host/sql/SqlError.h"
#include "host/sql/SqlValuesStatement.h"
#include "host/sql/SqliteConnection.h"

#include <QtTest>

#include <sqlite3.h>

// A repeated statement on a real SQLite file, bound in place by SQLite's own statement and
// through QVariants by the fallback other engines use: both must store the same values.
class TestRepeatedStatement : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SqliteConnection> m_db;

    std::unique_ptr<SqlRepeatedStatement> prepare(bool inPlace, const QString &sql)
    {
        if (inPlace)
            return m_db->prepareRepeated(sql);
        return std::make_unique<SqlValuesStatement>(*m_db, sql);
    }

    QStringList stored()
    {
        QStringList cells;
        const SqlRows rows = m_db->select(
            "SELECT typeof(v) || ':' || CASE WHEN typeof(v) IN ('text', 'blob') THEN hex(v) ELSE quote(v) END AS c FROM t ORDER BY id");
        for (const SqlRow &row : rows)
            cells.append(row.text("c"));
        return cells;
    }

private slots:
    void init()
    {
        m_db = SqliteConnection::openFile(m_dir.filePath("repeated.db"));
        m_db->executeScript("DROP TABLE IF EXISTS t; CREATE TABLE t (id INTEGER PRIMARY KEY, v)");
    }
    void cleanup() { m_db.reset(); }

    void storesEveryKindOfValue_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("sqlite, in place") << true;
        QTest::newRow("fallback through execute") << false;
    }
    void storesEveryKindOfValue()
    {
        QFETCH(bool, inPlace);
        auto statement = prepare(inPlace, "INSERT INTO t (id, v) VALUES (?, ?), (?, ?)");
        const QByteArray arabic = "نص";
        const QByteArray bytes("\x00\xff", 2);
        const auto pair = [&](qint64 id, const std::function<void(int)> &bindValue) {
            statement->bindInteger(id % 2 ? 1 : 3, id);
            bindValue(id % 2 ? 2 : 4);
        };
        pair(1, [&](int p) { statement->bindNull(p); });
        pair(2, [&](int p) { statement->bindInteger(p, std::numeric_limits<qint64>::min()); });
        statement->run();
        pair(3, [&](int p) { statement->bindReal(p, 0.5); });
        pair(4, [&](int p) { statement->bindText(p, arabic); });
        statement->run();
        pair(5, [&](int p) { statement->bindText(p, QByteArrayView()); });
        pair(6, [&](int p) { statement->bindBlob(p, bytes); });
        statement->run();
        pair(7, [&](int p) { statement->bindBlob(p, QByteArrayView()); });
        pair(8, [&](int p) { statement->bindText(p, QByteArrayView("")); });
        statement->run();
        QCOMPARE(stored(), (QStringList{"null:NULL", "integer:-9223372036854775808", "real:0.5", "text:D986D8B5", "text:",
                                        "blob:00FF", "blob:", "text:"}));
    }

    void failedRunLeavesItUsable_data() { storesEveryKindOfValue_data(); }
    void failedRunLeavesItUsable()
    {
        QFETCH(bool, inPlace);
        auto statement = prepare(inPlace, "INSERT INTO t (id, v) VALUES (?, ?)");
        statement->bindInteger(1, 1);
        statement->bindText(2, "first");
        statement->run();
        statement->bindInteger(1, 1);
        statement->bindText(2, "again");
        try {
            statement->run();
            QFAIL("a second row with the same id");
        } catch (const SqlError &error) {
            QCOMPARE(error.message(), QString("UNIQUE constraint failed: t.id"));
            QCOMPARE(error.primaryCode(), SQLITE_CONSTRAINT);
        }
        statement->bindInteger(1, 2);
        statement->bindText(2, "second");
        statement->run();
        QCOMPARE(stored(), (QStringList{"text:6669727374", "text:7365636F6E64"}));
    }

    void sqliteStatementRules()
    {
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->prepareRepeated("INSERT INTO t (v) VALUES (1); DELETE FROM t"));
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->prepareRepeated("INSERT INTO nowhere VALUES (1)"));
        // bound bytes are never read after a run: a position left unbound next time is NULL
        auto statement = m_db->prepareRepeated("INSERT INTO t (v) VALUES (?)");
        {
            const QByteArray gone = "gone";
            statement->bindText(1, gone);
            statement->run();
        }
        statement->run();
        QCOMPARE(stored(), (QStringList{"text:676F6E65", "null:NULL"}));
    }
};

QTEST_GUILESS_MAIN(TestRepeatedStatement)
#include "tst_RepeatedStatement.moc"
