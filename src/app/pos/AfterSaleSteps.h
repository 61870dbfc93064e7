#pragma once

#include <QtGlobal>

#include <functional>

// What follows a written sale on the till, filled by the printing and WhatsApp subsystems.
// None of these may make the cashier wait: the receipt and the invoice message are only
// started; the kitchen tickets go to one printer after another and report when the last is
// done. A step that fails reports it itself; it never undoes the sale.
class AfterSaleSteps
{
public:
    virtual ~AfterSaleSteps() = default;
    virtual void startReceiptPrint(qint64 saleId) = 0;
    virtual void printKitchenTickets(qint64 saleId, std::function<void()> done) = 0;
    virtual void startInvoiceMessage(qint64 saleId) = 0;
};
