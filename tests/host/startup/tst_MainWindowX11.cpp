#include "IsolatedProfile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

// The real program on a real X server (Xvfb) with a window manager (openbox), both started
// by the test on a free display. Skipped when the tools are not installed.
class tst_MainWindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowIsMaximizedAndSecondStartBringsItBack();

private:
    QString tool(const QString &name) const { return QStandardPaths::findExecutable(name); }
    QByteArray run(const QString &program, const QStringList &arguments) const;
    QString windowState(const QString &window) const { return QString::fromUtf8(run("xprop", {"-id", window, "_NET_WM_STATE"})); }
    QString findWindow() const;

    QString m_display;
    QProcess m_xvfb;
    QProcess m_windowManager;
};

QByteArray tst_MainWindowX11::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    process.setProcessEnvironment(env);
    process.start(tool(program), arguments);
    process.waitForFinished(5000);
    return process.readAllStandardOutput();
}

QString tst_MainWindowX11::findWindow() const
{
    const QStringList ids = QString::fromUtf8(run("xdotool", {"search", "--name", "^quvenda$"})).split('\n', Qt::SkipEmptyParts);
    return ids.isEmpty() ? QString() : ids.last();
}

void tst_MainWindowX11::initTestCase()
{
    for (const char *name : {"Xvfb", "openbox", "xprop", "xdotool"}) {
        if (tool(name).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(name)));
    }
    for (int number = 90; number < 200 && m_display.isEmpty(); ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            m_display = QStringLiteral(":%1").arg(number);
    }
    QVERIFY2(!m_display.isEmpty(), "no free display number");
    m_xvfb.start(tool("Xvfb"), {m_display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    QVERIFY(m_xvfb.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists("/tmp/.X11-unix/X" + m_display.mid(1)), 10000);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.start(tool("openbox"), {});
    QVERIFY(m_windowManager.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"), 10000);
}

void tst_MainWindowX11::cleanupTestCase()
{
    for (QProcess *process : {&m_windowManager, &m_xvfb}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }
}

void tst_MainWindowX11::mainWindowIsMaximizedAndSecondStartBringsItBack()
{
    IsolatedProfile profile;
    QProcessEnvironment env = profile.environment("xcb");
    env.insert("DISPLAY", m_display);

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QUVENDA_BINARY);
    QVERIFY(program.waitForStarted(5000));

    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = findWindow()).isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(windowState(window).contains("_NET_WM_STATE_MAXIMIZED_VERT"), 10000);
    QVERIFY(windowState(window).contains("_NET_WM_STATE_MAXIMIZED_HORZ"));
    QVERIFY(run("xprop", {"-id", window, "WM_NAME"}).contains("\"quvenda\""));

    // Minimised, then brought back by a second start, which leaves at once with code 0.
    run("xdotool", {"windowminimize", "--sync", window});
    QTRY_VERIFY_WITH_TIMEOUT(windowState(window).contains("_NET_WM_STATE_HIDDEN"), 10000);
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QUVENDA_BINARY);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(!second.readAllStandardError().contains("[startup]"));
    QTRY_VERIFY_WITH_TIMEOUT(!windowState(window).contains("_NET_WM_STATE_HIDDEN"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(run("xdotool", {"getactivewindow"})).trimmed(), window, 10000);
    QVERIFY(windowState(window).contains("_NET_WM_STATE_MAXIMIZED_VERT"));

    // Closing the last window ends the program.
    run("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QString errors = QString::fromUtf8(program.readAllStandardError());
    static const QRegularExpression line(QStringLiteral("^\\[startup\\] native init -> window ready in (\\d+) ms$"),
                                         QRegularExpression::MultilineOption);
    int lines = 0;
    for (auto match = line.globalMatch(errors); match.hasNext(); match.next())
        ++lines;
    QCOMPARE(errors.count("[startup]"), 1);
    QCOMPARE(lines, 1);
    qInfo("%s", qPrintable(line.match(errors).captured(0)));
}

QTEST_GUILESS_MAIN(tst_MainWindowX11)
#include "tst_MainWindowX11.moc"
