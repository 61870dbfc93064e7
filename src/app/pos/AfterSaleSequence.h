#pragma once

#include "app/pos/AfterSaleSteps.h"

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
};
