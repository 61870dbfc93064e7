/*
 * Exercises how progress turns into a percentage and how the list of backup files is paged,
 * searched, emptied and added to. The percentage cases drive a BackupProgressState alone. The
 * store cases each begin with a TestDataDir, put files in the backup folder or let the store make
 * one, and then read the store's own view of that folder. Creating a backup runs asynchronously,
 * so that case waits for the callback before it looks at the result.
 */
#include "BackupFixture.h"

#include "app/backups/BackupProgressState.h"
#include "app/backups/BackupStore.h"
#include "app/backups/LocalBackupStorage.h"
#include "app/data/FileStore.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The content is only four bytes, so whatever uses a planted file must manage with its name and
// never need a readable archive.
void plant(const QString &name) { fileStore().create(LocalBackupStorage::folder() + '/' + name, "QBE1"); }

} // namespace

class TestBackupStore : public QObject
{
    Q_OBJECT

private slots:
    void percentage_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        // The expected figures fit four equal steps of 25: three steps done give 75, and 26 of 52
        // tables add half a step, so 87.5 is shown as 88.
        QTest::newRow("restoring half the tables") << "restore" << 26 << 52 << 88;
        QTest::newRow("reading") << "read" << 0 << 0 << 0;
        QTest::newRow("decrypting") << "decrypt" << 0 << 0 << 25;
        QTest::newRow("done") << "done" << 0 << 0 << 100;
        // Uncapped, 70 of 52 would add about 34 to the 75 and pass 100.
        QTest::newRow("more done than total") << "restore" << 70 << 52 << 100;
        QTest::newRow("unknown step keeps the index") << "vacuum" << 0 << 0 << 0;
    }
    void percentage()
    {
        QFETCH(QString, step);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, percent);
        BackupProgressState state;
        state.start("restore", BackupOperations::restoreSteps());
        state.follow({step, done, total, "sales", {}});
        QCOMPARE(state.percent(), percent);
        QCOMPARE(BackupProgressState().percent(), 0);
    }

    void stepLabels()
    {
        QCOMPARE(BackupProgressState::stepLabel("snapshot"), QString("Reading data"));
        QCOMPARE(BackupProgressState::stepLabel("restore"), QString("Restoring data"));
        QCOMPARE(BackupProgressState::stepLabel("vacuum"), QString("vacuum"));
    }

    void pagingSearchAndDeleting()
    {
        TestDataDir dir;
        // The day is padded to two digits, giving twelve distinct names from 20250101 to 20250112.
        // With shop-copy.qbk that makes 13 files: one full page of 10 and a second of 3.
        for (int i = 1; i <= 12; ++i)
            plant(QString("quvenda-backup-202501%1-100000.qbk").arg(i, 2, 10, QChar('0')));
        plant("shop-copy.qbk");
        BackupStore store(BackupOperations::PermissionCheck{});
        store.resetTableData();
        store.paginate();
        QCOMPARE(store.total(), std::optional<int>(13));
        QCOMPARE(store.data().size(), 10);
        // The search must ignore both the spaces around the text and its letter case. It narrows
        // total() and data(), while all() goes on giving the 13 files.
        store.setSearch("  SHOP ");
        store.paginate();
        QCOMPARE(store.total(), std::optional<int>(1));
        QCOMPARE(store.data().first().name, QString("shop-copy.qbk"));
        QCOMPARE(store.all().size(), 13);
        // deleting the last row of page 2 steps back to page 1
        store.resetFilters();
        store.setPage(2, 10);
        store.paginate();
        QStringList pageTwo;
        for (const BackupRecord &record : store.data())
            pageTwo.append(record.name);
        QCOMPARE(pageTwo.size(), 3);
        // Read before the deletion, because the check at the end only asks that the key has grown,
        // not by how much.
        const int key = store.tableKey();
        const auto outcome = store.destroyMany(pageTwo);
        QCOMPARE(outcome.deleted.size(), 3);
        QCOMPARE(store.page(), 1);
        QCOMPARE(store.first(), 0);
        QCOMPARE(store.data().size(), 10);
        QVERIFY(store.tableKey() > key);
    }

    void createFollowsProgress()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        BackupStore store(BackupOperations::PermissionCheck{});
        QList<int> percents;
        // Percentages are kept only while the store is busy, so a signal sent once the operation
        // is over cannot break the ascending order checked below.
        connect(&store, &BackupStore::progressChanged, this, [&] {
            if (store.busy())
                percents.append(store.progress().percent());
        });
        bool finished = false;
        QString failure = "(not run)";
        store.create([&](const QString &error, const QString &) {
            finished = true;
            failure = error;
        });
        QVERIFY(store.busy());
        // a second operation while one runs is refused at once
        QString second;
        // The refusal is compared on the next line with no event loop in between, so the callback
        // has to run inside restore() itself.
        store.restore("x.qbk", {}, [&](const QString &error, const QString &) { second = error; });
        QCOMPARE(second, QString("Another backup operation is in progress"));
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
        QCOMPARE(failure, QString());
        QVERIFY(!store.busy());
        QVERIFY(!percents.isEmpty());
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        QCOMPARE(store.total(), std::optional<int>(1));
        QCOMPARE(store.lastSaved().name, store.data().first().name);
    }
};

QTEST_GUILESS_MAIN(TestBackupStore)
#include "tst_BackupStore.moc"
