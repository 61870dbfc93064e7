#pragma once

#include <QJsonArray>
#include <QString>

class CommandDispatcher;
class PrintQueue;
struct PrintRequest;

// The printing commands of the host: the system printer list, and silent printing of one
// HTML document on a named printer (`print_invoice` with an optional page size,
// `print_document` with the printer's own page). A print call answers once its job is in
// the printer's queue, and fails when it never got there (unknown printer, no default
// printer, a refused submission, an unusable page size), so that the caller can fall back.
class PrintCommands
{
public:
    static void install(CommandDispatcher &dispatcher, PrintQueue &queue);
    // The names of the system's printers, empty names left out; never fails.
    static QJsonArray printerNames();
    // Queues one job and waits until it was submitted; throws CommandError with the reason
    // (also written to standard error as "silent print failed: ...").
    static void printAndWait(PrintQueue &queue, PrintRequest request);
    // The text of the document's <title>, empty when it has none.
    static QString documentTitle(const QString &html);
};
