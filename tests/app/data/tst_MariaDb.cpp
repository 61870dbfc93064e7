// The MySQL/MariaDB build against a real server (scripts/mariadb-test-server.sh): values,
// errors, the password, migrations that survive an interrupted start, and the plans of kept
// statements.
#include "app/data/DbConfig.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "host/sql/SqlConnection.h"
#include "host/sql/SqlError.h"
#include "host/sql/SqlService.h"
#include "support/TestDataDir.h"

#include <QtTest>

#include <algorithm>

#include <sqlite3.h>

class TestMariaDb : public QObject
{
    Q_OBJECT

private slots:
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer") << "n BIGINT" << QVariant(qint64(9007199254740993)) << QVariant(qint64(9007199254740993));
        QTest::newRow("negative") << "n INT" << QVariant(-42) << QVariant(qint64(-42));
        QTest::newRow("bool") << "n TINYINT(1)" << QVariant(true) << QVariant(qint64(1));
        QTest::newRow("double") << "n DOUBLE" << QVariant(12.375) << QVariant(12.375);
        QTest::newRow("arabic text") << "n VARCHAR(191)" << QVariant(QString::fromUtf8("الفرع الرئيسي ✓"))
                                     << QVariant(QString::fromUtf8("الفرع الرئيسي ✓"));
        QTest::newRow("long text") << "n TEXT" << QVariant(QString(60000, u'x')) << QVariant(QString(60000, u'x'));
        QTest::newRow("empty text") << "n TEXT" << QVariant(QString("")) << QVariant(QString(""));
        QTest::newRow("null") << "n TEXT" << QVariant() << QVariant();
        QTest::newRow("bytes") << "n BLOB" << QVariant(QByteArray("\x00\x01\xff", 3)) << QVariant(QByteArray("\x00\x01\xff", 3));
        QTest::newRow("datetime as text") << "n DATETIME" << QVariant(QString("2026-03-01 10:20:30"))
                                          << QVariant(QString("2026-03-01 10:20:30"));
        QTest::newRow("quote in a value") << "n TEXT" << QVariant(QString("it's; DROP TABLE t; --"))
                                          << QVariant(QString("it's; DROP TABLE t; --"));
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        TestDataDir dir;
        auto db = QueryBuilder::open();
        db->execute("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, " + column + ")");
        const SqlExecResult inserted = db->execute("INSERT INTO t (n) VALUES (?)", {value});
        QCOMPARE(inserted.rowsAffected, 1);
        QCOMPARE(inserted.lastInsertId, 1);
        const SqlRows rows = db->select("SELECT n FROM t WHERE id = ?", {1});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("n"), expected);
    }

    void sumsOfIntegersAreIntegers()
    {
        TestDataDir dir;
        auto db = QueryBuilder::open();
        db->execute("CREATE TABLE t (n INT, d DOUBLE)");
        db->execute("INSERT INTO t (n, d) VALUES (1, 0.5), (2, 0.25)");
        const SqlRow row = db->select("SELECT SUM(n) AS n, SUM(d) AS d, AVG(n) AS a, COUNT(*) AS c FROM t").first();
        QCOMPARE(row.value("n"), QVariant(qint64(3)));
        QCOMPARE(row.value("d"), QVariant(0.75));
        QCOMPARE(row.value("a").toDouble(), 1.5);
        QCOMPARE(row.value("c"), QVariant(qint64(2)));
        // An update that matches a row reports it even when nothing changes, as on SQLite.
        QCOMPARE(db->execute("UPDATE t SET n = n WHERE n = 1").rowsAffected, 1);
    }

    void serverErrorsKeepTheirMeaning()
    {
        TestDataDir dir;
        auto db = SqlConnection::open(TestDataDir::serverUrl(dir.serverDatabase()));
        db->execute("CREATE TABLE t (n INT UNIQUE)");
        db->execute("INSERT INTO t (n) VALUES (?)", {1});
        try {
            db->execute("INSERT INTO t (n) VALUES (?)", {1});
            QFAIL("a duplicate was accepted");
        } catch (const SqlError &error) {
            QCOMPARE(error.primaryCode(), SQLITE_CONSTRAINT);
            QCOMPARE(error.serverCode(), 1062);
        }
        QVERIFY_THROWS_EXCEPTION(SqlError, db->execute("INSERT INTO t (n) VALUES (?)", {}));
        QVERIFY_THROWS_EXCEPTION(SqlError, db->select("SELECT nothing FROM t"));
        // The connection stays usable after a failure.
        QCOMPARE(db->select("SELECT COUNT(*) AS c FROM t").first().toInt("c"), 1);
    }

    void thePasswordNeverShows()
    {
        TestDataDir dir;
        QJsonObject config = DbConfig::read();
        const QString url = DbConfig::buildUrl(config);
        const QString password = config.value("password").toString();
        QVERIFY(!password.isEmpty());
        QVERIFY(!SqlService::keyOf(url).contains(password));
        QVERIFY(!SqlConnection::open(url)->path().contains(password));

        config.insert("password", "wrong-s3cret");
        try {
            SqlConnection::open(DbConfig::buildUrl(config));
            QFAIL("a wrong password connected");
        } catch (const SqlError &error) {
            QVERIFY(!error.message().contains("wrong-s3cret"));
            QCOMPARE(error.primaryCode(), SQLITE_AUTH);
        }
    }

    // A kept statement is planned again on every run, and a run reads a grouped derived table
    // about once, whatever the outer rows. Planned for few outer rows, a lateral derived table
    // (filled for each outer row with its own groups) went on being filled for each outer row
    // on a later run over many, each time from the whole grouped table.
    void keptStatementsReadAGroupedTableOnce_data()
    {
        QTest::addColumn<int>("firstFlag");
        QTest::addColumn<int>("secondFlag");
        QTest::addColumn<int>("rows");
        QTest::newRow("few outer rows, then many") << 1 << 0 << 1990;
        QTest::newRow("many outer rows, then few") << 0 << 1 << 10;
        QTest::newRow("few outer rows twice") << 1 << 1 << 10;
    }
    void keptStatementsReadAGroupedTableOnce()
    {
        QFETCH(int, firstFlag);
        QFETCH(int, secondFlag);
        QFETCH(int, rows);
        TestDataDir dir;
        auto db = QueryBuilder::open();
        db->execute("CREATE TABLE o (id INT PRIMARY KEY, flag INT NOT NULL, KEY (flag))");
        db->execute("CREATE TABLE g (id INT AUTO_INCREMENT PRIMARY KEY, k INT NOT NULL, v INT NOT NULL, KEY (k, v))");
        // 2,000 outer rows, 10 of them flagged; 20 grouped rows for each of the first 1,000.
        const QString upTo1000 = "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) ";
        db->execute("INSERT INTO o (id, flag) " + upTo1000 +
                    "SELECT n.i + h.i * 1000, (n.i + h.i * 1000) % 200 = 0 FROM n, (SELECT 0 AS i UNION ALL SELECT 1) h");
        db->execute("INSERT INTO g (k, v) " + upTo1000 + "SELECT o.id, n.i FROM o, n WHERE o.id <= 1000 AND n.i <= 20");
        db->select("ANALYZE TABLE o, g");
        const QString sql = "SELECT o.id, d.total FROM o LEFT JOIN (SELECT k, SUM(v) AS total FROM g GROUP BY k) d "
                            "ON d.k = o.id WHERE o.flag = ? ORDER BY o.id";
        const auto rowsRead = [&db] {
            return db->select("SELECT SUM(VARIABLE_VALUE) AS n FROM information_schema.SESSION_STATUS "
                              "WHERE VARIABLE_NAME LIKE 'HANDLER_READ%'")
                .first()
                .toDouble("n");
        };
        QCOMPARE(db->select(sql, {firstFlag}).size(), firstFlag ? 10 : 1990);
        const double before = rowsRead();
        const SqlRows found = db->select(sql, {secondFlag});
        const double read = rowsRead() - before;
        QCOMPARE(found.size(), rows);
        for (const SqlRow &row : found) {
            if (row.toInt("id") <= 1000)
                QCOMPARE(row.toInt("total"), 210);
            else
                QVERIFY(row.value("total").isNull());
        }
        QVERIFY2(read < 3 * 20000, qPrintable(QStringLiteral("%1 rows read for a grouped table of 20,000").arg(read)));
    }

    void migrationsRunOnceAndResumeAfterAnInterruption()
    {
        TestDataDir dir;
        // Every migration of the build, and those from 040 on.
        const QList<Migration> built = MigrationRunner::migrations();
        const qsizetype fromForty = std::count_if(built.begin(), built.end(), [](const Migration &migration) {
            return migration.name >= QLatin1String("040");
        });
        QCOMPARE(MigrationRunner::migrate().size(), built.size());
        QCOMPARE(MigrationRunner::migrate().size(), 0);
        // DDL commits on its own: a start cut short leaves work done but unrecorded. The next
        // start runs those migrations again over what they already did.
        auto db = QueryBuilder::open();
        db->execute("DELETE FROM migrations WHERE name >= ?", {QStringLiteral("040")});
        QCOMPARE(MigrationRunner::migrate().size(), fromForty);
        QCOMPARE(db->select("SELECT COUNT(*) AS c FROM migrations").first().toInt("c"), built.size());
        QCOMPARE(db->select("SELECT COUNT(*) AS c FROM branches").first().toInt("c"), 1);
        QCOMPARE(db->select("SELECT COUNT(*) AS c FROM settings").first().toInt("c"), 1);
        // Marketers and partners pass the replaced type check; anything else does not.
        db->execute("INSERT INTO contacts (type, name) VALUES ('partner', 'P'), ('marketer', 'M')");
        QVERIFY_THROWS_EXCEPTION(std::exception, db->execute("INSERT INTO contacts (type, name) VALUES ('x', 'X')"));
        // Every row gets its own uuid from the server.
        const SqlRows uuids = db->select("SELECT uuid FROM contacts");
        QCOMPARE(uuids.size(), 2);
        QVERIFY(uuids.at(0).text("uuid") != uuids.at(1).text("uuid"));
        QCOMPARE(uuids.at(0).text("uuid").size(), 36);
    }
};

QTEST_GUILESS_MAIN(TestMariaDb)
#include "tst_MariaDb.moc"
