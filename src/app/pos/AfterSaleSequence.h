#pragma once

#include "app/pos/AfterSaleSteps.h"

#include <functional>
#include <memory>

// Runs the after-sale steps in their order (receipt, kitchen tickets, invoice message) from
// the event loop, so checkout returns before any of them starts. Without installed steps
// nothing happens.
class AfterSaleSequence
{
public:
    static void install(std::shared_ptr<AfterSaleSteps> steps);
    static std::shared_ptr<AfterSaleSteps> installed();
    static void run(qint64 saleId);

    // The invoice message is installed by the WhatsApp subsystem, apart from the till's steps,
    // so neither has to know the other; the till's `startInvoiceMessage` calls through here.
    static void setInvoiceMessageStarter(std::function<void(qint64 saleId)> start);
    // Does nothing while no starter is installed.
    static void startInvoiceMessage(qint64 saleId);
};
