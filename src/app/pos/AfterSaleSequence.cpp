/*
 * Holds the installed after-sale steps and the invoice message starter for the whole process, and
 * runs the steps for a sale from the event loop. The message normally waits for the kitchen
 * tickets' callback.
 */
#include "app/pos/AfterSaleSequence.h"

#include <QDebug>
#include <QTimer>

namespace {

// A function-local static is built on first use, so install does not depend on the start-up order
// of other files.
std::shared_ptr<AfterSaleSteps> &slot()
{
    static std::shared_ptr<AfterSaleSteps> steps;
    return steps;
}

std::function<void(qint64)> &invoiceMessageSlot()
{
    static std::function<void(qint64)> start;
    return start;
}

// A failing step is written to the log and the next one still runs.
template <class Step>
void guarded(const char *what, Step &&step)
{
    try {
        step();
    } catch (const std::exception &error) {
        qWarning().noquote() << what << error.what();
    }
}

} // namespace

void AfterSaleSequence::install(std::shared_ptr<AfterSaleSteps> steps)
{
    slot() = std::move(steps);
}

std::shared_ptr<AfterSaleSteps> AfterSaleSequence::installed()
{
    return slot();
}

void AfterSaleSequence::run(qint64 saleId)
{
    std::shared_ptr<AfterSaleSteps> steps = slot();
    if (!steps)
        return;
    // The captured shared_ptr keeps these steps alive even if others are installed before the
    // timer fires.
    QTimer::singleShot(0, [steps, saleId] {
        guarded("print failed", [&] { steps->startReceiptPrint(saleId); });
        // Stays false when printKitchenTickets throws; the message is then started directly below
        // instead of from the callback.
        bool ticketsStarted = false;
        guarded("category print failed", [&] {
            steps->printKitchenTickets(saleId, [steps, saleId] {
                guarded("whatsapp send failed", [&] { steps->startInvoiceMessage(saleId); });
            });
            ticketsStarted = true;
        });
        if (!ticketsStarted)
            guarded("whatsapp send failed", [&] { steps->startInvoiceMessage(saleId); });
    });
}

void AfterSaleSequence::setInvoiceMessageStarter(std::function<void(qint64)> start)
{
    invoiceMessageSlot() = std::move(start);
}

void AfterSaleSequence::startInvoiceMessage(qint64 saleId)
{
    if (const auto &start = invoiceMessageSlot())
        start(saleId);
}
