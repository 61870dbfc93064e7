#pragma once

#include "app/printing/PrintDispatch.h"
#include "app/printing/TicketRouting.h"

#include <QFuture>
#include <QObject>
#include <QString>

// Prints the order tickets of one sale: the lines routed to each category printer, one
// `print_document` job per printer, one printer after the other. A printer that refuses
// costs one error toast and the next printer still prints; nothing is thrown.
class KitchenTicketPrinter : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString design;
        QString storeName;
    };

    explicit KitchenTicketPrinter(PrintDispatch &dispatch, QObject *parent = nullptr);

    // Finishes when every ticket was handed over (or refused). Loading failures are logged
    // as "category print failed" and end the printing without a toast.
    QFuture<void> printCategoryTickets(qint64 saleId, const Settings &settings, const QList<TicketRouting::Mapping> &mappings);

private:
    PrintDispatch &m_dispatch;
};
