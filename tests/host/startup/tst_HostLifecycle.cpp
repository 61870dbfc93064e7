#include "IsolatedProfile.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// Start failures and the end of the program, in real processes of the test host.
class tst_HostLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void printJobOutlivesTheMainWindow();
    void failedStartWritesOneLineAndExits101();
    void foldersArePrivateFromTheFirstStart();
};

void tst_HostLifecycle::printJobOutlivesTheMainWindow()
{
    IsolatedProfile profile;
    QProcess host;
    host.setProcessEnvironment(profile.environment());
    host.start(QUVENDA_TEST_HOST, {"--close-with-job"});
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += host.readAllStandardOutput()).contains("window closed"), 10000);
    QCOMPARE(host.state(), QProcess::Running);

    // With no main window left, a second start changes nothing and still leaves with 0.
    QProcess second;
    second.setProcessEnvironment(profile.environment());
    second.start(QUVENDA_TEST_HOST);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(host.state(), QProcess::Running);

    QVERIFY(host.waitForFinished(10000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
    output += host.readAllStandardOutput();
    // The process waits for the job, and the bridge is stopped as the event loop ends.
    const qsizetype closed = output.indexOf("window closed");
    const qsizetype done = output.indexOf("job done");
    const qsizetype stopped = output.indexOf("bridge stopped");
    QVERIFY2(closed >= 0 && done > closed && stopped > done, output.constData());
    QCOMPARE(output.count("bridge stopped"), 1);
}

void tst_HostLifecycle::failedStartWritesOneLineAndExits101()
{
    IsolatedProfile profile;
    QProcess host;
    host.setProcessEnvironment(profile.environment());
    host.start(QUVENDA_TEST_HOST, {"--fail-page"});
    QVERIFY(host.waitForFinished(10000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 101);
    const QList<QByteArray> lines = host.readAllStandardError().split('\n');
    QCOMPARE(lines.count("quvenda: building the application failed: the page has no database"), 1);
    for (const QByteArray &line : lines)
        QVERIFY2(!line.startsWith("[startup]"), "a failed start has no window to report");
    QVERIFY(host.readAllStandardOutput().isEmpty());
}

// The page of this start fails before anything is written to local storage or the database:
// the two folders exist already, readable by their owner only.
void tst_HostLifecycle::foldersArePrivateFromTheFirstStart()
{
    IsolatedProfile profile;
    const QString config = profile.path() + "/config/com.qx.quvenda";
    QVERIFY(!QFileInfo::exists(config) && !QFileInfo::exists(profile.dataDir()));
    QProcess host;
    host.setProcessEnvironment(profile.environment());
    host.start(QUVENDA_TEST_HOST, {"--fail-page"});
    QVERIFY(host.waitForFinished(10000));
    QCOMPARE(host.exitCode(), 101);
    for (const QString &folder : {config, profile.dataDir()}) {
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        const QFile::Permissions modes = QFileInfo(folder).permissions();
        QVERIFY(modes.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(int(modes & 0x00FF), 0); // nothing for the group or others
    }
}

QTEST_GUILESS_MAIN(tst_HostLifecycle)
#include "tst_HostLifecycle.moc"
