#pragma once

#include "app/contacts/AccountStatement.h"
#include "app/printing/PrintSettings.h"

class PrintDispatch;

// The account statement as an A4 document: the shop, the title and dates, the party, the
// ledger with its carried row and totals, and the closing balance.
class AccountStatementPrint
{
public:
    static QString html(const AccountStatement &statement, const PrintSettings &settings, const StatementRange &range,
                        bool rtl);
};

// Prints the statement through `dispatch` on A4 with 14 mm margins ("preview": the dialog).
void printAccountStatement(const AccountStatement &statement, const PrintSettings &settings,
                           const StatementRange &range, PrintDispatch &dispatch,
                           const QString &mode = QStringLiteral("preview"));
