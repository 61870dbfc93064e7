#pragma once

#include "app/printing/PrintLayout.h"
#include "app/printing/PrintSettings.h"

#include <QString>

class QPrintPreviewDialog;
class QPrinter;
struct PrintNotice;

// The print dialog of the desktop: the document in a print preview whose Print button
// opens the system dialog; the toasts of print failures. install() wires both into the
// print dispatch once at start.
class PrintDialogRoute
{
public:
    static void install();
    // Shows the preview of `html` (modal to the active window) and prints what it says.
    static void show(const QString &html, const PrintSettings &settings, const PrintLayout &layout);
    // Sets the paper, margins and job name of `layout` on `printer`; without a paper in the
    // layout, the one `html` names for itself (unset parts stay the printer's).
    static void applyLayout(QPrinter &printer, const QString &html, const PrintLayout &layout);
    static void applyLayout(QPrinter &printer, const PrintLayout &layout);
    // Paints the document on `printer` (the preview's pages, then the printed job) on its own
    // paper, whatever the system dialog chose meanwhile.
    static void paint(QPrinter &printer, const QString &html, const PrintLayout &layout);
    // Qt's preview toolbar under the shop's sheet: its zoom box's editor drops the field
    // frame and padding every line edit takes, which left "37.3%" cut in the box.
    static void fitTools(QPrintPreviewDialog &dialog);
    static void showNotice(const PrintNotice &notice);
};
