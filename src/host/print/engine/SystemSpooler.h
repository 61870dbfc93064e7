#pragma once

#include "host/print/engine/PrintRequest.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>

// The machine's print system. With CUPS the document is rendered to a PDF of the exact page
// and handed to the scheduler, which answers with a job id or a refusal; elsewhere it is
// painted straight onto the named QPrinter.
class SystemSpooler
{
public:
    // Renders and submits one job; returns the spooler's job id (0 where the platform gives
    // none). Throws PrintFailure when the job was not accepted.
    static int submit(const PrintRequest &request);

    static QStringList printerNames();
    // The default printer's name, empty when none is set.
    static QString defaultPrinter();

    // The page a request prints on: its own size with zero margins (landscape only when
    // wider than high), else the paper the document's @page rule names (its width, and the
    // content's height for "auto"), else the printer's default page and margins.
    static QPageLayout pageLayoutFor(const PrintRequest &request, const QString &printer);
    // Writes the request as a PDF of that page. Throws PrintFailure.
    static void writePdf(const PrintRequest &request, const QPageLayout &layout, const QString &path);
};
