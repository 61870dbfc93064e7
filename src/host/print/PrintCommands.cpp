/*
 * Connects the printing commands to the print queue and reports a failed job as a CommandError. A
 * print handler builds a PrintRequest; printAndWait() checks its page, fills in a missing title,
 * queues it and blocks the calling thread until the job's future is done. The handlers hold the
 * queue by reference, so it must outlive them.
 */
#include "host/print/PrintCommands.h"

#include "host/PrintJobGuard.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/CommandError.h"
#include "host/print/engine/PrintFailure.h"
#include "host/print/engine/PrintFonts.h"
#include "host/print/engine/PrintQueue.h"
#include "host/print/engine/SystemSpooler.h"

#include <QCoreApplication>
#include <QException>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTimer>

#include <cstdio>

namespace {

// Does not return, so callers need no exit of their own after it. The reason is flushed to
// standard error before the throw.
[[noreturn]] void fail(const QString &reason)
{
    std::fprintf(stderr, "silent print failed: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stderr);
    throw CommandError(reason);
}

} // namespace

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

QString PrintCommands::documentTitle(const QString &html)
{
    // The lazy group stops at the first closing tag, and the dot also matches line breaks, so a
    // title spread over several lines is found.
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(html);
    if (!match.hasMatch())
        return {};
    // Parsing the captured text as HTML decodes its entities; simplified() then trims the ends and
    // folds inner white space, so a title broken over two lines comes back as one.
    return QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText().simplified();
}

void PrintCommands::printAndWait(PrintQueue &queue, PrintRequest request)
{
    // Checked before anything is queued. A request with no page at all passes.
    if (request.page && !request.page->isValid())
        fail(QStringLiteral("invalid page size %1 x %2 mm: width and height must be finite and positive")
                 .arg(request.page->widthMm)
                 .arg(request.page->heightMm));
    // The job keeps the program alive until it is in the printer's queue.
    PrintJobGuard guard;
    if (request.title.isEmpty())
        request.title = documentTitle(request.html);
    // The request is moved away here, so the title has to be filled in before this point.
    QFuture<int> job = queue.enqueue(std::move(request));
    try {
        job.waitForFinished();
        job.result();
    } catch (const QUnhandledException &wrapped) {
        // An exception that is not a QException arrives wrapped, and rethrowing the inner one lets
        // the handlers below choose the text by type. The fail() inside this block throws a
        // CommandError itself, which is passed on unchanged so that its reason is not written to
        // standard error twice.
        try {
            if (wrapped.exception())
                std::rethrow_exception(wrapped.exception());
            fail(QStringLiteral("the print job failed"));
        } catch (const PrintFailure &failure) {
            fail(failure.text());
        } catch (const CommandError &) {
            throw;
        } catch (const std::exception &error) {
            fail(QString::fromUtf8(error.what()));
        }
    } catch (const PrintFailure &failure) {
        fail(failure.text());
    }
}

void PrintCommands::install(CommandDispatcher &dispatcher, PrintQueue &queue)
{
    // On the GUI thread, before the first job lays out a document on the queue's thread, but
    // not before the window: registering the font is some milliseconds of the start-up.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { PrintFonts::ensureRegistered(); });
    dispatcher.setHandler(QStringLiteral("list_printers"),
                          [](const CommandArgs &, const CommandDispatcher::HostArgs &) -> QJsonValue { return printerNames(); });
    // The null answer is given only after printAndWait() returns; a failure leaves the handler as
    // an exception instead.
    dispatcher.setHandler(QStringLiteral("print_invoice"), [&queue](const CommandArgs &args, const CommandDispatcher::HostArgs &) {
        printAndWait(queue, PrintRequest{args.text(QStringLiteral("html")), args.text(QStringLiteral("printer")),
                                         args.pageSetup(QStringLiteral("page")), {}});
        return QJsonValue(QJsonValue::Null);
    });
    dispatcher.setHandler(QStringLiteral("print_document"), [&queue](const CommandArgs &args, const CommandDispatcher::HostArgs &) {
        printAndWait(queue, PrintRequest{args.text(QStringLiteral("html")), args.text(QStringLiteral("printer")), std::nullopt, {}});
        return QJsonValue(QJsonValue::Null);
    });
}
