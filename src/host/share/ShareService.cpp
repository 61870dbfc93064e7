#include "host/share/ShareService.h"

#include "host/dispatch/CommandDispatcher.h"

void ShareService::install(CommandDispatcher &dispatcher)
{
    dispatcher.setHandler(QStringLiteral("save_file"),
                          CommandDispatcher::unavailable(QStringLiteral("Saving to the device is not available on this platform")));
    dispatcher.setHandler(QStringLiteral("share_file"),
                          CommandDispatcher::unavailable(QStringLiteral("Sharing is not available on this platform")));
}
