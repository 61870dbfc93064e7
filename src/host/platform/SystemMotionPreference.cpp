/*
 * Reads the system's animation setting, either on the spot or from a query started earlier on the
 * thread pool. prefetch() parks a future in one shared slot guarded by a mutex; read() empties the
 * slot and waits for that answer, or calls readSystem() itself when the slot is empty. A setting
 * that cannot be determined counts as no preference.
 */
#include "host/platform/MotionPreference.h"

#include <QFuture>
#include <QtConcurrent>
#include <QtGlobal>

#include <mutex>

namespace {

std::mutex &prefetchMutex()
{
    static std::mutex mutex;
    return mutex;
}

QFuture<MotionPreference::Choice> &prefetched()
{
    static QFuture<MotionPreference::Choice> future;
    return future;
}

} // namespace

void SystemMotionPreference::prefetch()
{
    const std::lock_guard lock(prefetchMutex());
    // A call while an answer is still unread starts nothing; once read() has emptied the slot, the
    // next call starts a fresh query.
    if (!prefetched().isValid())
        prefetched() = QtConcurrent::run(&SystemMotionPreference::readSystem);
}

MotionPreference::Choice SystemMotionPreference::read() const
{
    QFuture<Choice> pending;
    {
        const std::lock_guard lock(prefetchMutex());
        // Swapping in an invalid future under the lock hands the answer to one reader only.
        // Waiting for the result comes after the lock is released, so a slow query does not block
        // other callers on the mutex.
        pending = std::exchange(prefetched(), QFuture<Choice>());
    }
    return pending.isValid() ? pending.result() : readSystem();
}

#ifdef Q_OS_WIN
#include <windows.h>

MotionPreference::Choice SystemMotionPreference::readSystem()
{
    BOOL enabled = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0))
        return Choice::NoPreference;
    return enabled ? Choice::NoPreference : Choice::Reduce;
}

#elif defined(Q_OS_LINUX)
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {

// GNOME (and desktops built on its settings): "true" or "false"; nothing when unknown.
QString gnomeEnableAnimations()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return {};
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                              QStringLiteral("enable-animations")});
    // One second for the answer; then the program is killed and given 200 ms to end, and the empty
    // result sends readSystem() on to GTK's files.
    if (!process.waitForFinished(1000)) {
        process.kill();
        process.waitForFinished(200);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// GTK's own settings file, used by desktops without GNOME's settings.
QString gtkEnableAnimations()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // GTK 4's file wins; GTK 3's is consulted when the first is missing or has no value for the
    // key.
    for (const char *version : {"gtk-4.0", "gtk-3.0"}) {
        const QString path = QDir(config).filePath(QString::fromLatin1(version) + QStringLiteral("/settings.ini"));
        if (!QFile::exists(path))
            continue;
        const QSettings settings(path, QSettings::IniFormat);
        const QString value = settings.value(QStringLiteral("Settings/gtk-enable-animations")).toString().trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

bool isOff(const QString &value)
{
    return value == QLatin1String("false") || value == QLatin1String("0");
}

} // namespace

MotionPreference::Choice SystemMotionPreference::readSystem()
{
    QString value = gnomeEnableAnimations();
    if (value.isEmpty())
        value = gtkEnableAnimations();
    return isOff(value) ? Choice::Reduce : Choice::NoPreference;
}

#else

MotionPreference::Choice SystemMotionPreference::readSystem()
{
    return Choice::NoPreference;
}

#endif
