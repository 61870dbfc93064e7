#include "app/backups/ServerRowBatches.h"
#include "app/core/AppError.h"
#include "app/data/AccessQueue.h"
#include "app/data/QueuedConnection.h"
#include "host/sql/SqlConnection.h"
#include "host/sql/SqlError.h"

#include <QtTest>

#include <atomic>
#include <sqlite3.h>

namespace {

// What the server was asked: the batches of more than one row it refuses with `failure`,
// and the rows on their own, refused too when `rowsFail` (a row of a deadlocked batch goes in).
struct Runs
{
    std::optional<SqlError> failure;
    bool rowsFail = false;
    std::atomic<int> batches{0};
    std::atomic<int> singles{0};
};

class FakeStatement final : public SqlRepeatedStatement
{
public:
    FakeStatement(Runs &runs, int placeholders) : m_runs(runs), m_placeholders(placeholders) {}
    void bindNull(int) override {}
    void bindInteger(int, qint64) override {}
    void bindReal(int, double) override {}
    void bindText(int, QByteArrayView) override {}
    void bindBlob(int, QByteArrayView) override {}
    void run() override
    {
        if (m_placeholders == Columns) {
            ++m_runs.singles;
            if (m_runs.rowsFail)
                throw *m_runs.failure;
            return;
        }
        ++m_runs.batches;
        if (m_runs.failure)
            throw *m_runs.failure;
    }
    static constexpr int Columns = 2;

private:
    Runs &m_runs;
    int m_placeholders;
};

// A server connection that only takes repeated INSERTs.
class FakeServer final : public SqlConnection
{
public:
    explicit FakeServer(Runs &runs) : m_runs(runs) {}
    SqlRows select(const QString &, SqlValueView) override { return {}; }
    SqlExecResult execute(const QString &, SqlValueView) override { return {}; }
    void executeScript(const QString &) override {}
    std::unique_ptr<SqlRepeatedStatement> prepareRepeated(const QString &sql) override
    {
        return std::make_unique<FakeStatement>(m_runs, int(sql.count(u'?')));
    }
    const QString &path() const override { return m_path; }
    qint64 openedAtMs() const override { return 0; }
    bool inTransaction() const override { return true; }
    void setBusyTimeout(int) override {}
    int busyTimeout() const override { return 0; }

private:
    Runs &m_runs;
    QString m_path = QStringLiteral("fake");
};

} // namespace

// How the server's batch writer meets a refused batch: a refusal is looked for row by row to
// name the row; a deadlock, which undid the whole transaction, writes nothing more.
class TestServerRowBatches : public QObject
{
    Q_OBJECT

private slots:
    void refusedBatch_data()
    {
        QTest::addColumn<int>("serverCode");
        QTest::addColumn<int>("singles");
        QTest::addColumn<QString>("message");
        QTest::newRow("a duplicate: the rows go again one by one")
            << 1062 << 1 << QStringLiteral("refused row 1");
        // the rows written one by one would each be kept on their own
        QTest::newRow("a deadlock: nothing more is written") << 1213 << 0 << QStringLiteral("Deadlock found");
    }
    void refusedBatch()
    {
        QFETCH(int, serverCode);
        QFETCH(int, singles);
        QFETCH(QString, message);
        Runs runs;
        runs.failure.emplace(serverCode == 1213 ? QStringLiteral("Deadlock found") : QStringLiteral("Duplicate entry"),
                             serverCode == 1213 ? SQLITE_ERROR : SQLITE_CONSTRAINT, serverCode);
        runs.rowsFail = serverCode != 1213;
        AccessQueue queue;
        QueuedConnection connection(QStringLiteral("fake"), SqlLease(nullptr, std::make_unique<FakeServer>(runs)), queue);
        AccessQueue::Turn turn(queue); // the restoring thread's, as in a restore
        QString refused;
        {
            ServerRowBatches batches(connection, 1 << 24, [](const SqlError &, const QString &row) {
                throw AppError(QStringLiteral("refused row ") + row, QStringLiteral("BACKUP_ROW_REFUSED"));
            });
            batches.reshape(FakeStatement::Columns, QStringLiteral("INSERT INTO t (id, name) VALUES "), 0);
            std::vector<JsonScalar> row(2);
            row[0].kind = JsonScalar::Kind::Integer;
            row[0].integer = 1;
            const QByteArray bytes;
            try {
                for (int i = 0; i < 5; ++i)
                    QVERIFY(batches.add(row, bytes, i + 1));
                batches.finish();
            } catch (const std::exception &error) {
                refused = QString::fromUtf8(error.what());
            }
        }
        QCOMPARE(refused, message);
        QCOMPARE(runs.batches.load(), 1);
        QCOMPARE(runs.singles.load(), singles);
    }
};

QTEST_GUILESS_MAIN(TestServerRowBatches)
#include "tst_ServerRowBatches.moc"
