/*
 * Passes the steps after a sale on to a print object, made on first need, and to the starter of
 * invoice messages. The print steps go through print(), which gives null once the session is gone,
 * so its callers test for that.
 */
#include "app/pos/TillAfterSaleSteps.h"

#include "app/pos/AfterSaleSequence.h"
#include "app/printing/AfterSalePrint.h"
#include "app/printing/CategoryPrinterStore.h"
#include "app/printing/PrintDispatch.h"
#include "app/shell/PageSession.h"

#include <QFutureWatcher>

TillAfterSaleSteps::TillAfterSaleSteps(PageSession &session) : m_session(&session) {}

TillAfterSaleSteps::~TillAfterSaleSteps()
{
    // The guarded pointer is null if the print has already been destroyed, so it is not deleted
    // twice.
    delete m_print.data();
}

AfterSalePrint *TillAfterSaleSteps::print()
{
    if (!m_session)
        return nullptr;
    if (!m_print)
        m_print = new AfterSalePrint(m_session->store<PrintDispatch>(), m_session->settings(),
                                     m_session->store<CategoryPrinterStore>(), m_session.data());
    return m_print;
}

void TillAfterSaleSteps::startReceiptPrint(qint64 saleId)
{
    if (AfterSalePrint *printing = print())
        printing->printReceipt(saleId);
}

void TillAfterSaleSteps::reprint(qint64 saleId, std::optional<QString> mode)
{
    if (AfterSalePrint *printing = print())
        printing->printReceipt(saleId, std::move(mode));
}

// `done` is called directly when there is no session or the tickets are already finished;
// otherwise it is called from the watcher's signal, after this method has returned.
void TillAfterSaleSteps::printKitchenTickets(qint64 saleId, std::function<void()> done)
{
    AfterSalePrint *printing = print();
    if (!printing) {
        done();
        return;
    }
    const QFuture<void> tickets = printing->printKitchenTickets(saleId);
    if (tickets.isFinished()) {
        done();
        return;
    }
    auto *watcher = new QFutureWatcher<void>(printing);
    // Connected before setFuture so that a finish in between is not missed.
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, done] {
        watcher->deleteLater();
        done();
    });
    watcher->setFuture(tickets);
}

void TillAfterSaleSteps::startInvoiceMessage(qint64 saleId)
{
    if (m_session)
        AfterSaleSequence::startInvoiceMessage(saleId);
}

void TillAfterSaleSteps::installFor(PageSession &session)
{
    // Steps of another kind, of another session or of a session that is gone are replaced.
    const auto current = std::dynamic_pointer_cast<TillAfterSaleSteps>(AfterSaleSequence::installed());
    if (current && current->session() == &session)
        return;
    AfterSaleSequence::install(std::make_shared<TillAfterSaleSteps>(session));
}
