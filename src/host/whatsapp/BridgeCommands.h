#pragma once

class CommandDispatcher;

// The WhatsApp bridge commands. The bridge process manager is not part of this build yet:
// each command fails with a clear text once its arguments decode.
class BridgeCommands
{
public:
    static void install(CommandDispatcher &dispatcher);
};
