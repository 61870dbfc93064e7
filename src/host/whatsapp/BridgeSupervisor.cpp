/*
 * Carries out the bridge commands on the single slot in BridgeState, so that one bridge at most is
 * current. live() decides whether the slot holds a running bridge and clears out one that has
 * ended. Bridges let go are remembered in m_ending until they are gone, and both start() and the
 * destructor wait for them through finishEnding().
 */
#include "host/whatsapp/BridgeSupervisor.h"

#include "host/BridgeState.h"
#include "host/dispatch/CommandError.h"
#include "host/whatsapp/BridgeProcess.h"

#include <QDir>

BridgeSupervisor::BridgeSupervisor(HostEvents &events, BridgeCommands::PathSource paths, QObject *parent)
    : QObject(parent), m_events(events), m_paths(std::move(paths))
{
}

BridgeSupervisor::~BridgeSupervisor()
{
    // Processes still ending hold a reference to the bridge state, so they are finished here
    // instead of being left to outlive it.
    finishEnding();
}

QJsonObject BridgeSupervisor::infoRecord(const BridgePaths &paths, bool running)
{
    // QJsonObject keeps its keys sorted; readers look the fields up by name.
    QJsonObject info;
    info.insert(QStringLiteral("supported"), true);
    info.insert(QStringLiteral("available"), paths.available());
    info.insert(QStringLiteral("running"), running);
    info.insert(QStringLiteral("nodePath"), paths.nodePath());
    info.insert(QStringLiteral("scriptPath"), paths.scriptPath());
    info.insert(QStringLiteral("dataDir"), QDir::toNativeSeparators(paths.dataDir));
    info.insert(QStringLiteral("logPath"), paths.logPath());
    return info;
}

BridgeProcess *BridgeSupervisor::live(std::unique_ptr<BridgeHandle> &slot)
{
    auto *process = dynamic_cast<BridgeProcess *>(slot.get());
    if (process && process->isRunning())
        return process;
    if (process) {
        // Ended but its exit not yet seen here: it still reports it, on its own.
        std::unique_ptr<BridgeProcess> ended(process);
        (void)slot.release();
        // Remembered before release(), which takes the pointer away; the QPointer in m_ending
        // turns null once the object deletes itself.
        keep(ended.get());
        BridgeProcess::release(std::move(ended));
    }
    return nullptr;
}

void BridgeSupervisor::keep(BridgeProcess *ending)
{
    // Drops the entries of processes that have since been deleted.
    m_ending.removeAll(nullptr);
    m_ending.append(ending);
}

void BridgeSupervisor::finishEnding()
{
    // The list is emptied before the waits, so a process added meanwhile is kept for the next
    // call.
    const QList<QPointer<BridgeProcess>> ending = std::exchange(m_ending, {});
    for (const QPointer<BridgeProcess> &process : ending) {
        if (process)
            process->finishNow();
    }
    // After an exit these objects have only scheduled their deletion. Deleting them now cancels
    // that and makes sure they are gone on return; a null entry does nothing.
    for (const QPointer<BridgeProcess> &process : ending)
        delete process.data();
}

QJsonObject BridgeSupervisor::info(BridgeState &state)
{
    bool running = false;
    // Even this query can change the slot, since live() lets go of a bridge that has ended.
    state.access([&](std::unique_ptr<BridgeHandle> &slot) { running = live(slot) != nullptr; });
    return infoRecord(m_paths(), running);
}

QJsonObject BridgeSupervisor::start(BridgeState &state, const std::optional<QString> &browser)
{
    bool alreadyRunning = false;
    state.access([&](std::unique_ptr<BridgeHandle> &slot) { alreadyRunning = live(slot) != nullptr; });
    const BridgePaths paths = m_paths();
    if (alreadyRunning)
        return infoRecord(paths, true);
    // A bridge still ending must be gone before the next one exists, so its exit notice
    // cannot be taken for the new bridge's.
    finishEnding();
    // If this throws, the slot stays empty and the error reaches the caller.
    std::unique_ptr<BridgeProcess> process = BridgeProcess::start(paths, browser, m_events, state);
    state.access([&](std::unique_ptr<BridgeHandle> &slot) {
        if (std::unique_ptr<BridgeHandle> other = std::exchange(slot, std::move(process))) {
            // Cannot happen on the one GUI thread; never lose a process if it does.
            std::unique_ptr<BridgeProcess> previous(static_cast<BridgeProcess *>(other.release()));
            keep(previous.get());
            BridgeProcess::stopLater(std::move(previous));
        }
    });
    return infoRecord(paths, true);
}

void BridgeSupervisor::send(BridgeState &state, const QString &line)
{
    // One request a line: a line break would let one call smuggle a second request in.
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        throw CommandError(QStringLiteral("failed to write to the WhatsApp bridge: the line holds a line break"));
    bool sent = false;
    // The error is carried out of the callback and thrown only after access() has returned.
    std::optional<CommandError> failure;
    state.access([&](std::unique_ptr<BridgeHandle> &slot) {
        BridgeProcess *process = live(slot);
        if (!process)
            return;
        try {
            process->writeLine(line);
            sent = true;
        } catch (const CommandError &error) {
            failure = error;
        }
    });
    if (failure)
        throw *failure;
    if (!sent)
        throw CommandError(QStringLiteral("WhatsApp bridge is not running"));
}

void BridgeSupervisor::stop(BridgeState &state)
{
    std::unique_ptr<BridgeHandle> taken = state.take();
    auto *process = dynamic_cast<BridgeProcess *>(taken.get());
    if (!process) {
        // A handle of another type has only the blocking stop() of the interface.
        if (taken)
            taken->stop();
        return;
    }
    // Two smart pointers hold the same object until the next line releases the first.
    std::unique_ptr<BridgeProcess> stopping(process);
    (void)taken.release();
    // Lets a following start() wait for this one, as stopLater() returns before the process has
    // exited.
    keep(stopping.get());
    BridgeProcess::stopLater(std::move(stopping));
}
