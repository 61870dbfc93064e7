#pragma once

#include "host/BridgeHandle.h"
#include "host/whatsapp/BridgeLineSplitter.h"
#include "host/whatsapp/BridgePaths.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <optional>

class BridgeState;
class HostEvents;

// One running bridge program. Every non-blank line it writes becomes a "whatsapp://message"
// event; when its output has ended (it exited, or was killed) one "whatsapp://exit" follows.
// Held by BridgeState while it is the current bridge; once let go it owns itself and is
// deleted after its exit.
class BridgeProcess : public QObject, public BridgeHandle
{
    Q_OBJECT
public:
    static constexpr int StopGraceMs = 8000;

    // Starts the runtime with the script, the data folder and the browser. Throws CommandError.
    static std::unique_ptr<BridgeProcess> start(const BridgePaths &paths, const std::optional<QString> &browser,
                                                HostEvents &events, BridgeState &state);
    ~BridgeProcess() override;

    // The process has not ended (as far as this thread has been told).
    bool isRunning() const;
    // Writes the line and a line feed. Throws CommandError.
    void writeLine(const QString &line);
    // Blocking stop for the end of the program: input closed, up to the grace, then killed.
    void stop() override;
    // The same without blocking: this object owns itself from now on and is killed when the
    // grace has passed without an exit.
    static void stopLater(std::unique_ptr<BridgeProcess> process);
    // Lets go of a process that is no longer the current one: it still reports its exit.
    static void release(std::unique_ptr<BridgeProcess> process);
    // Ends a process that was let go, waiting for what remains of its grace.
    void finishNow();

    qint64 processId() const { return m_process.processId(); }

private:
    BridgeProcess(HostEvents &events, BridgeState &state);
    void readOutput();
    void deliver(const QList<QString> &lines);
    void onFinished();
    void failReading();

    QPointer<HostEvents> m_events;
    BridgeState &m_state;
    QProcess m_process;
    BridgeLineSplitter m_lines;
    QTimer m_killTimer;
    bool m_ended = false;
    bool m_ownsItself = false;
};
