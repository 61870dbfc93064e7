#include "app/printing/AfterSalePrint.h"

#include "app/core/AppError.h"
#include "app/printing/SaleDocumentLoader.h"
#include "app/shell/SettingStore.h"

#include <QDebug>

AfterSalePrint::AfterSalePrint(PrintDispatch &dispatch, const SettingStore &settings, CategoryPrinterStore &printers, QObject *parent)
    : QObject(parent), m_dispatch(dispatch), m_settings(settings), m_printers(printers), m_tickets(dispatch)
{
}

void AfterSalePrint::printReceipt(qint64 saleId, std::optional<QString> mode)
{
    try {
        const std::optional<PrintedSale> sale = SaleDocumentLoader::sale(saleId);
        if (!sale)
            return;
        ReceiptDocument::Input input;
        input.sale = *sale;
        input.items = SaleDocumentLoader::items(saleId);
        input.settings = PrintSettings::fromStore(m_settings);
        m_dispatch.printReceipt(input, mode);
    } catch (const std::exception &error) {
        qWarning().noquote() << "print failed:" << errorText(error);
    }
}

QFuture<void> AfterSalePrint::afterSale(qint64 saleId)
{
    printReceipt(saleId);
    return printKitchenTickets(saleId);
}

QFuture<void> AfterSalePrint::printKitchenTickets(qint64 saleId)
{
    if (!m_settings.allowCategoryPrinter())
        return QtFuture::makeReadyFuture();
    try {
        const QList<TicketRouting::Mapping> mappings = m_printers.listActive();
        if (mappings.isEmpty())
            return QtFuture::makeReadyFuture();
        return m_tickets.printCategoryTickets(saleId, {m_settings.invoiceDesign(), m_settings.storeName()}, mappings);
    } catch (const std::exception &error) {
        qWarning().noquote() << "category print failed:" << errorText(error);
        return QtFuture::makeReadyFuture();
    }
}
