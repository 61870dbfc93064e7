#pragma once

#include "app/printing/CategoryPrinterStore.h"
#include "app/printing/KitchenTicketPrinter.h"
#include "app/printing/PrintDispatch.h"

#include <QFuture>
#include <QObject>

class SettingStore;

// What the till prints after a sale is stored: the receipt by the invoice options' print
// mode (started, not awaited), then the kitchen tickets of the branch's category printers
// (whatever the mode; only while category printers are switched on). Printing never fails
// the sale: failures are logged or become toasts.
class AfterSalePrint : public QObject
{
    Q_OBJECT
public:
    AfterSalePrint(PrintDispatch &dispatch, const SettingStore &settings, CategoryPrinterStore &printers, QObject *parent = nullptr);

    // Finishes when the tickets were handed over; the receipt may still be printing.
    QFuture<void> afterSale(qint64 saleId);
    // The kitchen tickets alone (the till starts the receipt itself first).
    QFuture<void> printKitchenTickets(qint64 saleId);
    // The receipt of a stored sale, with an explicit mode for reprints.
    void printReceipt(qint64 saleId, std::optional<QString> mode = {});

private:
    PrintDispatch &m_dispatch;
    const SettingStore &m_settings;
    CategoryPrinterStore &m_printers;
    KitchenTicketPrinter m_tickets;
};
