#include "host/sql/SqlError.h"
#include "host/sql/SqliteConnection.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

// Reading only the first row: the statement stops there, and stopping leaves nothing behind;
// values bound as written.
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

    // Row by row: the rows in order, as many as the reader takes, with their values as stored.
    void rowByRow_data()
    {
        QTest::addColumn<int>("take"); // the rows after which the reader stops; -1: all
        QTest::addColumn<QStringList>("names");
        QTest::newRow("to the end") << -1 << QStringList{"c", "b", "a"};
        QTest::newRow("stopped after two") << 2 << QStringList{"c", "b"};
        QTest::newRow("stopped at the first") << 1 << QStringList{"c"};
    }
    void rowByRow()
    {
        QFETCH(int, take);
        QFETCH(QStringList, names);
        for (int round = 0; round < 2; ++round) { // the second round runs the cached statement
            QStringList read;
            QVariantList ids, beyond;
            m_db->selectEach("SELECT id, name FROM t WHERE id > ? ORDER BY id DESC", {0}, [&](const SqlCursorRow &row) {
                ids << row.value(0);
                read << row.value(1).toString();
                beyond << row.value(2);
                return take < 0 || read.size() < take;
            });
            QCOMPARE(read, names);
            QCOMPARE(beyond, QVariantList(names.size(), QVariant())); // no column past the row's own
            QCOMPARE(ids.first().typeId(), int(QMetaType::LongLong));
            QCOMPARE(ids.first().toLongLong(), 3);
        }
    }

    // A cursor row reads each kind of stored value, and a missing column, as SqlRow reads the
    // same cell: the row-by-row readers take some types in place, the rest through QVariant.
    void cursorReadsAsStoredRows_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("integer") << "7";
        QTest::newRow("negative integer") << "-9000000000";
        QTest::newRow("real") << "2.5";
        QTest::newRow("real near the next whole") << "2.999";
        QTest::newRow("numeric text") << "'12'";
        QTest::newRow("decimal text") << "'3.9'";
        QTest::newRow("word") << "'كرتون'";
        QTest::newRow("empty text") << "''";
        QTest::newRow("null") << "NULL";
        QTest::newRow("blob") << "x'3132'";
    }
    void cursorReadsAsStoredRows()
    {
        QFETCH(QString, expression);
        const QString sql = QStringLiteral("SELECT %1 AS v").arg(expression);
        const SqlRow stored = m_db->select(sql).first();
        // Each reading of column 0 and of column 1 (past the row's own), as text.
        const auto readings = [](const auto &row) {
            QStringList read;
            for (const int column : {0, 1})
                read << QString::number(row.toInt(column, 42)) << QString::number(row.toDouble(column, 4.5), 'g', 17)
                     << row.text(column) << (row.text(column).isNull() ? "null" : "text");
            return read;
        };
        QList<QStringList> cursor;
        QList<std::optional<QByteArray>> bytes; // a text's bytes in place, nothing else
        m_db->selectEach(sql, {}, [&](const SqlCursorRow &row) {
            cursor << readings(row);
            for (const int column : {0, 1}) {
                const std::optional<QByteArrayView> held = row.utf8(column);
                bytes << (held ? std::optional(held->toByteArray()) : std::nullopt);
            }
            return true;
        });
        QCOMPARE(cursor, QList<QStringList>{readings(stored)});
        const bool isText = stored.value(0).typeId() == QMetaType::QString;
        QCOMPARE(bytes, (QList<std::optional<QByteArray>>{isText ? std::optional(stored.text(0).toUtf8()) : std::nullopt,
                                                         std::nullopt}));
    }

    // A statement stopped early must not keep its read open: another connection could then
    // never write (SQLite's "database is locked").
    void aStoppedReadHoldsNoLock_data()
    {
        QTest::addColumn<bool>("rowByRow");
        QTest::newRow("first row only") << false;
        QTest::newRow("row by row, stopped") << true;
    }
    void aStoppedReadHoldsNoLock()
    {
        QFETCH(bool, rowByRow);
        if (rowByRow)
            m_db->selectEach("SELECT * FROM t ORDER BY id", {}, [](const SqlCursorRow &) { return false; });
        else
            QCOMPARE(m_db->selectFirst("SELECT * FROM t ORDER BY id").size(), 1);
        QVERIFY(!m_db->inTransaction());
        auto other = SqliteConnection::openFile(m_path, SqlConnectionOptions{0, 10});
        QCOMPARE(other->execute("INSERT INTO t (name) VALUES (?)", {QStringLiteral("d")}).rowsAffected, 1);
        QCOMPARE(m_db->select("SELECT COUNT(*) AS n FROM t").first().toInt("n"), 4);
    }

    // Texts are bound from one buffer the connection keeps: each value must come back as it
    // was written, whatever ran before it, beside other texts of the same run, and an empty
    // text must stay a text.
    void valuesComeBackAsBound_data()
    {
        QTest::addColumn<QVariantList>("values");
        const QString lone = QString(QChar(0xD800)) + QStringLiteral("x"); // a lone surrogate
        QTest::newRow("empty text is not null") << QVariantList{QString(""), QString(), QStringLiteral("a")};
        QTest::newRow("Arabic and emoji") << QVariantList{QStringLiteral("مرحبا"), QStringLiteral("\U0001F600"), QStringLiteral("z")};
        QTest::newRow("three texts of one run") << QVariantList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
        QTest::newRow("larger than any run before") << QVariantList{QString(5000, QChar(0x0628)), QString(3000, 'x'), QStringLiteral("end")};
        QTest::newRow("lone surrogate as QString writes it") << QVariantList{lone, QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("texts beside other types") << QVariantList{QByteArray("\x00\x01", 2), QDate(2026, 12, 17), QStringLiteral("t")};
        QTest::newRow("numbers and a text") << QVariantList{qint64(7), 2.5, QStringLiteral("n")};
    }
    void valuesComeBackAsBound()
    {
        QFETCH(QVariantList, values);
        m_db->executeScript("CREATE TABLE v (a, b, c)");
        const QString insert = QStringLiteral("INSERT INTO v (a, b, c) VALUES (?, ?, ?)");
        // A run before leaves the buffer holding other bytes.
        m_db->execute(insert, {QString(200, 'q'), QStringLiteral("stale"), QString()});
        m_db->execute("DELETE FROM v");
        m_db->execute(insert, values);
        m_db->execute(insert, values); // the cached statement, bound again
        const SqlRows rows = m_db->select("SELECT a, b, c, typeof(a) AS ta, typeof(b) AS tb FROM v");
        QCOMPARE(rows.size(), 2);
        for (const SqlRow &row : rows) {
            for (int i = 0; i < 3; ++i) {
                const QVariant &written = values.at(i);
                const QVariant read = row.value(i);
                switch (written.typeId()) {
                case QMetaType::QString: // a null text is written as an empty one
                    QCOMPARE(read.toString().toUtf8(), written.toString().toUtf8());
                    break;
                case QMetaType::QByteArray:
                    QCOMPARE(read.toByteArray(), written.toByteArray());
                    break;
                case QMetaType::QDate:
                    QCOMPARE(read.toString(), written.toString());
                    break;
                default:
                    QCOMPARE(read.toDouble(), written.toDouble());
                }
            }
            if (values.first().typeId() == QMetaType::QString && values.first().toString().isEmpty())
                QCOMPARE(row.text("ta"), QStringLiteral("text"));
            if (values.at(1).typeId() == QMetaType::QString)
                QCOMPARE(row.text("tb"), QStringLiteral("text"));
        }
    }

    // Another connection's write lock: a connection with patience waits and then writes once
    // the lock is given back; with no patience, or with a lock held past it, it fails busy and
    // writes nothing. Patience set later counts as set at opening.
    void waitsForAnotherWritersLock_data()
    {
        QTest::addColumn<int>("patienceMs");
        QTest::addColumn<bool>("setLater");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("writes");
        QTest::newRow("lock given back within patience") << 5000 << false << 150 << true;
        QTest::newRow("patience set after opening") << 5000 << true << 150 << true;
        QTest::newRow("no patience") << 0 << false << 1000 << false;
        QTest::newRow("lock held past patience") << 50 << false << 1500 << false;
    }
    void waitsForAnotherWritersLock()
    {
        QFETCH(int, patienceMs);
        QFETCH(bool, setLater);
        QFETCH(int, holdMs);
        QFETCH(bool, writes);
        m_db->executeScript("PRAGMA journal_mode = WAL");
        auto waiter = SqliteConnection::openFile(m_path, SqlConnectionOptions{setLater ? 0 : patienceMs, 10});
        if (setLater)
            waiter->setBusyTimeout(patienceMs);
        QCOMPARE(waiter->busyTimeout(), patienceMs);
        m_db->execute("BEGIN IMMEDIATE");
        std::atomic<bool> done{false};
        QString failure;
        std::thread other([&] {
            try {
                waiter->execute("INSERT INTO t (name) VALUES ('waited')");
            } catch (const SqlError &error) {
                failure = error.message();
            }
            done = true;
        });
        QThread::msleep(holdMs);
        const bool finishedWhileHeld = done;
        m_db->execute("COMMIT");
        other.join();
        QCOMPARE(finishedWhileHeld, !writes);
        QCOMPARE(failure.isEmpty(), writes);
        if (!writes)
            QVERIFY2(failure.contains(QLatin1String("locked")), qPrintable(failure));
        QCOMPARE(m_db->select("SELECT COUNT(*) AS n FROM t WHERE name = 'waited'").first().toInt("n"), writes ? 1 : 0);
    }

    // Failures keep their meaning on the one-row path.
    void failuresStillReachTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->selectFirst("SELECT * FROM nowhere"));
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->selectFirst("SELECT * FROM t WHERE id = ?"));
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->selectFirst("SELECT 1; SELECT 2"));
        QCOMPARE(m_db->selectFirst("SELECT * FROM t WHERE id = ?", {2}).first().text("name"), QStringLiteral("b"));
    }

    // A database taken whole from another file: another connection reads the new content at
    // once, the write-ahead log stays on, and inside a transaction or from a file that is no
    // database nothing changes.
    void replacedWholeByAnotherFile()
    {
        m_db->execute("PRAGMA journal_mode = WAL");
        const QString source = m_dir.filePath(QStringLiteral("source%1.db").arg(QFileInfo(m_path).baseName()));
        {
            const auto other = SqliteConnection::openFile(source);
            other->executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                                 "INSERT INTO t (name) VALUES ('new');"
                                 "CREATE TABLE u (x)");
        }
        const auto reader = SqliteConnection::openFile(m_path);
        QCOMPARE(reader->select("SELECT COUNT(*) AS n FROM t").first().toInt("n"), 3);

        m_db->execute("BEGIN");
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->replaceWithFile(source));
        m_db->execute("ROLLBACK");
        QFile junk(m_dir.filePath(QStringLiteral("junk.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write(QByteArray(8192, 'x')) == 8192);
        junk.close();
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db->replaceWithFile(junk.fileName()));
        QCOMPARE(m_db->select("SELECT COUNT(*) AS n FROM t").first().toInt("n"), 3);

        m_db->replaceWithFile(source);
        QCOMPARE(m_db->select("SELECT name FROM t").first().text("name"), QStringLiteral("new"));
        QCOMPARE(reader->select("SELECT name FROM t").first().text("name"), QStringLiteral("new"));
        QCOMPARE(reader->select("SELECT COUNT(*) AS n FROM u").first().toInt("n"), 0);
        QCOMPARE(m_db->select("PRAGMA journal_mode").first().text(0), QStringLiteral("wal"));
        QCOMPARE(m_db->select("PRAGMA integrity_check").first().text(0), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(TestSqliteConnection)
#include "tst_SqliteConnection.moc"
