/*
 * Prints a sale's category tickets as a chain of asynchronous jobs. All tickets are loaded, routed
 * and rendered first, so the chain that follows only sends finished HTML. A shared step function
 * sends one job and is called again from that job's success or failure callback, until the list is
 * used up and the returned future finishes. The job list, position and promise live in one shared
 * object, because the callbacks can run after the starting call has returned.
 */
#include "app/printing/KitchenTicketPrinter.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/printing/KitchenTicketDocument.h"
#include "app/printing/SaleDocumentLoader.h"
#include "host/dispatch/CommandError.h"

#include <QDebug>
#include <QPromise>

#include <memory>

namespace {

// The state of one call, kept alive by the step function that captures it.
struct Run
{
    QPromise<void> done;
    QList<std::pair<QString, QString>> jobs; // printer, ticket
    // Index of the job to send next. It moves on before the job is sent, so a failed job is not
    // tried again.
    qsizetype next = 0;
};

} // namespace

KitchenTicketPrinter::KitchenTicketPrinter(PrintDispatch &dispatch, QObject *parent) : QObject(parent), m_dispatch(dispatch) {}

QFuture<void> KitchenTicketPrinter::printCategoryTickets(qint64 saleId, const Settings &settings,
                                                         const QList<TicketRouting::Mapping> &mappings)
{
    auto run = std::make_shared<Run>();
    run->done.start();
    QFuture<void> future = run->done.future();
    try {
        // Without a mapping that names a category there is nothing to route, so the sale is not
        // loaded at all.
        bool anyRoute = false;
        for (const TicketRouting::Mapping &mapping : mappings)
            anyRoute = anyRoute || !mapping.categoryIds.isEmpty();
        if (anyRoute) {
            const QList<PrintedLine> lines = SaleDocumentLoader::items(saleId);
            const QList<TicketRouting::Ticket> tickets = TicketRouting::route(lines, mappings);
            if (!tickets.isEmpty()) {
                // If no sale is found, the tickets are still built, from a default PrintedSale.
                const PrintedSale sale = SaleDocumentLoader::sale(saleId).value_or(PrintedSale());
                for (const TicketRouting::Ticket &ticket : tickets)
                    run->jobs.append({ticket.printer, KitchenTicketDocument::build(sale, ticket.groups, settings.design, settings.storeName)});
            }
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "category print failed:" << errorText(error);
        // Drops tickets already rendered, so an error on the second of three prints none of them.
        // The first step then finds an empty list and finishes the future normally.
        run->jobs.clear();
    }

    // One printer after the other: each job is handed over before the next starts.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, run, step] {
        if (run->next >= run->jobs.size()) {
            run->done.finish();
            *step = nullptr; // breaks the cycle of the shared step
            return;
        }
        // Named copies, not a structured binding: a lambda may capture these in every C++20 compiler.
        const auto &job = run->jobs.at(run->next++);
        const QString printer = job.first;
        const QString html = job.second;
        // A failed job skips the success callback and lands in the failure one; both call the
        // step, so the chain goes on either way.
        m_dispatch.invoker()(QStringLiteral("print_document"), {{QStringLiteral("html"), html}, {QStringLiteral("printer"), printer}})
            .then(this, [step](const QJsonValue &) { (*step)(); })
            .onFailed(this, [this, step, printer](const std::exception &error) {
                const QString reason = dynamic_cast<const CommandError *>(&error) ? static_cast<const CommandError &>(error).text()
                                                                                 : QString::fromUtf8(error.what());
                // The reason goes to the log only; the notice names just the printer.
                qWarning().noquote() << "category printer" << printer << "failed:" << reason;
                m_dispatch.notify({PrintNotice::Severity::Error, t(QStringLiteral("Category Printer")),
                                   t(QStringLiteral("Failed to print to {printer}"), {{QStringLiteral("printer"), printer}}), 8000});
                (*step)();
            });
    };
    (*step)();
    return future;
}
