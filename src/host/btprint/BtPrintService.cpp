#include "host/btprint/BtPrintService.h"

#include "host/dispatch/CommandDispatcher.h"

void BtPrintService::install(CommandDispatcher &dispatcher)
{
    const auto unavailable = CommandDispatcher::unavailable(QStringLiteral("Bluetooth printing is not available in this build"));
    dispatcher.setHandler(QStringLiteral("bt_list_devices"), unavailable);
    dispatcher.setHandler(QStringLiteral("bt_print_receipt"), unavailable);
}
