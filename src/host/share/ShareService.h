#pragma once

#include "host/services/HostService.h"

class CommandDispatcher;

// The "share" part. It has no commands of its own; the save and share commands it carries
// are not offered by the desktop platform and fail with their fixed texts.
class ShareService : public HostService
{
public:
    const char *name() const override { return "share"; }
    static void install(CommandDispatcher &dispatcher);
};
