#include "host/print/PrintCommands.h"

#include "host/dispatch/CommandDispatcher.h"

#include <QPrinterInfo>

QJsonArray PrintCommands::printerNames()
{
    QJsonArray names;
    try {
        for (const QString &name : QPrinterInfo::availablePrinterNames()) {
            if (!name.isEmpty())
                names.append(name);
        }
    } catch (...) {
        // The list never fails: a print system that cannot be asked has no printers.
        return {};
    }
    return names;
}

void PrintCommands::install(CommandDispatcher &dispatcher)
{
    dispatcher.setHandler(QStringLiteral("list_printers"),
                          [](const CommandArgs &, const CommandDispatcher::HostArgs &) -> QJsonValue { return printerNames(); });
    const auto unavailable = CommandDispatcher::unavailable(QStringLiteral("Printing is not available in this build"));
    dispatcher.setHandler(QStringLiteral("print_invoice"), unavailable);
    dispatcher.setHandler(QStringLiteral("print_document"), unavailable);
}
