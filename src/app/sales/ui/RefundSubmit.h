#pragma once

#include "app/sales/SaleReturnInput.h"

#include <QString>

#include <functional>

class PageSession;
class QDialog;
class SqlRow;

// The last step both refund dialogs share: a return without a line is refused, a failure
// keeps the dialog open with its message, a saved return closes the dialog, is announced to
// `saved` and prints by the invoice options' mode.
class RefundSubmit
{
public:
    static void submit(PageSession &session, const SaleReturnInput &input, QDialog &dialog,
                       const std::function<void(const SqlRow &saleReturn)> &saved);
};
