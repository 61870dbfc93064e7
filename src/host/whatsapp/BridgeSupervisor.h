#pragma once

#include "host/whatsapp/BridgeCommands.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class BridgeProcess;
class BridgeState;

// What the bridge commands share: the paths, the events and the bridges that were let go but
// may still be ending. A new start first lets those end (their exit events come before the new
// bridge exists), and none outlives the supervisor.
class BridgeSupervisor : public QObject
{
    Q_OBJECT
public:
    BridgeSupervisor(HostEvents &events, BridgeCommands::PathSource paths, QObject *parent = nullptr);
    ~BridgeSupervisor() override;

    QJsonObject info(BridgeState &state);
    QJsonObject start(BridgeState &state, const std::optional<QString> &browser);
    void send(BridgeState &state, const QString &line);
    void stop(BridgeState &state);

    static QJsonObject infoRecord(const BridgePaths &paths, bool running);

private:
    // Under the lock: a held bridge that has ended is let go; returns the live one or null.
    BridgeProcess *live(std::unique_ptr<class BridgeHandle> &slot);
    void keep(BridgeProcess *ending);
    void finishEnding();

    HostEvents &m_events;
    BridgeCommands::PathSource m_paths;
    QList<QPointer<BridgeProcess>> m_ending;
};
