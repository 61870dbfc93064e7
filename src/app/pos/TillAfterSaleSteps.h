#pragma once

#include "app/pos/AfterSaleSteps.h"

#include <QPointer>

class AfterSalePrint;
class PageSession;

// The till's after-sale steps: the receipt and the kitchen tickets through printing's
// after-sale print, the invoice message through whatever the WhatsApp subsystem installed.
// Holds its session weakly: a step that arrives after the session is gone does nothing.
class TillAfterSaleSteps : public AfterSaleSteps
{
public:
    explicit TillAfterSaleSteps(PageSession &session);
    ~TillAfterSaleSteps() override;

    void startReceiptPrint(qint64 saleId) override;
    void printKitchenTickets(qint64 saleId, std::function<void()> done) override;
    void startInvoiceMessage(qint64 saleId) override;
    // The receipt of a stored sale again; `mode` overrides the configured print mode.
    void reprint(qint64 saleId, std::optional<QString> mode);

    // Installs steps for this session unless steps of this session are installed already.
    static void installFor(PageSession &session);

    PageSession *session() const { return m_session; }

private:
    AfterSalePrint *print();

    QPointer<PageSession> m_session;
    QPointer<AfterSalePrint> m_print;
};
