/*
 * Turns a voucher row and the documents it settled into HTML and hands that to a print dispatch in
 * preview mode, with a page layout built from the same row. The settings are loaded first, because
 * both the HTML and the dispatch work from the copy taken of them.
 */
#include "app/vouchers/VoucherPrint.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/vouchers/VoucherDocument.h"

PrintLayout VoucherPrint::layoutOf(const SqlRow &voucher)
{
    PrintLayout layout;
    layout.page = PageSetup{210, 297};
    layout.marginMm = 14;
    const QString title = voucher.text("type") == QLatin1String("receipt") ? t("Receipt Voucher") : t("Payment Voucher");
    const QString number = numbering::formatVoucherNumber(voucher.value("voucher_number"));
    // An empty number leaves the title alone, so the name gets no trailing space.
    layout.documentName = number.isEmpty() ? title : title + QLatin1Char(' ') + number;
    return layout;
}

void VoucherPrint::printVoucher(PageSession &session, const SqlRow &voucher, PrintDispatch *dispatch)
{
    session.settings().load();
    VoucherDocument::Input input;
    input.voucher = voucher;
    input.allocations = vouchers::voucherAllocations(voucher.value("id"));
    input.settings = PrintSettings::fromStore(session.settings());
    const QString html = voucherDocumentHtml(input);
    if (dispatch) {
        dispatch->printDocument(html, input.settings, QStringLiteral("preview"), layoutOf(voucher));
        return;
    }
    // Without a caller's dispatch, a local one serves this call and is destroyed on return.
    PrintDispatch own(session);
    own.printDocument(html, input.settings, QStringLiteral("preview"), layoutOf(voucher));
}
