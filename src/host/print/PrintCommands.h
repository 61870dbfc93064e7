#pragma once

#include <QJsonArray>

class CommandDispatcher;

// The printing commands of the host: the system printer list; silent printing comes with
// the printing module and until then fails with a clear text once its arguments decode.
class PrintCommands
{
public:
    static void install(CommandDispatcher &dispatcher);
    // The names of the system's printers, empty names left out; never fails.
    static QJsonArray printerNames();
};
