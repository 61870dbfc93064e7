#pragma once

#include "host/whatsapp/BridgePaths.h"

#include <functional>

class CommandDispatcher;
class HostEvents;

// The four WhatsApp bridge commands (`wa_bridge_info`, `wa_bridge_start`, `wa_bridge_send`,
// `wa_bridge_stop`) on the dispatcher. The bridge's lines reach the application layer as host
// events. The supervisor behind them lives as long as the dispatcher.
class BridgeCommands
{
public:
    using PathSource = std::function<BridgePaths()>;

    static void install(CommandDispatcher &dispatcher, HostEvents &events, PathSource paths = &BridgePaths::standard);
};
