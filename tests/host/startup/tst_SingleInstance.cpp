#include "IsolatedProfile.h"

#include <QProcess>
#include <QtTest>

// Two (or more) real processes of a host on one private profile.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOverAndBringsWindowForward_data();
    void secondStartHandsOverAndBringsWindowForward();
    void lockOfACrashedCopyIsTakenOver();
    void profilesDoNotShareTheLock();

private:
    // Starts the host and waits for its window to be up.
    bool startRunning(QProcess &process, const IsolatedProfile &profile, const QStringList &arguments = {});
    int startupLines(const QByteArray &stderrText) const { return stderrText.count("[startup] native init -> window ready in "); }
    void stop(QProcess &process);
};

bool tst_SingleInstance::startRunning(QProcess &process, const IsolatedProfile &profile, const QStringList &arguments)
{
    process.setProcessEnvironment(profile.environment());
    process.start(QUVENDA_TEST_HOST, arguments);
    if (!process.waitForStarted(5000))
        return false;
    QByteArray output;
    QDeadlineTimer deadline(10000);
    while (!output.contains("ready\n") && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
    }
    process.setProperty("output", output);
    return output.contains("ready\n");
}

void tst_SingleInstance::stop(QProcess &process)
{
    process.kill();
    process.waitForFinished(5000);
}

// The socket sits in the profile's own data folder; a folder whose path is too long for a
// socket's address uses a name in the temporary folder instead.
void tst_SingleInstance::secondStartHandsOverAndBringsWindowForward_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::newRow("socket in the data folder") << QStringLiteral("data");
    QTest::newRow("data folder too deep for a socket") << QStringLiteral("data/") + QString(120, QLatin1Char('d'));
}

void tst_SingleInstance::secondStartHandsOverAndBringsWindowForward()
{
    QFETCH(QString, dataFolder);
    IsolatedProfile profile(dataFolder);
    QProcess first;
    QVERIFY(startRunning(first, profile, {"--minimized"}));
    QVERIFY(first.property("output").toByteArray().contains("state minimized"));

    QProcess second;
    second.setProcessEnvironment(profile.environment());
    second.setWorkingDirectory(profile.path());
    QElapsedTimer clock;
    clock.start();
    second.start(QUVENDA_TEST_HOST, {"some", "arguments"});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    qInfo("second start left after %lld ms", static_cast<long long>(clock.elapsed()));
    QVERIFY2(!second.readAllStandardOutput().contains("ready"), "the second start must open no window");
    QCOMPARE(startupLines(second.readAllStandardError()), 0);

    // The running copy un-minimises its window (focus is checked under X, where a window
    // manager decides it).
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += first.readAllStandardOutput()).contains("state normal"), 5000);
    QCOMPARE(first.state(), QProcess::Running);
    stop(first);
    QCOMPARE(startupLines(first.readAllStandardError()), 1);
}

void tst_SingleInstance::lockOfACrashedCopyIsTakenOver()
{
    IsolatedProfile profile;
    QProcess crashed;
    QVERIFY(startRunning(crashed, profile));
    stop(crashed); // killed: its lock file and socket stay behind
    const QString lockPath = profile.dataDir() + "/com.qx.quvenda.lock";
    QVERIFY(QFile::exists(lockPath));
    // A longer id than any the new owner can have: its own must replace it whole.
    {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write("123456789012345678\n");
    }

    QProcess next;
    QVERIFY2(startRunning(next, profile), "a new start must take over the lock of a crashed copy");
    {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), QByteArray::number(next.processId()) + '\n');
    }
    QProcess another;
    another.setProcessEnvironment(profile.environment());
    another.start(QUVENDA_TEST_HOST);
    QVERIFY(another.waitForFinished(10000));
    QCOMPARE(another.exitCode(), 0);
    QCOMPARE(next.state(), QProcess::Running);
    stop(next);
}

void tst_SingleInstance::profilesDoNotShareTheLock()
{
    IsolatedProfile one;
    IsolatedProfile two;
    QProcess first;
    QProcess second;
    QVERIFY(startRunning(first, one));
    QVERIFY(startRunning(second, two));
    stop(first);
    stop(second);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
