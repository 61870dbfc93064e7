/*
 * Feeds SQLite result codes to knownDbFailure and checks which application error comes back. Each
 * row of codes_data pairs one code with the AppError code it must become, and an empty string
 * means that no known error may come back. The codes test builds an SqlError from the number and
 * the engine's own text for it, then checks the choice made, that this text is absent from the
 * message, and that the number is kept in the details. No database is opened.
 */
#include "app/data/KnownDbFailure.h"

#include "host/sql/SqlError.h"

#include <QJsonObject>
#include <QtTest>

#include <sqlite3.h>

// SQLite's failures that a shop can act on reach the user as the system's own errors; the
// engine's words stay in the details and the log.
class TestKnownDbFailure : public QObject
{
    Q_OBJECT

private slots:
    void codes_data()
    {
        QTest::addColumn<int>("sqlite");
        QTest::addColumn<QString>("code");
        QTest::newRow("busy") << SQLITE_BUSY << "DB_LOCKED";
        QTest::newRow("locked by a shared cache") << SQLITE_LOCKED_SHAREDCACHE << "DB_LOCKED";
        QTest::newRow("full") << SQLITE_FULL << "DB_DISK_FULL";
        QTest::newRow("read-only") << SQLITE_READONLY << "DB_READ_ONLY";
        QTest::newRow("read-only folder of the journal") << SQLITE_READONLY_DIRECTORY << "DB_READ_ONLY";
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << "DB_READ_ONLY";
        QTest::newRow("cannot open: the folder is missing or refused") << SQLITE_CANTOPEN_ISDIR << "DB_READ_ONLY";
        QTest::newRow("cannot open the full path") << SQLITE_CANTOPEN_FULLPATH << "DB_READ_ONLY";
        QTest::newRow("permission") << SQLITE_PERM << "DB_READ_ONLY";
        QTest::newRow("not a database") << SQLITE_NOTADB << "DB_NOT_A_DATABASE";
        QTest::newRow("corrupt") << SQLITE_CORRUPT << "DB_CORRUPT";
        QTest::newRow("i/o") << SQLITE_IOERR << "DB_DISK_FULL";
        QTest::newRow("i/o: wal index cannot grow (4874)") << SQLITE_IOERR_SHMSIZE << "DB_DISK_FULL";
        QTest::newRow("i/o: write") << SQLITE_IOERR_WRITE << "DB_DISK_FULL";
        QTest::newRow("i/o: fsync") << SQLITE_IOERR_FSYNC << "DB_DISK_FULL";
        QTest::newRow("i/o: truncate") << SQLITE_IOERR_TRUNCATE << "DB_DISK_FULL";
        QTest::newRow("i/o: mmap") << SQLITE_IOERR_MMAP << "DB_DISK_FULL";
        // A failed read must leave the group of the plain i/o code. SQLITE_IOERR_READ is 266, that
        // is 10 + 1 * 256, so its low byte equals SQLITE_IOERR: only the full extended code tells
        // DB_CORRUPT from DB_DISK_FULL.
        QTest::newRow("i/o: read") << SQLITE_IOERR_READ << "DB_CORRUPT";
        QTest::newRow("i/o: short read") << SQLITE_IOERR_SHORT_READ << "DB_CORRUPT";
        QTest::newRow("i/o: damaged file system") << SQLITE_IOERR_CORRUPTFS << "DB_CORRUPT";
        QTest::newRow("i/o: lock") << SQLITE_IOERR_LOCK << "DB_LOCKED";
        QTest::newRow("i/o: wal index lock") << SQLITE_IOERR_SHMLOCK << "DB_LOCKED";
        QTest::newRow("i/o: wal index open") << SQLITE_IOERR_SHMOPEN << "DB_READ_ONLY";
        QTest::newRow("i/o: delete") << SQLITE_IOERR_DELETE << "DB_READ_ONLY";
        QTest::newRow("i/o: access") << SQLITE_IOERR_ACCESS << "DB_READ_ONLY";
        QTest::newRow("constraint stays the engine's") << SQLITE_CONSTRAINT_UNIQUE << "";
        QTest::newRow("misuse stays the engine's") << SQLITE_MISUSE << "";
    }
    void codes()
    {
        QFETCH(int, sqlite);
        QFETCH(QString, code);
        const std::optional<AppError> known = knownDbFailure(SqlError(QString::fromUtf8(sqlite3_errstr(sqlite)), sqlite));
        // An empty optional is compared as an empty string, which is what the rows that stay with
        // the engine expect.
        QCOMPARE(known ? known->code() : QString(), code);
        if (known) {
            QVERIFY(!known->message().contains(QString::fromUtf8(sqlite3_errstr(sqlite))));
            // The details must keep the extended code: 4874 comes back as 4874, not as its primary
            // code 10.
            QCOMPARE(known->details().toObject().value("sqlite_code").toInt(), sqlite);
        }
    }
};

QTEST_GUILESS_MAIN(TestKnownDbFailure)
#include "tst_KnownDbFailure.moc"
