#pragma once

#include "host/BridgeState.h"
#include "host/HostBridge.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/HostEvents.h"
#include "host/print/PrintCommands.h"
#include "host/print/engine/PrintQueue.h"

// The host's print commands on the real print system, behind the page's bridge.
struct HostPrinting
{
    HostPrinting() { PrintCommands::install(dispatcher, queue); }

    PrintQueue queue;
    BridgeState state;
    CommandDispatcher dispatcher{state};
    HostEvents events;
    HostBridge bridge{dispatcher, events};
};
