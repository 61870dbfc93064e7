/*
 * Checks the shared database connection that all threads of the program go through. It is opened
 * on first use, its statements run one after another, and a transaction keeps other threads'
 * statements out until it ends. The tests cover opening and closing, concurrent use, rollback and
 * nesting, and the retries when another connection holds SQLite's lock. Each test works on its own
 * database file with one empty table t. Errors matter as much as results: a failure must reach its
 * caller and leave the connection usable.
 */
#include "app/core/AppError.h"
#include "app/data/LockRetry.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SqlitePragmas.h"
#include "host/sql/SqlConnection.h"
#include "host/sql/SqlError.h"
#include "support/TestDataDir.h"

#include <QJsonObject>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <sqlite3.h>

using namespace std::chrono_literals;

class TestAccessQueue : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_dir;

    static qint64 rows(const QString &table)
    {
        return QueryBuilder::table(table).count();
    }

private slots:
    // The data folder has to exist before open(), since the database file is created in it. The
    // thread column is used by the test that tells two writers apart.
    void init()
    {
        m_dir = std::make_unique<TestDataDir>();
        QueryBuilder::open()->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT, thread TEXT)");
    }
    void cleanup() { m_dir.reset(); }

    void opensWithWalAndTheLongBusyTimeout()
    {
        auto db = QueryBuilder::open();
        QCOMPARE(db->select("PRAGMA journal_mode").first().text("journal_mode"), QStringLiteral("wal"));
        QCOMPARE(db->select("PRAGMA busy_timeout").first().toInt("timeout"), 10000);
        // SQLite reads a negative cache_size as an amount in KiB and a positive one as a number of
        // pages, hence the minus sign.
        QCOMPARE(db->select("PRAGMA cache_size").first().toInt("cache_size"), -kSqliteCacheKiB);
        QCOMPARE(db->select("PRAGMA foreign_keys").first().toInt("foreign_keys"), 1);
        QCOMPARE(QFileInfo(m_dir->databasePath()).exists(), true);
    }

    void journalModeOtherThanWalOnlyWarns()
    {
        // An in-memory database cannot use a write-ahead log: SQLite answers "memory".
        auto pool = SqlPool::create(QStringLiteral(":memory:"));
        QueuedConnection memory(QStringLiteral("memory"), pool->acquire());
        // Must be announced before the call that logs it. The test also fails if the warning never
        // comes, so this is a check and not just a way to keep the output quiet.
        QTest::ignoreMessage(QtWarningMsg, R"([db] WAL unavailable, journal_mode is "memory")");
        applySqlitePragmas(memory);
        // The other settings must still be applied after the warning.
        QCOMPARE(memory.select("PRAGMA busy_timeout").first().toInt("timeout"), 10000);
    }

    void concurrentOpensShareOneConnection()
    {
        // init() has already opened the database; closing it makes the eight threads compete for
        // the first opening.
        QueryBuilder::close();
        // Each thread writes only its own element and the vector is not resized meanwhile, so no
        // lock is needed. The pointers are compared after all threads have been joined.
        std::vector<std::shared_ptr<QueuedConnection>> seen(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] { seen[i] = QueryBuilder::open(); });
        for (auto &thread : threads)
            thread.join();
        for (const auto &connection : seen)
            QCOMPARE(connection.get(), seen.front().get());
    }

    void failedOpenIsRetriedByTheNextCall()
    {
        QueryBuilder::close();
        // The file and its two WAL companions have to go before a folder can take the database's
        // name.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_dir->databasePath() + QLatin1String(suffix));
        // A folder where the database file should be makes the opening fail.
        QVERIFY(QDir().mkpath(m_dir->databasePath()));
        QVERIFY_THROWS_EXCEPTION(std::exception, QueryBuilder::open());
        QDir().rmdir(m_dir->databasePath());
        // The failure must not be remembered: once the folder is gone, the next call opens
        // normally.
        QVERIFY(QueryBuilder::open());
    }

    void closeWithoutOpenDoesNothing()
    {
        // The first call closes the connection from init(), the second finds nothing to close.
        QueryBuilder::close();
        QueryBuilder::close();
        QVERIFY(QueryBuilder::open()); // and a later open starts a fresh connection
    }

    void readAfterWriteSeesIt()
    {
        std::atomic<int> mismatches{0};
        QList<QFuture<void>> workers;
        for (int w = 0; w < 4; ++w) {
            // The worker number is captured by value because the loop changes w while earlier
            // workers are still running.
            workers.append(QtConcurrent::run([&, w] {
                for (int i = 0; i < 50; ++i) {
                    const QString value = QStringLiteral("%1-%2").arg(w).arg(i);
                    // Four workers with 50 rows each make 200 rows, and every value, such as
                    // "2-17", occurs once. A worker that received another's insert id would
                    // therefore read back a different text.
                    const qint64 id = QueryBuilder::table("t").insert({{"v", value}}).lastInsertId;
                    if (QueryBuilder::table("t").findById(id).value(0).text("v") != value)
                        ++mismatches;
                }
            }));
        }
        for (auto &worker : workers)
            worker.waitForFinished();
        QCOMPARE(mismatches.load(), 0);
        QCOMPARE(rows("t"), 200);
    }

    void failedStatementBlocksNothing()
    {
        QVERIFY_THROWS_EXCEPTION(SqlError, QueryBuilder::open()->select("SELECT * FROM missing_table"));
        QueryBuilder::table("t").insert({{"v", "after"}});
        QCOMPARE(rows("t"), 1);
    }

    void oneStatementPerCall()
    {
        auto db = QueryBuilder::open();
        // The text is refused before its first statement takes effect: no row is inserted and the
        // table is still there. A comment after the semicolon is not a second statement.
        QVERIFY_THROWS_EXCEPTION(SqlError, db->execute("INSERT INTO t (v) VALUES ('a'); DROP TABLE t"));
        QCOMPARE(rows("t"), 0);
        db->execute("INSERT INTO t (v) VALUES ('a'); -- a trailing comment is fine");
        QCOMPARE(rows("t"), 1);
    }

    void failingTransactionLeavesNothingAndKeepsItsError()
    {
        try {
            QueryBuilder::transaction([](QueuedConnection &db) {
                // Writes once through the connection passed in and once through
                // QueryBuilder::table(). Both must belong to the same transaction, so both rows
                // disappear.
                db.execute("INSERT INTO t (v) VALUES ('lost')");
                QueryBuilder::table("t").insert({{"v", "lost too"}});
                throw AppError("callback failed", "MY_CODE");
            });
            QFAIL("the callback's error must reach the caller");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QStringLiteral("MY_CODE"));
        }
        QCOMPARE(rows("t"), 0);
        QVERIFY(!QueryBuilder::inTransaction());
        // The connection is usable again, outside any transaction.
        QCOMPARE(QueryBuilder::transaction([](QueuedConnection &db) {
                     // The id is 1 again, because the rolled-back rows are gone and the key is
                     // declared without AUTOINCREMENT, so SQLite continues from the highest id
                     // present.
                     return db.execute("INSERT INTO t (v) VALUES ('kept')").lastInsertId;
                 }),
                 1);
        QCOMPARE(rows("t"), 1);
    }

    // A failing inner transaction undoes only its own rows, provided that its error is caught
    // inside the outer callback. If it escaped, the outer transaction would fail as well.
    void nestedTransactionJoinsThroughASavepoint()
    {
        QueryBuilder::transaction([](QueuedConnection &) {
            QueryBuilder::table("t").insert({{"v", "outer"}});
            try {
                QueryBuilder::transaction([](QueuedConnection &) {
                    QueryBuilder::table("t").insert({{"v", "inner"}});
                    throw AppError("inner failed");
                });
            } catch (const AppError &) {
            }
            // A second inner transaction after the failed one shows that the outer one can still
            // be written to.
            QueryBuilder::transaction([](QueuedConnection &) { QueryBuilder::table("t").insert({{"v", "inner kept"}}); });
        });
        const SqlRows kept = QueryBuilder::table("t").orderByAsc().get();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).text("v"), QStringLiteral("outer"));
        QCOMPARE(kept.at(1).text("v"), QStringLiteral("inner kept"));
    }

    void otherThreadsWriteLandsAfterCommit()
    {
        std::atomic<bool> insideTransaction{false};
        std::atomic<bool> otherStarted{false};
        // Declared outside the callback because it can only be waited for after the commit: the
        // other write waits for the transaction, so waiting inside would block both for good.
        QFuture<void> other;
        QueryBuilder::transaction([&](QueuedConnection &db) {
            db.execute("INSERT INTO t (v, thread) VALUES ('tx-1', 'tx')");
            insideTransaction = true;
            other = QtConcurrent::run([&] {
                otherStarted = true;
                QueryBuilder::table("t").insert({{"v", "other"}, {"thread", "other"}});
            });
            // Waits until the worker is really running; otherwise the pause below might pass
            // before it had tried to write.
            while (!otherStarted)
                std::this_thread::yield();
            std::this_thread::sleep_for(100ms); // give the other write every chance to sneak in
            db.execute("INSERT INTO t (v, thread) VALUES ('tx-2', 'tx')");
            // Nothing of the other thread is visible inside the transaction.
            QCOMPARE(db.select("SELECT COUNT(*) AS n FROM t WHERE thread = 'other'").first().toInt("n"), 0);
        });
        other.waitForFinished();
        const SqlRows ordered = QueryBuilder::table("t").orderByAsc().get();
        QCOMPARE(ordered.size(), 3);
        // The ids show the order of writing: the other thread started before tx-2 was written, yet
        // its row comes last.
        QCOMPARE(ordered.at(0).text("v"), QStringLiteral("tx-1"));
        QCOMPARE(ordered.at(1).text("v"), QStringLiteral("tx-2"));
        QCOMPARE(ordered.at(2).text("v"), QStringLiteral("other"));
    }

    void isLockedError_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("locked");
        QTest::newRow("busy code") << "whatever" << SQLITE_BUSY << true;
        QTest::newRow("locked code") << "whatever" << SQLITE_LOCKED << true;
        // An extended code keeps the primary code in its low byte: SQLITE_BUSY_SNAPSHOT is 517,
        // and 517 & 0xff is 5, which is SQLITE_BUSY.
        QTest::newRow("extended busy code") << "whatever" << SQLITE_BUSY_SNAPSHOT << true;
        // With code 0 only the message can give the lock away, and upper or lower case makes no
        // difference.
        QTest::newRow("text in capitals") << "error: DATABASE IS LOCKED" << 0 << true;
        QTest::newRow("table locked text") << "database table is locked: t" << 0 << true;
        QTest::newRow("schema locked text") << "database schema is locked: main" << 0 << true;
        QTest::newRow("missing table") << "no such table: t" << SQLITE_ERROR << false;
    }
    void isLockedError()
    {
        QFETCH(QString, message);
        QFETCH(int, code);
        QFETCH(bool, locked);
        // The leading colons are needed because this test has the same name and would otherwise
        // hide the function.
        QCOMPARE(::isLockedError(SqlError(message, code)), locked);
        // An AppError built from the message alone carries no SQLite code, so only the text
        // counts. "whatever" with SQLITE_BUSY is locked as a SqlError but not here, hence the
        // condition on the code.
        QCOMPARE(::isLockedError(AppError(message)), locked && code == 0);
    }

    void retriesThreeTimesWithBackoff()
    {
        int attempts = 0;
        QElapsedTimer timer;
        timer.start();
        // The lambda only throws, so its return type has to be written out; otherwise it would be
        // void.
        QVERIFY_THROWS_EXCEPTION(SqlError, withLockRetry([&]() -> int {
                                     ++attempts;
                                     throw SqlError("database is locked", SQLITE_BUSY);
                                 }));
        // One first attempt and three retries. The pauses between them add up to at least 350 ms.
        QCOMPARE(attempts, 4);
        QVERIFY(timer.elapsed() >= 350);

        attempts = 0;
        QVERIFY_THROWS_EXCEPTION(SqlError, withLockRetry([&]() -> int {
                                     ++attempts;
                                     throw SqlError("no such table: x", SQLITE_ERROR);
                                 }));
        // An error that is not about a lock is passed on after the first attempt, since repeating
        // it could not help.
        QCOMPARE(attempts, 1);
    }

    void lockRetryAgainstASecondConnection()
    {
        auto db = QueryBuilder::open();
        // With the usual 10000 ms, SQLite itself would wait inside each attempt and the retries
        // could not be observed.
        db->execute("PRAGMA busy_timeout = 0"); // let SQLite report the lock at once
        // Opened directly and not through QueryBuilder, so it is a second connection that does not
        // queue with the shared one and can really lock it out.
        auto holder = SqlConnection::open(m_dir->databasePath());
        // Takes the write lock at once, whereas a plain BEGIN would wait for the first write.
        holder->execute("BEGIN IMMEDIATE");
        holder->execute("INSERT INTO t (v) VALUES ('holder')");

        // Held for longer than all retries together (350 ms): the error reaches the caller.
        try {
            db->execute("INSERT INTO t (v) VALUES ('page')");
            QFAIL("the write must fail while another connection holds the lock");
        } catch (const AppError &error) {
            // The user reads a translatable text; SQLite's own stays in the details.
            QCOMPARE(error.code(), QString("DB_LOCKED"));
            const QString sqlite = error.details().toObject().value("sqlite").toString();
            QVERIFY2(sqlite.contains("database is locked"), qPrintable(sqlite));
        }

        // Released while the retries are still waiting: the call succeeds.
        auto release = QtConcurrent::run([&] {
            // 120 ms is longer than no wait at all but well below the 350 ms of all pauses
            // together, so a later retry finds the lock released.
            std::this_thread::sleep_for(120ms);
            holder->execute("COMMIT");
        });
        db->execute("INSERT INTO t (v) VALUES ('page')");
        // The lambda uses holder by reference, so it must be finished before the test returns and
        // holder is destroyed.
        release.waitForFinished();
        // One row from the holder and one from the second attempt; the refused first attempt left
        // none.
        QCOMPARE(rows("t"), 2);
    }
};

QTEST_GUILESS_MAIN(TestAccessQueue)
#include "tst_AccessQueue.moc"
