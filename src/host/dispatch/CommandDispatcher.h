#pragma once

#include "host/dispatch/ArgumentRule.h"
#include "host/dispatch/CommandArgs.h"
#include "host/dispatch/CommandReply.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <functional>

class BridgeState;

// The program's own named commands. Names are matched exactly (case-sensitive); arguments
// are decoded by name in the table's order before the handler runs; every call is answered
// exactly once. Event-loop commands run at once on the dispatcher's (GUI) thread; the others
// run on the dispatcher's worker pool and are answered back on the GUI thread.
class CommandDispatcher : public QObject
{
    Q_OBJECT
public:
    enum class Runs { EventLoop, Async };

    // The arguments the host supplies itself (never sent by the caller).
    struct HostArgs
    {
        BridgeState &state;
    };

    // Returns the success value or throws CommandError with the failure text.
    using Handler = std::function<QJsonValue(const CommandArgs &args, const HostArgs &host)>;

    struct Command
    {
        QString name;
        Runs runs;
        QList<ArgumentRule> args;
    };

    explicit CommandDispatcher(BridgeState &state, QObject *parent = nullptr);
    ~CommandDispatcher() override;

    // The eleven commands in table order.
    static const QList<Command> &table();
    static const Command *find(const QString &name);

    // Installs the handler that the module owning a command provides. Returns false for a
    // name outside the table.
    bool setHandler(const QString &name, Handler handler);
    // A handler that fails with `text` once its arguments have decoded (a command whose
    // module is not part of this build).
    static Handler unavailable(const QString &text);

    // Dispatches one call. The future finishes exactly once; for an event-loop command
    // called on the GUI thread it is already finished on return, otherwise it finishes on
    // the GUI thread. Unknown names are answered "Command {name} not found".
    QFuture<CommandReply> dispatch(const QString &name, const QJsonObject &args = {});

    QThreadPool &pool() { return m_pool; }

private:
    CommandReply execute(const Command &command, const Handler &handler, const QJsonObject &args) const;

    BridgeState &m_state;
    QHash<QString, Handler> m_handlers;
    QThreadPool m_pool;
};
