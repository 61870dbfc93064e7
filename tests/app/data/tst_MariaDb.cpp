// The MySQL/MariaDB build against a real server (scripts/mariadb-test-server.sh): values,
// errors, the password, and migrations that survive an interrupted start.
#include "app/data/DbConfig.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "host/sql/SqlConnection.h"
#include "host/sql/SqlError.h"
#include "host/sql/SqlService.h"
#include "support/TestDataDir.h"

#include <QtTest>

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

    void migrationsRunOnceAndResumeAfterAnInterruption()
    {
        TestDataDir dir;
        QCOMPARE(MigrationRunner::migrate().size(), 57);
        QCOMPARE(MigrationRunner::migrate().size(), 0);
        // DDL commits on its own: a start cut short leaves work done but unrecorded. The next
        // start runs those migrations again over what they already did.
        auto db = QueryBuilder::open();
        db->execute("DELETE FROM migrations WHERE name >= ?", {QStringLiteral("040")});
        QCOMPARE(MigrationRunner::migrate().size(), 17);
        QCOMPARE(db->select("SELECT COUNT(*) AS c FROM migrations").first().toInt("c"), 57);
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
