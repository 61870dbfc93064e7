#pragma once

#include "app/printing/PrintSettings.h"

#include <QString>

struct PrintNotice;

// The print dialog of the desktop: the document in a print preview whose Print button
// opens the system dialog; the toasts of print failures. install() wires both into the
// print dispatch once at start.
class PrintDialogRoute
{
public:
    static void install();
    // Shows the preview of `html` (modal to the active window) and prints what it says.
    static void show(const QString &html, const PrintSettings &settings);
    static void showNotice(const PrintNotice &notice);
};
