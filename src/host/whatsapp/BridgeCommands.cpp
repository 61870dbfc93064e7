#include "host/whatsapp/BridgeCommands.h"

#include "host/dispatch/CommandDispatcher.h"

void BridgeCommands::install(CommandDispatcher &dispatcher)
{
    const auto unavailable = CommandDispatcher::unavailable(QStringLiteral("WhatsApp is not available in this build"));
    for (const char *name : {"wa_bridge_info", "wa_bridge_start", "wa_bridge_send", "wa_bridge_stop"})
        dispatcher.setHandler(QString::fromLatin1(name), unavailable);
}
