/*
 * Prints a stored return through the receipt path that sales use. input() builds the receipt from
 * the return's row, its lines and the settings; print() reads the lines, passes the result to
 * PrintDispatch and turns exceptions into a notice. The overload taking a session only looks up
 * the dispatcher and the settings.
 */
#include "app/sales/SaleReturnPrint.h"

#include "app/core/AppError.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintNotice.h"
#include "app/rules/FailureText.h"
#include "app/sales/SaleReturnStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

ReceiptDocument::Input SaleReturnPrint::input(const SqlRow &saleReturn, const SqlRows &items, const SettingStore &settings,
                                              const QString &heading)
{
    ReceiptDocument::Input input;
    input.sale = PrintedSale::fromRow(saleReturn);
    // These two assignments must follow fromRow, which replaces the whole sale: they put the
    // return's number and date where the receipt looks for the invoice's.
    input.sale.invoiceNumber = saleReturn.value(QStringLiteral("return_number"));
    input.sale.invoiceDate = saleReturn.value(QStringLiteral("return_date"));
    for (const SqlRow &item : items)
        input.items.append(PrintedLine::fromRow(item));
    input.settings = PrintSettings::fromStore(settings);
    input.heading = heading;
    input.numberLabel = numbering::formatSaleReturnNumber(saleReturn.value(QStringLiteral("return_number")));
    input.kind = DocumentKind::SaleReturn;
    return input;
}

void SaleReturnPrint::print(PrintDispatch &dispatch, const SettingStore &settings, const SqlRow &saleReturn,
                            const QString &heading, std::optional<QString> mode)
{
    try {
        // The read stands inside the try as well, because findItems checks the user's rights and
        // runs a query; a failure there becomes a notice just like a failed print.
        const SqlRows items = SaleReturnStore::findItems(saleReturn.value(QStringLiteral("id")));
        dispatch.printReceipt(input(saleReturn, items, settings, heading), std::move(mode));
    } catch (const std::exception &error) {
        PrintNotice notice;
        notice.summary = t("Rejected Proccess");
        notice.detail = FailureText::forUser(error);
        dispatch.notify(notice);
    }
}

void SaleReturnPrint::print(PageSession &session, const SqlRow &saleReturn, const QString &heading, std::optional<QString> mode)
{
    print(session.store<PrintDispatch>(), session.settings(), saleReturn, heading, std::move(mode));
}
