#pragma once

#include "app/printing/ReceiptDocument.h"
#include "host/sql/SqlRow.h"

#include <optional>

class PageSession;
class PrintDispatch;
class SettingStore;

// A sales return printed as a receipt: the return stands for the sale (its return date as
// the invoice date), its lines, its own number and the kind "sale_return", so the previous
// balance adds back what the return took off the customer's account.
class SaleReturnPrint
{
public:
    // `saleReturn` as SaleReturnStore::findWithJoins reads it.
    static ReceiptDocument::Input input(const SqlRow &saleReturn, const SqlRows &items, const SettingStore &settings,
                                        const QString &heading);
    // Reads the lines and prints; no mode means the invoice options' print mode. Failures
    // reach the user through the print notices, never the caller.
    static void print(PrintDispatch &dispatch, const SettingStore &settings, const SqlRow &saleReturn,
                      const QString &heading, std::optional<QString> mode = std::nullopt);
    static void print(PageSession &session, const SqlRow &saleReturn, const QString &heading,
                      std::optional<QString> mode = std::nullopt);
};
