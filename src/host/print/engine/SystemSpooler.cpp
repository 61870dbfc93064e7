/*
 * Turns a print request into a job: submit settles the printer, then the page layout, then renders
 * the HTML. With CUPS the pages go into a temporary PDF that is handed to the spooler; without it
 * they are painted straight onto a QPrinter. Failures on the way are thrown as PrintFailure. The
 * state shared between calls is a cache of printers' default layouts, guarded by a mutex.
 */
#include "host/print/engine/SystemSpooler.h"

#include "host/print/engine/CssPageRule.h"
#include "host/print/engine/DocumentPage.h"
#include "host/print/engine/DocumentRenderer.h"
#include "host/print/engine/PrintFailure.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <optional>

#ifdef QUVENDA_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace {

// An empty name means the default printer. The result, default or not, must match an entry of
// printerNames exactly, so a printer that has gone is reported before anything is rendered.
QString resolvePrinter(const QString &name)
{
    const QString printer = name.isEmpty() ? SystemSpooler::defaultPrinter() : name;
    if (printer.isEmpty())
        throw PrintFailure(QStringLiteral("no default printer is set"));
    if (!SystemSpooler::printerNames().contains(printer))
        throw PrintFailure(QStringLiteral("printer `%1` was not found").arg(printer));
    return printer;
}

#ifdef QUVENDA_HAVE_CUPS
QByteArray mediaOption(const QPageSize &size, double widthMm, double heightMm)
{
    // A standard paper by its own name (A4), which every driver knows.
    if (size.id() != QPageSize::Custom)
        return size.key().toLatin1();
    // The paper is the smaller side by the larger; a landscape page is turned onto it.
    const double shorter = std::min(widthMm, heightMm);
    const double longer = std::max(widthMm, heightMm);
    // The 'g' format drops trailing zeros: a label 100 mm wide and 50 mm high gives
    // Custom.50x100mm, and a side of 72.5 mm stays 72.5.
    return QStringLiteral("Custom.%1x%2mm").arg(shorter, 0, 'g', 10).arg(longer, 0, 'g', 10).toLatin1();
}
#endif

} // namespace

QStringList SystemSpooler::printerNames()
{
#ifdef QUVENDA_HAVE_CUPS
    QStringList names;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        // An instance is a saved set of options for a queue that is listed under the same name, so
        // only the plain entries count.
        if (!dests[i].instance)
            names.append(QString::fromLocal8Bit(dests[i].name));
    }
    cupsFreeDests(count, dests);
    return names;
#else
    return QPrinterInfo::availablePrinterNames();
#endif
}

QString SystemSpooler::defaultPrinter()
{
#ifdef QUVENDA_HAVE_CUPS
    // A null name asks for the default destination. With none set the result is an empty string,
    // which resolvePrinter turns into a failure.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromLocal8Bit(dest->name);
    cupsFreeDests(1, dest);
    return name;
#else
    return QPrinterInfo::defaultPrinterName();
#endif
}

QPageLayout SystemSpooler::pageLayoutFor(const PrintRequest &request, const QString &printer)
{
    // The caller's page with zero margins, else the paper the document names.
    if (std::optional<QPageLayout> own = DocumentPage::of(request.html, request.page))
        return *own;
    // Asking the print system for a printer's defaults costs tens of milliseconds; they are
    // kept for a minute, so that a receipt after every sale does not pay for it each time.
    struct Known
    {
        QPageLayout layout;
        QDeadlineTimer expires;
    };
    static QMutex mutex;
    static QHash<QString, Known> known;
    {
        // The lock ends with this block, so the slow query below does not hold up other threads.
        // Two threads may then query the same printer at once; the later insert simply replaces
        // the earlier one.
        QMutexLocker lock(&mutex);
        const auto found = known.constFind(printer);
        if (found != known.constEnd() && !found->expires.hasExpired())
            return found->layout;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    QPrinter device(info, QPrinter::HighResolution);
    QPageLayout layout = device.pageLayout();
    if (!layout.isValid())
        layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6, 6, 6, 6), QPageLayout::Millimeter);
    QMutexLocker lock(&mutex);
    // The minute runs from this insert and reads do not extend it, so a change to the printer's
    // defaults is picked up after 60 seconds at the latest.
    known.insert(printer, {layout, QDeadlineTimer(60000)});
    return layout;
}

void SystemSpooler::writePdf(const PrintRequest &request, const QPageLayout &layout, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Quvenda"));
    writer.setTitle(request.title);
    // The layout has to be set before rendering starts, because the first page takes its size from
    // it.
    if (!writer.setPageLayout(layout))
        throw PrintFailure(QStringLiteral("the page size cannot be used"));
    if (!DocumentRenderer::renderPages(request.html, writer))
        throw PrintFailure(QStringLiteral("the document could not be rendered"));
}

// Returns the CUPS job number, which is above zero, or 0 where the job goes through QPrinter and
// no number is known.
int SystemSpooler::submit(const PrintRequest &request)
{
    if (request.page && !request.page->isValid())
        throw PrintFailure(QStringLiteral("the page size must be finite and positive"));
    const QString printer = resolvePrinter(request.printer);
    const QPageLayout layout = pageLayoutFor(request, printer);
    const QString title = request.title.isEmpty() ? QStringLiteral("Print") : request.title;
#ifdef QUVENDA_HAVE_CUPS
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quvenda-print-XXXXXX.pdf"));
    if (!file.open())
        throw PrintFailure(QStringLiteral("no room for the print file: %1").arg(file.errorString()));
    // Closing keeps the file and its name, so that the PDF writer can open it by path. It is
    // deleted when `file` goes out of scope, after cupsPrintFile2 has read it.
    file.close();
    writePdf(request, layout, file.fileName());

    int count = 0;
    cups_option_t *options = nullptr;
    // A paper is named only if the request or the document's CSS asks for one; otherwise the
    // queue's own default media stays in force.
    if (request.page || CssPageRule::of(request.html)) {
        const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
        // cupsAddOption copies the value, so the temporary byte array may die here, and it returns
        // the new count that the calls below need.
        count = cupsAddOption("media", mediaOption(layout.pageSize(), paper.width(), paper.height()).constData(), count, &options);
    }
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toLocal8Bit().constData(), file.fileName().toLocal8Bit().constData(),
                                   title.toUtf8().constData(), count, options);
    // Freed before the result is checked, so that the throw below does not leak the options.
    cupsFreeOptions(count, options);
    if (job <= 0)
        throw PrintFailure(QStringLiteral("the spooler refused the job for `%1`: %2")
                               .arg(printer, QString::fromUtf8(cupsLastErrorString())));
    return job;
#else
    QPrinter device(QPrinterInfo::printerInfo(printer), QPrinter::HighResolution);
    device.setDocName(title);
    // With full page off, the painter's origin is the corner inside the margins, not the edge of
    // the paper.
    device.setFullPage(false);
    if (!device.setPageLayout(layout))
        throw PrintFailure(QStringLiteral("the page size cannot be used"));
    if (!DocumentRenderer::renderPages(request.html, device))
        throw PrintFailure(QStringLiteral("the printer `%1` did not accept the job").arg(printer));
    return 0;
#endif
}
