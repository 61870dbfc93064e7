/*
 * A second connection takes the database's write lock, and the tests then write through
 * QueryBuilder on the GUI thread to see how the wait is shown and how its failure is reported.
 * init() makes a fresh data directory with table t for each test, and the lock lasts until
 * m_holder commits, rolls back or is closed in cleanup(). The last tests leave locking aside: they
 * map SQLite result codes to known failures and read a file that is no database.
 */
#include "app/core/AppError.h"
#include "app/data/KnownDbFailure.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/LockWaitIndicator.h"
#include "host/sql/SqlConnection.h"
#include "host/sql/SqlError.h"
#include "support/TestDataDir.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

// Another connection (as another program would) holds the database's write lock while the
// GUI thread writes.
class TestLockWait : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<SqlConnection> m_holder;

    void holdTheLock()
    {
        m_holder = SqlConnection::open(m_dir->databasePath());
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
        // first write. The row inserted next stays uncommitted, so later counts tell how the
        // holder ended: it is there after COMMIT and gone after ROLLBACK.
        m_holder->execute("BEGIN IMMEDIATE");
        m_holder->execute("INSERT INTO t (v) VALUES ('holder')");
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<TestDataDir>();
        QueryBuilder::open()->runScript("CREATE TABLE t (v TEXT)");
    }
    void cleanup()
    {
        // The holder goes before the directory because its connection is open on a file in there.
        // SQLite rolls back a transaction still open when its connection closes, so a test that
        // stopped halfway leaves no lock behind.
        m_holder.reset();
        m_dir.reset();
        // The translator is one instance for the whole program, so the Arabic set by one test
        // would otherwise reach the next.
        Translator::instance().setLocale("en");
    }

    void theWindowStaysAliveWhileALockIsWaitedFor()
    {
        QWidget window;
        window.resize(480, 320);
        auto *button = new QPushButton("press", &window);
        int presses = 0;
        connect(button, &QPushButton::clicked, [&] { ++presses; });
        LockWaitIndicator indicator(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        holdTheLock();

        bool shown = false;
        int paints = 0;
        // Both timers are set before the insert, which blocks this function. They can fire only if
        // the wait itself runs the event loop, and the second one releases the lock: without
        // events the COMMIT would not come and the insert could not succeed. At 1000 ms the lock
        // is still held, so the indicator must be showing.
        QTimer::singleShot(1000, [&] {
            shown = indicator.isVisible();
            paints = indicator.paintsInLastWait();
            QTest::mouseClick(button, Qt::LeftButton); // the caller must not be re-entered
            QTest::keyClick(button, Qt::Key_Space);
        });
        QTimer::singleShot(1600, [&] { m_holder->execute("COMMIT"); });
        QElapsedTimer waited;
        waited.start();
        QueryBuilder::table("t").insert({{"v", "page"}});

        // The clock starts just after the 1600 ms timer was set, so slightly less than 1600 may be
        // measured; 1500 leaves room for that and still proves that the insert waited.
        QVERIFY2(waited.elapsed() >= 1500, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(shown);
        QVERIFY2(paints >= 3, qPrintable(QString::number(paints))); // it kept spinning
        QCOMPARE(presses, 0);
        QVERIFY(!indicator.isVisible());
        // The holder's committed row and the page's own.
        QCOMPARE(QueryBuilder::table("t").count(), 2);
        // Free again, a statement runs at once and shows nothing.
        waited.restart();
        QueryBuilder::table("t").insert({{"v", "later"}});
        QVERIFY(waited.elapsed() < 400);
        QVERIFY(!indicator.isVisible());
    }

    void aLockHeldToTheEndFailsInTheUsersLanguage()
    {
        QWidget window;
        LockWaitIndicator indicator(&window);
        window.show();
        QueryBuilder::open()->setBusyTimeout(100); // keeps the retries short
        holdTheLock();
        Translator::instance().setLocale("ar");
        // This is also an expectation: Qt Test fails the test if no such warning arrives. The log
        // keeps SQLite's English text while the user gets the translated message checked below.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("DB_LOCKED: database is locked"));
        try {
            QueryBuilder::table("t").insert({{"v", "page"}});
            QFAIL("the write must fail while the lock is held");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QString("DB_LOCKED"));
            QCOMPARE(t(error.message()),
                     QString("قاعدة البيانات مستخدمة من برنامج آخر. يُرجى المحاولة مرة أخرى بعد قليل."));
            QVERIFY(error.details().toObject().value("sqlite").toString().contains("database is locked"));
        }
        QVERIFY(!indicator.isVisible());
        m_holder->execute("ROLLBACK");
        // Zero shows that the failed insert left nothing behind, since the holder's own row was
        // just rolled back.
        QCOMPARE(QueryBuilder::table("t").count(), 0);
    }

    void knownFailuresHaveArabicTexts_data()
    {
        QTest::addColumn<int>("sqliteCode");
        QTest::addColumn<QString>("code"); // empty: not a known failure
        QTest::newRow("busy") << SQLITE_BUSY << "DB_LOCKED";
        // An extended code carries its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
        // and 517 & 0xff is 5, SQLITE_BUSY. Such codes must map like their primary one.
        QTest::newRow("busy snapshot") << SQLITE_BUSY_SNAPSHOT << "DB_LOCKED";
        QTest::newRow("locked") << SQLITE_LOCKED << "DB_LOCKED";
        QTest::newRow("disk full") << SQLITE_FULL << "DB_DISK_FULL";
        QTest::newRow("read-only") << SQLITE_READONLY << "DB_READ_ONLY";
        QTest::newRow("read-only file moved") << SQLITE_READONLY_DBMOVED << "DB_READ_ONLY";
        QTest::newRow("not a database") << SQLITE_NOTADB << "DB_NOT_A_DATABASE";
        QTest::newRow("corrupt") << SQLITE_CORRUPT << "DB_CORRUPT";
        QTest::newRow("constraint") << SQLITE_CONSTRAINT_UNIQUE << "";
    }
    void knownFailuresHaveArabicTexts()
    {
        QFETCH(int, sqliteCode);
        QFETCH(QString, code);
        // The warning is expected for known failures alone; announcing it for the constraint row
        // would fail that row, as nothing is logged there.
        if (!code.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sqlite says"));
        const auto known = knownDbFailure(SqlError("sqlite says", sqliteCode));
        QCOMPARE(known.has_value(), !code.isEmpty());
        if (!known)
            return;
        QCOMPARE(known->code(), code);
        QVERIFY2(Translator::instance().contains("ar", known->message()), qPrintable(known->message()));
    }

    void aFileThatIsNoDatabaseSaysSo()
    {
        // The old directory is released first because the assignment below builds the new one
        // before it drops the old, and two would exist at once.
        m_dir.reset();
        m_dir = std::make_unique<TestDataDir>();
        QFile file(m_dir->databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content matters: SQLite takes an empty file for a new, empty database, but 4096
        // bytes without its header are refused on the first read.
        file.write(QByteArray(4096, 'x'));
        file.close();
        try {
            QueryBuilder::table("t").count();
            QFAIL("a file that is no database must fail");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QString("DB_NOT_A_DATABASE"));
        }
    }
};

QTEST_MAIN(TestLockWait)
#include "tst_LockWait.moc"
