/*
 * Checks when an automatic backup is due and how the runner reacts to that. The table-driven cases
 * call the pure schedule functions with explicit times, while the runner cases replace the clock
 * and hand the runner callbacks that count calls instead of making backups. A run passes from the
 * settings callback through the due rule to the create callback, then stores a stamp that the next
 * check reads back. Cases on the runner therefore depend on order: the clock is set first, then a
 * check runs, then time moves and a second check shows what the stamp changed.
 */
#include "app/backups/AutoBackupRunner.h"
#include "app/backups/AutoBackupSchedule.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/SessionStorage.h"
#include "support/ShellFixture.h"

#include <QtTest>

#include <cstdlib>
#include <ctime>

namespace {

// Builds the moment in the process's current time zone, so expected and actual values shift
// together on whatever machine runs the tests.
QDateTime local(int y, int m, int d, int h, int min, int s = 0, int ms = 0) { return QDateTime(QDate(y, m, d), QTime(h, min, s, ms)); }

// Runs in a time zone with clock changes (Europe/Berlin) for the life of a scope.
struct BerlinTime
{
    // Read by the member initializer, before the constructor body overwrites the variable.
    QByteArray old = qgetenv("TZ");
    // The C library caches the zone, so tzset() is needed for the new value to take effect.
    BerlinTime() { qputenv("TZ", "Europe/Berlin"); tzset(); }
    ~BerlinTime()
    {
        // qgetenv gives an empty array for an unset variable as well as an empty one, so both end
        // up unset here.
        if (old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", old);
        tzset();
    }
};

// Runner with recording callbacks. The lambdas capture `this`, so a Harness must stay where it was
// built; `runner` comes after `storage` and `settings` because it is constructed with a reference
// to the one and reads the other.
struct Harness
{
    SessionStorage storage;
    // An empty optional is what the signed-out case hands the runner. Of the figures, 30 is the
    // number passed to prune and 3 the number of tries a run makes.
    std::optional<AutoBackupSettings> settings = AutoBackupSettings{true, "daily", "02:00", 30, 3};
    // Counts attempts, not successes: it goes up before the callback may throw.
    int creates = 0;
    int failuresLeft = 0;
    QList<int> waits;
    QList<int> prunes;
    bool busy = false;
    AutoBackupRunner runner{[this] { return settings; }, storage};

    Harness()
    {
        runner.setCreateBackup([this] {
            ++creates;
            if (failuresLeft > 0) {
                --failuresLeft;
                throw AppError("disk full");
            }
        });
        // Records the delay instead of sleeping, so retries take no real time.
        runner.setWait([this](int ms) { waits.append(ms); });
        runner.setPrune([this](int keep) { prunes.append(keep); });
        runner.setBusy([this] { return busy; });
        // Runs both steps at once on the calling thread, so a test can check the outcome as soon
        // as runIfDue() returns.
        runner.setExecutor([](std::function<void()> work, std::function<void()> then) {
            work();
            then();
        });
    }
};

} // namespace

class TestAutoBackup : public QObject
{
    Q_OBJECT

private slots:
    void latestMoment_data()
    {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("latest");
        // 2025-03-04 is a Tuesday
        QTest::newRow("daily before the hour") << "daily" << "02:00" << local(2025, 3, 4, 1, 30) << local(2025, 3, 3, 2, 0);
        // The scheduled minute itself counts as reached.
        QTest::newRow("daily exactly at the hour") << "daily" << "02:00" << local(2025, 3, 4, 2, 0) << local(2025, 3, 4, 2, 0);
        // Weekly moments fall on Monday. At 10:00 on Monday 3 March the 23:00 one is still ahead,
        // so the answer is a week back, 24 February.
        QTest::newRow("weekly on monday morning") << "weekly" << "23:00" << local(2025, 3, 3, 10, 0) << local(2025, 2, 24, 23, 0);
        QTest::newRow("weekly later in the week") << "weekly" << "23:00" << local(2025, 3, 6, 10, 0) << local(2025, 3, 3, 23, 0);
        QTest::newRow("monthly just after") << "monthly" << "00:00" << local(2025, 3, 1, 0, 0, 5) << local(2025, 3, 1, 0, 0);
        // Monthly moments fall on the 1st; an hour too early on 1 March steps back to 1 February.
        QTest::newRow("monthly before the hour") << "monthly" << "10:00" << local(2025, 3, 1, 9, 0) << local(2025, 2, 1, 10, 0);
        QTest::newRow("unknown schedule is daily") << "hourly" << "02:00" << local(2025, 3, 4, 3, 0) << local(2025, 3, 4, 2, 0);
        QTest::newRow("missing minute") << "daily" << "7" << local(2025, 3, 4, 8, 0) << local(2025, 3, 4, 7, 0);
    }
    void latestMoment()
    {
        QFETCH(QString, schedule);
        QFETCH(QString, time);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, latest);
        QCOMPARE(autobackup::latestScheduledMoment(schedule, time, now), latest);
    }

    // A backup is due when the last run lies before the latest scheduled moment. At 01:30 on 4
    // March that moment is 3 March 02:00, so a run on 2 March 02:05 is too old and one on 3 March
    // 02:00 is enough.
    void dueRule_data()
    {
        QTest::addColumn<QDateTime>("lastRun");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        // A null last run is due at once, even before today's hour.
        QTest::newRow("never ran") << QDateTime() << local(2025, 3, 4, 1, 30) << true;
        QTest::newRow("ran after the moment") << local(2025, 3, 3, 2, 5) << local(2025, 3, 4, 1, 30) << false;
        QTest::newRow("ran the day before") << local(2025, 3, 2, 2, 5) << local(2025, 3, 4, 1, 30) << true;
        QTest::newRow("ran exactly at the moment") << local(2025, 3, 3, 2, 0) << local(2025, 3, 4, 1, 30) << false;
        QTest::newRow("checked exactly at the moment") << local(2025, 3, 3, 2, 0) << local(2025, 3, 4, 2, 0) << true;
        QTest::newRow("ten minutes after a run") << local(2025, 3, 4, 2, 0, 10) << local(2025, 3, 4, 2, 10, 10) << false;
    }
    void dueRule()
    {
        QFETCH(QDateTime, lastRun);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        QCOMPARE(autobackup::isAutoBackupDue("daily", "02:00", lastRun, now), due);
    }

    void clockChanges()
    {
        // Must come before the local times below are built, since they are read in the zone then
        // in force.
        BerlinTime berlin;
        // 2024-03-31: 02:00 to 03:00 does not exist; the 02:30 backup still falls that night
        const QDateTime spring = autobackup::latestScheduledMoment("daily", "02:30", QDateTime(QDate(2024, 3, 31), QTime(4, 0)));
        QVERIFY(spring.isValid());
        // Only the date is compared, because 02:30 itself cannot be represented that night.
        QCOMPARE(spring.date(), QDate(2024, 3, 31));
        QVERIFY(autobackup::isAutoBackupDue("daily", "02:30", QDateTime(QDate(2024, 3, 30), QTime(2, 35)),
                                            QDateTime(QDate(2024, 3, 31), QTime(4, 0))));
        // 2024-10-27: 02:30 happens twice; a backup at the first one is not repeated at the second
        const QDateTime firstPass = QDateTime::fromString("2024-10-27T00:31:00Z", Qt::ISODate);  // 02:31 summer time
        const QDateTime secondPass = QDateTime::fromString("2024-10-27T01:40:00Z", Qt::ISODate); // 02:40 winter time
        // The first pass is 00:31 UTC. Were the later 02:30 (01:30 UTC) taken as the moment, that
        // run would look too old and a second backup would follow.
        QVERIFY(!autobackup::isAutoBackupDue("daily", "02:30", firstPass, secondPass));
    }

    void checkRunsAndRemembers()
    {
        FakeClock clock(local(2025, 3, 4, 2, 0, 10));
        ScopedClock scoped(clock);
        Harness h;
        h.runner.runIfDue();
        QCOMPARE(h.creates, 1);
        QCOMPARE(h.prunes, QList<int>{30});
        // The stamp is kept in UTC with milliseconds, although the clock was set in local time.
        QCOMPARE(h.storage.getItem("lastAutoBackupAt"), clock.now().toUTC().toString(Qt::ISODateWithMs));
        clock.advanceSecs(600);
        // At 02:10:10 the latest moment is still 02:00, and the stamp of 02:00:10 is past it.
        h.runner.runIfDue();
        QCOMPARE(h.creates, 1);
    }

    // Signing out keeps the stamp with the device keys: cashiers signing in and out all day
    // add no backups, and the next one comes at the next scheduled moment.
    void stampSurvivesSignOut()
    {
        FakeClock clock(local(2025, 3, 4, 2, 0, 10));
        ScopedClock scoped(clock);
        ShellFixture fixture;
        fixture.signInAdmin();
        int creates = 0;
        // The settings callback answers the same whether or not anyone is signed in, so only the
        // stored stamp can hold back a further backup.
        AutoBackupRunner runner{[] { return AutoBackupSettings{true, "daily", "02:00", 30, 3}; }, LocalStorage::shared()};
        runner.setCreateBackup([&] { ++creates; });
        runner.setPrune([](int) {});
        runner.setBusy([] { return false; });
        runner.setExecutor([](std::function<void()> work, std::function<void()> then) {
            work();
            then();
        });
        runner.runIfDue();
        QCOMPARE(creates, 1);
        const QString stamp = LocalStorage::shared().getItem(AutoBackupRunner::LastRunKey);
        QCOMPARE(stamp, clock.now().toUTC().toString(Qt::ISODateWithMs));
        // The rounds check at 02:10:10, 02:20:10 and 02:30:10, all well before the next day's
        // moment.
        for (int round = 0; round < 3; ++round) {
            clock.advanceSecs(600);
            fixture.session->auth().logout();
            // Read while signed out, before a new login could write anything.
            QCOMPARE(LocalStorage::shared().getItem(AutoBackupRunner::LastRunKey), stamp);
            fixture.session->auth().login("admin", "secret1");
            runner.runIfDue();
            QCOMPARE(creates, 1);
        }
        // The stamp is on the device's file, so a new start reads it too.
        QCOMPARE(LocalStorage(LocalStorage::defaultFilePath()).getItem(AutoBackupRunner::LastRunKey), stamp);
        clock.set(local(2025, 3, 5, 2, 0, 10));
        runner.runIfDue();
        QCOMPARE(creates, 2);
    }

    void threeFailingTries()
    {
        FakeClock clock(local(2025, 3, 4, 3, 0));
        ScopedClock scoped(clock);
        Harness h;
        // More failures than tries, so every attempt of the first check throws.
        h.failuresLeft = 10;
        // Has to be registered before the run; the test also fails if this warning never appears.
        QTest::ignoreMessage(QtWarningMsg, "[auto-backup] failed after retries: disk full");
        h.runner.runIfDue();
        QCOMPARE(h.creates, 3);
        // Waits come between tries only: 1500 ms after the first, 3000 ms after the second, none
        // after the last.
        QCOMPARE(h.waits, (QList<int>{1500, 3000}));
        QVERIFY(h.prunes.isEmpty());
        // No stamp after a failed run, which is why the next check is due although the clock has
        // not moved.
        QVERIFY(h.storage.getItem("lastAutoBackupAt").isNull());
        QVERIFY(!h.runner.isRunning());
        // the next check starts again with a full set of tries; the second one succeeds
        h.failuresLeft = 1;
        h.waits.clear();
        h.runner.runIfDue();
        // Three attempts from the first check plus two here: the fourth throws, the fifth
        // succeeds.
        QCOMPARE(h.creates, 5);
        QCOMPARE(h.waits, QList<int>{1500});
        QVERIFY(!h.storage.getItem("lastAutoBackupAt").isNull());
    }

    // With no stamp stored a backup would be due in each row, so a count of zero comes from the
    // one condition changed.
    void skippedChecks_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("signed out") << "signed out";
        QTest::newRow("switched off") << "off";
        QTest::newRow("another operation runs") << "busy";
    }
    void skippedChecks()
    {
        QFETCH(QString, why);
        FakeClock clock(local(2025, 3, 4, 3, 0));
        ScopedClock scoped(clock);
        Harness h;
        // Changing the fields after construction works because the callbacks read them at each
        // call.
        if (why == "signed out")
            h.settings.reset();
        else if (why == "off")
            h.settings->enabled = false;
        else
            h.busy = true;
        h.runner.runIfDue();
        QCOMPARE(h.creates, 0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAutoBackup)
#include "tst_AutoBackup.moc"
