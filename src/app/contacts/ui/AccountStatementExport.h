#pragma once

#include "app/contacts/AccountStatement.h"
#include "app/xlsx/XlsxListSheet.h"

#include <optional>

// The account statement as a workbook of the list layout: the previous balance, the rows
// and a total row, with Debit, Credit and Balance as numbers.
class AccountStatementExport
{
public:
    // The sheet reads `statement` while it is written: keep it alive until then.
    static XlsxListSheet sheet(const AccountStatement &statement, bool rtl);
    // "Account Statement - " and the contact's name, else business name, else id.
    static QString fileName(const AccountStatement &statement);
    // Writes and saves the workbook; the saved location (see XlsxFile::saveXlsx).
    static std::optional<QString> save(const AccountStatement &statement, bool rtl);
};
