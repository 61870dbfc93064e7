/*
 * Registers handlers that unpack a command's arguments and pass them, with the host's bridge
 * state, to one shared supervisor. What the supervisor returns or throws passes straight through
 * the handler.
 */
#include "host/whatsapp/BridgeCommands.h"

#include "host/dispatch/CommandDispatcher.h"
#include "host/whatsapp/BridgeSupervisor.h"

void BridgeCommands::install(CommandDispatcher &dispatcher, HostEvents &events, PathSource paths)
{
    // The dispatcher becomes the QObject parent and deletes the supervisor, so the handlers can
    // capture a raw pointer.
    auto *supervisor = new BridgeSupervisor(events, std::move(paths), &dispatcher);
    using HostArgs = CommandDispatcher::HostArgs;
    dispatcher.setHandler(QStringLiteral("wa_bridge_info"), [supervisor](const CommandArgs &, const HostArgs &host) -> QJsonValue {
        return supervisor->info(host.state);
    });
    dispatcher.setHandler(QStringLiteral("wa_bridge_start"), [supervisor](const CommandArgs &args, const HostArgs &host) -> QJsonValue {
        return supervisor->start(host.state, args.optionalText(QStringLiteral("browser")));
    });
    dispatcher.setHandler(QStringLiteral("wa_bridge_send"), [supervisor](const CommandArgs &args, const HostArgs &host) -> QJsonValue {
        supervisor->send(host.state, args.text(QStringLiteral("line")));
        // Sending has no result of its own: a line that could not be written shows as a thrown
        // CommandError.
        return QJsonValue::Null;
    });
    dispatcher.setHandler(QStringLiteral("wa_bridge_stop"), [supervisor](const CommandArgs &, const HostArgs &host) -> QJsonValue {
        supervisor->stop(host.state);
        return QJsonValue::Null;
    });
}
