#include "host/config/AppPaths.h"
#include "host/sql/SqlError.h"
#include "host/sql/SqlService.h"

#include <QtTest>

#include <limits>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <sqlite3.h>

class TestSqlService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    SqlService &sql = SqlService::instance();

    int m_run = 0;

    // A fresh, not yet existing folder per test function.
    QString configDir() const { return m_root.filePath(QStringLiteral("run%1/cfg/nested").arg(m_run)); }

private slots:
    void init()
    {
        ++m_run;
        AppPaths::overrideRoots(configDir(), m_root.filePath("data"));
    }
    void cleanup()
    {
        sql.close("sqlite:test.db");
        AppPaths::overrideRoots({}, {});
    }

    void resolvesNamesInTheConfigurationFolder()
    {
        QCOMPARE(sql.load("sqlite:test.db"), QStringLiteral("sqlite:test.db"));
        QVERIFY(QFileInfo::exists(configDir() + "/test.db")); // folder created when missing
        QCOMPARE(SqlService::resolvePath("sqlite:/tmp/x.db"), QStringLiteral("/tmp/x.db"));
        QVERIFY_THROWS_EXCEPTION(SqlError, SqlService::resolvePath("mysql://host/db"));
    }

    // A server URL where a file is wanted (a backup of the server build) names the server
    // but never its password.
    void refusedUrlsHideThePassword()
    {
        try {
            SqlService::resolvePath("mysql://till:s3cret%40x@db.example:3306/shop");
            QFAIL("a server URL has no file");
        } catch (const SqlError &error) {
            QVERIFY2(!error.message().contains("s3cret"), qPrintable(error.message()));
            QVERIFY(error.message().contains("till@db.example:3306/shop"));
        }
    }

    void reportsSqlitesOwnText()
    {
        QDir().mkpath(configDir() + "/folder.db");
        try {
            sql.load("sqlite:folder.db");
            QFAIL("a folder is no database");
        } catch (const SqlError &error) {
            QCOMPARE(error.message(), QStringLiteral("unable to open database file"));
        }
        sql.load("sqlite:test.db");
        try {
            sql.select("sqlite:test.db", "SELECT * FROM nowhere");
            QFAIL("missing table");
        } catch (const SqlError &error) {
            QCOMPARE(error.message(), QStringLiteral("no such table: nowhere"));
        }
    }

    void everyConnectionIsConfigured()
    {
        sql.load("sqlite:test.db");
        QCOMPARE(sql.select("sqlite:test.db", "PRAGMA foreign_keys").first().toInt("foreign_keys"), 1);
        QCOMPARE(sql.select("sqlite:test.db", "PRAGMA busy_timeout").first().toInt("timeout"), 5000);
        sql.execute("sqlite:test.db", "CREATE TABLE t (a TEXT)");
        // Double-quoted strings are identifiers only: a typo is an error, not a text value.
        QVERIFY_THROWS_EXCEPTION(SqlError, sql.execute("sqlite:test.db", R"(INSERT INTO t (a) VALUES ("text"))"));
    }

    void bindsAndReturnsTypedValues()
    {
        sql.load("sqlite:test.db");
        sql.execute("sqlite:test.db", "CREATE TABLE v (i INTEGER, r REAL, t TEXT, b BLOB, n TEXT)");
        const SqlExecResult result = sql.execute("sqlite:test.db", "INSERT INTO v VALUES (?, ?, ?, ?, ?)",
                                                 {qint64(1) << 40, 2.5, QStringLiteral("نص"), QByteArray("\x00\xff", 2), QVariant()});
        QCOMPARE(result.rowsAffected, 1);
        QCOMPARE(result.lastInsertId, 1);
        const SqlRow row = sql.select("sqlite:test.db", "SELECT * FROM v").first();
        QCOMPARE(row.columns(), (QStringList{"i", "r", "t", "b", "n"}));
        QCOMPARE(row.value("i").typeId(), int(QMetaType::LongLong));
        QCOMPARE(row.toInt("i"), qint64(1) << 40);
        QCOMPARE(row.toDouble("r"), 2.5);
        QCOMPARE(row.text("t"), QStringLiteral("نص"));
        QCOMPARE(row.value("b").toByteArray(), QByteArray("\x00\xff", 2));
        QVERIFY(row.isNull("n"));
        QVERIFY(!row.optional("missing").isValid());
        QCOMPARE(row.toJson().value("t").toString(), QStringLiteral("نص"));
        QCOMPARE(sql.execute("sqlite:test.db", "UPDATE v SET r = ? WHERE i > ?", {3.0, 0}).rowsAffected, 1);
    }

    void unsignedIntegersBeyondTheSignedRangeAreRefused_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("stored");
        QTest::newRow("largest signed") << QVariant(quint64(std::numeric_limits<qint64>::max())) << true;
        QTest::newRow("one beyond") << QVariant(quint64(std::numeric_limits<qint64>::max()) + 1) << false;
        QTest::newRow("largest unsigned") << QVariant(std::numeric_limits<quint64>::max()) << false;
        QTest::newRow("unsigned long") << QVariant::fromValue(std::numeric_limits<unsigned long>::max())
                                       << (sizeof(unsigned long) < 8);
    }
    void unsignedIntegersBeyondTheSignedRangeAreRefused()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, stored);
        sql.load("sqlite:test.db");
        sql.execute("sqlite:test.db", "CREATE TABLE u (i INTEGER)");
        if (stored) {
            sql.execute("sqlite:test.db", "INSERT INTO u VALUES (?)", {value});
            QCOMPARE(quint64(sql.select("sqlite:test.db", "SELECT i FROM u").first().toInt("i")), value.toULongLong());
        } else {
            QVERIFY_THROWS_EXCEPTION(SqlError, sql.execute("sqlite:test.db", "INSERT INTO u VALUES (?)", {value}));
            QCOMPARE(sql.select("sqlite:test.db", "SELECT COUNT(*) AS n FROM u").first().toInt("n"), 0);
        }
    }

    void theDatabaseIsTheOwnersOnly()
    {
#ifdef Q_OS_UNIX
        const mode_t previous = umask(022); // what a default account gives everything else
        sql.load("sqlite:test.db");
        sql.execute("sqlite:test.db", "PRAGMA journal_mode = WAL");
        sql.execute("sqlite:test.db", "CREATE TABLE t (a INTEGER)");
        umask(previous);
        const auto ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
        const auto ownerOnlyFolder = ownerOnlyFile | QFile::ExeOwner;
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        for (const QString &file : {QStringLiteral("/test.db"), QStringLiteral("/test.db-wal")}) {
            QVERIFY2(QFileInfo::exists(configDir() + file), qPrintable(file));
            QCOMPARE(QFile::permissions(configDir() + file) & (ownerOnlyFile | others), ownerOnlyFile);
        }
        // The folders made for it, up to the first that already existed.
        for (const QString &folder : {configDir(), QFileInfo(configDir()).path(),
                                      QFileInfo(QFileInfo(configDir()).path()).path()})
            QCOMPARE(QFile::permissions(folder) & (ownerOnlyFolder | others), ownerOnlyFolder);
#else
        QSKIP("file modes are a Unix matter");
#endif
    }

    void refusesWrongValueCountsAndSecondStatements()
    {
        sql.load("sqlite:test.db");
        sql.execute("sqlite:test.db", "CREATE TABLE t (a INTEGER)");
        QVERIFY_THROWS_EXCEPTION(SqlError, sql.execute("sqlite:test.db", "INSERT INTO t VALUES (?)", {}));
        QVERIFY_THROWS_EXCEPTION(SqlError, sql.execute("sqlite:test.db", "INSERT INTO t VALUES (?)", {1, 2}));
        QVERIFY_THROWS_EXCEPTION(SqlError, sql.select("sqlite:test.db", "SELECT 1; SELECT 2"));
        QCOMPARE(sql.select("sqlite:test.db", "SELECT COUNT(*) AS n FROM t").first().toInt("n"), 0);
    }

    void statementCacheSurvivesEvictionAndSchemaChanges()
    {
        sql.load("sqlite:test.db");
        SqlLease lease = sql.hold("sqlite:test.db");
        lease->execute("CREATE TABLE t (a INTEGER)");
        for (int i = 0; i < 150; ++i) // more distinct statements than the cache keeps
            lease->execute(QStringLiteral("INSERT INTO t VALUES (%1)").arg(i));
        QCOMPARE(lease->select("SELECT COUNT(*) AS n FROM t").first().toInt("n"), 150);
        QCOMPARE(lease->select("SELECT * FROM t LIMIT 1").first().columns(), QStringList{"a"});
        lease->execute("ALTER TABLE t ADD COLUMN b TEXT");
        QCOMPARE(lease->select("SELECT * FROM t LIMIT 1").first().columns(), (QStringList{"a", "b"}));
    }

    void poolHandsOutAtMostItsLimit()
    {
        auto pool = SqlPool::create(configDir() + "/pool.db",
                                    SqlPoolOptions{2, std::chrono::milliseconds(100), std::chrono::minutes(10),
                                                   std::chrono::minutes(30), {}});
        QDir().mkpath(configDir());
        SqlLease a = pool->acquire();
        SqlLease b = pool->acquire();
        QCOMPARE(pool->openCount(), 2);
        QVERIFY_THROWS_EXCEPTION(SqlError, pool->acquire()); // times out
        std::thread giveBack([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            a.release();
        });
        SqlLease c = pool->acquire();
        giveBack.join();
        QVERIFY(c);
        QCOMPARE(pool->openCount(), 2);
    }

    void closeForgetsTheDatabase()
    {
        sql.load("sqlite:test.db");
        sql.close("sqlite:test.db");
        QVERIFY_THROWS_EXCEPTION(SqlError, sql.select("sqlite:test.db", "SELECT 1"));
        sql.load("sqlite:test.db");
        QCOMPARE(sql.select("sqlite:test.db", "SELECT 1 AS one").first().toInt("one"), 1);
    }
};

QTEST_GUILESS_MAIN(TestSqlService)
#include "tst_SqlService.moc"
