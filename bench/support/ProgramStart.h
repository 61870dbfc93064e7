#pragma once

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
    };

    // `keepProfile`: later starts reuse the first start's profile (a migrated database).
    explicit ProgramStart(bool keepProfile = false) : m_keep(keepProfile) {}

    // One start, killed once the lines are in (or after 20 s); `waitForPaint` waits for the
    // first-paint line too (its logging category is switched on).
    Times startOnce(const QString &program, bool waitForPaint)
    {
        if (!m_keep || !m_profile)
            m_profile = std::make_unique<QTemporaryDir>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            env.insert(QString::fromLatin1(name), m_profile->path());
        env.insert("QT_QPA_PLATFORM", env.value("QUVENDA_BENCH_PLATFORM", "offscreen"));
        if (waitForPaint)
            env.insert("QT_LOGGING_RULES", "quvenda.startup.info=true");

        static const QRegularExpression ready(QStringLiteral("window ready in (\\d+) ms"));
        static const QRegularExpression painted(QStringLiteral("first page painted"));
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
            if (times.readyMs >= 0 && (!waitForPaint || times.paintedMs >= 0))
                break;
            if (wall.elapsed() > 20000)
                break;
        }
        process.kill();
        process.waitForFinished(5000);
        return times;
    }

    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

private:
    bool m_keep;
    std::unique_ptr<QTemporaryDir> m_profile;
};
