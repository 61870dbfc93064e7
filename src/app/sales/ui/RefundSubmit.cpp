/*
 * Stores a finished return and steers the dialog around it: an empty item list or a failed create
 * leaves the dialog open for correction, while success goes on to the toast, the closing, the
 * callback and the printing.
 */
#include "app/sales/ui/RefundSubmit.h"

#include "app/i18n/Translator.h"
#include "app/sales/SaleReturnPrint.h"
#include "app/sales/SaleReturnStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/ToastService.h"

#include <QDialog>

void RefundSubmit::submit(PageSession &session, const SaleReturnInput &input, QDialog &dialog,
                          const std::function<void(const SqlRow &saleReturn)> &saved)
{
    if (input.items.isEmpty()) {
        ToastService::current().warn(t("Rejected Proccess"), t("Select at least one item to return"));
        return;
    }
    SqlRow created;
    try {
        created = session.store<SaleReturnStore>().create(input);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
        return;
    }
    ToastService::current().recordSaved(false);
    dialog.accept();
    // Invoked without a check, so callers have to pass a non-empty function.
    saved(created);
    SaleReturnPrint::print(session, created, t("Sales Return"));
}
