/*
 * Runs the bridge program as a child process and turns its output into host events. start()
 * prepares the folder and the log and launches it; output then flows from readOutput() through the
 * line splitter to deliver(), and onFinished() closes the stream with the exit event. Ownership
 * moves from the caller or BridgeState to the object itself, tracked by m_ownsItself, while
 * m_ended marks that the exit has been handled.
 */
#include "host/whatsapp/BridgeProcess.h"

#include "host/BridgeState.h"
#include "host/config/OwnerOnly.h"
#include "host/dispatch/CommandError.h"
#include "host/dispatch/HostEvents.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

constexpr int StartWaitMs = 30000;

} // namespace

BridgeProcess::BridgeProcess(HostEvents &events, BridgeState &state) : m_events(&events), m_state(state)
{
    m_killTimer.setSingleShot(true);
    connect(&m_killTimer, &QTimer::timeout, this, [this] {
        if (m_process.state() != QProcess::NotRunning)
            m_process.kill();
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &BridgeProcess::readOutput);
    connect(&m_process, &QProcess::finished, this, &BridgeProcess::onFinished);
}

BridgeProcess::~BridgeProcess()
{
    // Disconnected first, because waitForFinished() emits finished() and onFinished() must not run
    // on an object being destroyed. A process killed here therefore sends no exit event.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

std::unique_ptr<BridgeProcess> BridgeProcess::start(const BridgePaths &paths, const std::optional<QString> &browser,
                                                    HostEvents &events, BridgeState &state)
{
    if (!paths.available())
        throw CommandError(QStringLiteral("WhatsApp bridge files are missing (%1 / %2)").arg(paths.nodePath(), paths.scriptPath()));
    // The bridge keeps the linked account's session there: the owner's only.
    if (!OwnerOnly::makeFolder(paths.dataDir))
        throw CommandError(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(paths.dataDir)));
    // Truncating gives each start a fresh log. The permissions passed to open() apply only to a
    // newly created file, so setPermissions() covers one that was already there.
    QFile log(paths.logPath());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw CommandError(log.errorString());
    log.close();

    QStringList arguments{paths.scriptPath(), QStringLiteral("--data-dir"), QDir::toNativeSeparators(paths.dataDir)};
    // Passed as one argument to the program itself (no shell), untrimmed.
    if (browser && !browser->trimmed().isEmpty())
        arguments << QStringLiteral("--browser") << *browser;

    std::unique_ptr<BridgeProcess> bridge(new BridgeProcess(events, state));
    QProcess &process = bridge->m_process;
    process.setProgram(paths.nodePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(paths.dataDir);
    // Append, so that the file just prepared is written to as it is.
    process.setStandardErrorFile(paths.logPath(), QIODevice::Append);
#ifdef Q_OS_UNIX
    // Whatever the bridge writes itself (its session, its caches) is the owner's only too.
    process.setChildProcessModifier([] { ::umask(077); });
#endif
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
#endif
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(StartWaitMs)) {
        const QString reason = process.errorString();
        // The exception destroys the bridge, so no further signal of the process may reach it.
        process.disconnect(bridge.get());
        throw CommandError(QStringLiteral("failed to start the WhatsApp bridge: %1").arg(reason));
    }
    return bridge;
}

bool BridgeProcess::isRunning() const
{
    // Both are checked because QProcess is already NotRunning shortly before onFinished() sets
    // m_ended.
    return !m_ended && m_process.state() != QProcess::NotRunning;
}

void BridgeProcess::writeLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    // write() queues the bytes, so success means they were accepted, not that the bridge has read
    // them.
    if (m_process.write(bytes) != bytes.size())
        throw CommandError(QStringLiteral("failed to write to the WhatsApp bridge: %1").arg(m_process.errorString()));
}

void BridgeProcess::stop()
{
    if (m_ended)
        return;
    m_process.closeWriteChannel();
    // waitForFinished() also returns false for a process that is no longer running, hence the
    // second check. With both waits used up, this blocks for 8000 + 8000 ms.
    if (!m_process.waitForFinished(StopGraceMs) && m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(StopGraceMs);
    }
}

void BridgeProcess::stopLater(std::unique_ptr<BridgeProcess> process)
{
    BridgeProcess *self = process.get();
    if (!self)
        return;
    if (!self->m_ended) {
        self->m_process.closeWriteChannel();
        // onFinished() stops the timer if the bridge exits in time.
        self->m_killTimer.start(StopGraceMs);
    }
    release(std::move(process));
}

void BridgeProcess::release(std::unique_ptr<BridgeProcess> process)
{
    BridgeProcess *self = process.release();
    if (!self)
        return;
    self->m_ownsItself = true;
    // onFinished() has already run and will not come again, so the deletion is scheduled here;
    // otherwise onFinished() does it.
    if (self->m_ended)
        self->deleteLater();
}

void BridgeProcess::finishNow()
{
    if (m_ended)
        return;
    m_process.closeWriteChannel();
    // If stopLater() ran 3000 ms ago, 5000 ms remain; without a running timer the full 8000 ms
    // apply. The wait is kept at zero or more because a negative value would make
    // waitForFinished() wait without limit.
    const int left = m_killTimer.isActive() ? m_killTimer.remainingTime() : StopGraceMs;
    if (!m_process.waitForFinished(qMax(0, left)) && m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(StopGraceMs);
    }
}

void BridgeProcess::readOutput()
{
    if (m_lines.failed()) {
        // Read and dropped, so that output arriving after the failure does not pile up in the
        // buffer.
        m_process.readAllStandardOutput();
        return;
    }
    // Lines completed before a bad one are still delivered.
    deliver(m_lines.feed(m_process.readAllStandardOutput()));
    if (m_lines.failed())
        failReading();
}

void BridgeProcess::deliver(const QList<QString> &lines)
{
    for (const QString &line : lines) {
        // Trimming only serves the blank test; the line itself is sent unchanged.
        if (!line.trimmed().isEmpty() && m_events)
            m_events->emitEvent(HostEvents::WhatsappMessage, line);
    }
}

void BridgeProcess::failReading()
{
    // Output that cannot be read ends the bridge: nothing it says from here can be trusted.
    qWarning("WhatsApp bridge wrote unreadable output; stopping it");
    // The exit event still follows, through onFinished().
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
}

void BridgeProcess::onFinished()
{
    if (m_ended)
        return;
    // The rest of the output goes out before the exit event, and finish() comes after it because
    // only then is the pending tail complete.
    readOutput();
    deliver(m_lines.finish());
    // Set before any event below, so that a listener asking isRunning() gets false.
    m_ended = true;
    m_killTimer.stop();
    std::unique_ptr<BridgeHandle> mine;
    m_state.access([&](std::unique_ptr<BridgeHandle> &slot) {
        // The slot may be empty or hold another bridge, which must stay where it is.
        if (slot.get() == this)
            mine = std::move(slot);
    });
    if (mine) {
        // Taken out of the state: from now on this object owns itself.
        (void)mine.release();
        m_ownsItself = true;
    }
    if (m_events)
        m_events->emitEvent(HostEvents::WhatsappExit, QJsonValue::Null);
    // Deferred, because this runs inside a signal of m_process, which is a member of this object.
    // Without m_ownsItself, whoever holds the pointer deletes it.
    if (m_ownsItself)
        deleteLater();
}
