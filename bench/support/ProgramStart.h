#pragma once

#include "support/Median.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

// Starts a program on a profile of its own (HOME and the XDG folders in a temporary folder),
// on the offscreen platform unless QUVENDA_BENCH_PLATFORM names another (xcb with DISPLAY
// set, say), and times the lines it writes to standard error.
class ProgramStart
{
public:
    struct Times
    {
        double reportedMs = -1; // the figure of "window ready in N ms"
        double readyMs = -1;    // wall time from the launch to the window-ready line
        double paintedMs = -1;  // wall time from the launch to the first-paint line
        double figuresMs = -1;  // wall time from the launch to the home page's first figures
    };

    // `keepProfile`: later starts reuse the first start's profile (a migrated database).
    explicit ProgramStart(bool keepProfile = false) : m_keep(keepProfile) {}

    // Runs `helper` with `arguments` on this start's profile (kept for the starts after it), to
    // prepare it: a signed-in shop, say. False when the helper failed.
    bool prepare(const QString &helper, const QStringList &arguments)
    {
        m_keep = true;
        if (!m_profile)
            m_profile = std::make_unique<QTemporaryDir>();
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(helper, arguments);
        return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // One start, killed once the lines are in (or after 20 s); `waitForPaint` waits for the
    // first-paint line too (its logging category is switched on), `waitForFigures` for the
    // home page's first figures after it.
    Times startOnce(const QString &program, bool waitForPaint, bool waitForFigures = false)
    {
        if (!m_keep || !m_profile)
            m_profile = std::make_unique<QTemporaryDir>();
        QProcessEnvironment env = environment();
        waitForPaint = waitForPaint || waitForFigures;
        if (waitForPaint)
            env.insert("QT_LOGGING_RULES", "quvenda.startup.info=true");

        static const QRegularExpression ready(QStringLiteral("window ready in (\\d+) ms"));
        static const QRegularExpression painted(QStringLiteral("first page painted"));
        static const QRegularExpression figures(QStringLiteral("home figures shown"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setReadChannel(QProcess::StandardError);
        QElapsedTimer wall;
        wall.start();
        process.start(program);
        Times times;
        QByteArray errors;
        while (process.waitForReadyRead(20000) || process.state() == QProcess::Running) {
            errors += process.readAllStandardError();
            const QString text = QString::fromUtf8(errors);
            const double now = double(wall.nsecsElapsed()) / 1e6;
            if (times.readyMs < 0) {
                const QRegularExpressionMatch match = ready.match(text);
                if (match.hasMatch()) {
                    times.readyMs = now;
                    times.reportedMs = match.captured(1).toDouble();
                }
            }
            if (waitForPaint && times.paintedMs < 0 && painted.match(text).hasMatch())
                times.paintedMs = now;
            if (waitForFigures && times.figuresMs < 0 && figures.match(text).hasMatch())
                times.figuresMs = now;
            if (times.readyMs >= 0 && (!waitForPaint || times.paintedMs >= 0) && (!waitForFigures || times.figuresMs >= 0))
                break;
            if (wall.elapsed() > 20000)
                break;
        }
        process.kill();
        process.waitForFinished(5000);
        return times;
    }

    static double median(std::vector<double> values) { return ::median(std::move(values)); }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            env.insert(QString::fromLatin1(name), m_profile->path());
        env.insert("QT_QPA_PLATFORM", env.value("QUVENDA_BENCH_PLATFORM", "offscreen"));
        return env;
    }

    bool m_keep;
    std::unique_ptr<QTemporaryDir> m_profile;
};
