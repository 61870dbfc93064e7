#include "IsolatedProfile.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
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
    void toolsDrawerOnTheFirstScreenAndOnADashboardPage();

private:
    QString tool(const QString &name) const { return QStandardPaths::findExecutable(name); }
    QByteArray run(const QString &program, const QStringList &arguments) const;
    QString windowState(const QString &window) const { return QString::fromUtf8(run("xprop", {"-id", window, "_NET_WM_STATE"})); }
    QString findWindow() const;
    QImage grab() const;
    QRect geometry(const QString &window) const;
    // Clicks the round tools button where it stands (bottom corner on the end side) and
    // tells whether the drawer slid in from the other side.
    bool toolsDrawerOpens(const QString &window, bool rtl) const;
    static QString localStorageItem(const IsolatedProfile &profile, const QString &key);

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
    // Only a shown window: Qt's client leader, an unmapped 1x1 window, carries the same name
    // and comes before or after the main window in the list depending on the window manager.
    const QStringList ids =
        QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--name", "^quvenda$"})).split('\n', Qt::SkipEmptyParts);
    return ids.isEmpty() ? QString() : ids.last();
}

void tst_MainWindowX11::initTestCase()
{
    for (const char *name : {"Xvfb", "openbox", "xprop", "xdotool"}) {
        if (tool(name).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(name)));
    }
    // The server takes a free display number itself and writes it out once it listens: a
    // number looked for here first could be taken by another run's server in between.
    m_xvfb.start(tool("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    QVERIFY(m_xvfb.waitForStarted(5000));
    // Both waits last as long as their program runs: a loaded machine may take long to start
    // them, and CTest's time limit bounds the test as a whole.
    QByteArray number;
    while (m_xvfb.state() == QProcess::Running && !(number += m_xvfb.readAllStandardOutput()).endsWith('\n'))
        m_xvfb.waitForReadyRead(200);
    QVERIFY2(number.endsWith('\n'), "the X server ended before it listened");
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.start(tool("openbox"), {});
    QVERIFY(m_windowManager.waitForStarted(5000));
    // The window manager names its check window on the root window once it manages the screen.
    bool managed = false;
    while (m_windowManager.state() == QProcess::Running
           && !(managed = run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id")))
        QTest::qWait(50);
    QVERIFY2(managed, "the window manager ended before it managed the screen");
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

QImage tst_MainWindowX11::grab() const
{
    QTemporaryDir dir;
    const QString file = dir.filePath("screen.png");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    process.setProcessEnvironment(env);
    process.start(QUVENDA_GRAB, {file});
    process.waitForFinished(10000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QRect tst_MainWindowX11::geometry(const QString &window) const
{
    const QString shell = QString::fromUtf8(run("xdotool", {"getwindowgeometry", "--shell", window}));
    QHash<QString, int> values;
    for (const QString &line : shell.split('\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return {values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT")};
}

bool tst_MainWindowX11::toolsDrawerOpens(const QString &window, bool rtl) const
{
    const QRect frame = geometry(window);
    // The button: 52 px round, 22 px from the bottom and from the end side.
    const int x = rtl ? frame.left() + 22 + 26 : frame.left() + frame.width() - 22 - 26;
    const int y = frame.top() + frame.height() - 22 - 26;
    const QImage before = grab();
    run("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"});
    QTest::qWait(700);
    const QImage after = grab();
    // The drawer's panel (340 px) comes in from the reading-start's opposite side, over a
    // dimmed backdrop.
    const int panelX = rtl ? frame.left() + 170 : frame.left() + frame.width() - 170;
    const int backdropX = frame.left() + frame.width() / 2;
    const int middle = frame.top() + frame.height() / 2;
    const auto brightness = [](QRgb pixel) { return qGray(pixel); };
    const bool dimmed = brightness(after.pixel(backdropX, middle)) + 30 < brightness(before.pixel(backdropX, middle));
    const bool panel = brightness(after.pixel(panelX, middle + 150)) > 235;
    if (!dimmed || !panel)
        qWarning() << "drawer not seen at" << x << y << "dimmed" << dimmed << "panel" << panel;
    return dimmed && panel;
}

QString tst_MainWindowX11::localStorageItem(const IsolatedProfile &profile, const QString &key)
{
    QFile file(profile.dataDir() + "/localStorage.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

void tst_MainWindowX11::toolsDrawerOnTheFirstScreenAndOnADashboardPage()
{
    if (tool("sqlite3").isEmpty())
        QSKIP("sqlite3 is not installed");
    IsolatedProfile profile;
    QProcessEnvironment env = profile.environment("xcb");
    env.insert("DISPLAY", m_display);
    const auto start = [&](QProcess &program, QString &window) {
        program.setProcessEnvironment(env);
        program.start(QUVENDA_BINARY);
        QVERIFY(program.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!(window = findWindow()).isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(windowState(window).contains("_NET_WM_STATE_MAXIMIZED_VERT"), 10000);
        run("xdotool", {"windowactivate", "--sync", window});
        QTest::qWait(3500); // the first boot celebrates before the loader goes
    };
    const auto stop = [&](QProcess &program, const QString &window) {
        run("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"});
        QVERIFY(program.waitForFinished(10000));
    };
    // The drawer opens on the Arabic page with the focus on the current language; the next
    // control is English. The reloaded page is English: the button stands bottom right and
    // the drawer comes in from the right.
    const auto switchToEnglish = [&](const QString &window) {
        QVERIFY(toolsDrawerOpens(window, true));
        run("xdotool", {"windowactivate", "--sync", window, "key", "Tab", "space"});
        QTRY_COMPARE_WITH_TIMEOUT(localStorageItem(profile, "locale"), QString("en"), 5000);
        QTest::qWait(1500);
        QVERIFY(toolsDrawerOpens(window, false));
    };

    // First start: no administrator yet, so the registration screen, in Arabic.
    {
        QProcess program;
        QString window;
        start(program, window);
        switchToEnglish(window);
        QVERIFY(!QTest::currentTestFailed());
        stop(program, window);
    }

    // A signed-in page: an onboarded shop with its administrator, signed in through the form.
    const QString database = profile.path() + "/config/com.qx.quvenda/quvenda.db";
    QVERIFY(QFile::exists(database));
    QProcess seed;
    seed.start(tool("sqlite3"), {database,
                                 "INSERT INTO users (name, username, password, is_admin) VALUES ('Owner', 'owner', "
                                 "'$2b$04$ZB.346r2oFhxDX8ni7H19uW0sB4DWwK8WMo9nPGZXzoay69wJUeZO', 1);"
                                 "INSERT OR REPLACE INTO settings (\"key\", value) VALUES ('onboarded', 'true');"});
    QVERIFY(seed.waitForFinished(10000));
    QCOMPARE(seed.exitCode(), 0);
    {
        QFile file(profile.dataDir() + "/localStorage.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject storage = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        storage.insert("locale", "ar");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(storage).toJson());
    }
    {
        QProcess program;
        QString window;
        start(program, window);
        // The sign-in screen focuses its first field; Enter in the password field signs in.
        run("xdotool", {"type", "--delay", "20", "owner"});
        run("xdotool", {"key", "Tab"});
        run("xdotool", {"type", "--delay", "20", "secret1"});
        run("xdotool", {"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!localStorageItem(profile, "token").isEmpty(), 10000);
        QTest::qWait(3500); // the welcome-back art, then the dashboard
        switchToEnglish(window);
        QVERIFY(!QTest::currentTestFailed());
        stop(program, window);
    }
}

QTEST_GUILESS_MAIN(tst_MainWindowX11)
#include "tst_MainWindowX11.moc"
