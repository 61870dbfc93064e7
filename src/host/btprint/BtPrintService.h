#pragma once

#include "host/services/HostService.h"

class CommandDispatcher;

// The "btprint" part. It has no commands of its own; the Bluetooth commands come with the
// Bluetooth module and until then fail with a clear text once their arguments decode.
class BtPrintService : public HostService
{
public:
    const char *name() const override { return "btprint"; }
    static void install(CommandDispatcher &dispatcher);
};
