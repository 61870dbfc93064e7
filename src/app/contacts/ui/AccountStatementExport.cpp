/*
 * Lays an account statement out as a spreadsheet and saves it under a name taken from the contact.
 * sheet() copies no rows: it gives the writer a row count and a function that works out a cell
 * from its row and column when asked. save() builds the sheet, has it written and stores the
 * result in one go.
 */
#include "app/contacts/ui/AccountStatementExport.h"

#include "app/i18n/Translator.h"
#include "app/xlsx/XlsxFile.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/rules/Formatting.h"

namespace {

// Stored dates start "yyyy-MM-dd": cut them instead of parsing each of thousands of rows.
QString dateText(const QString &stored)
{
    // A value such as "yyyy-MM-dd HH:mm:ss" loses its time part. The length and the two dashes
    // decide; other forms go through formatDate and come out empty when it yields nothing.
    if (stored.size() >= 10 && stored.at(4) == QLatin1Char('-') && stored.at(7) == QLatin1Char('-'))
        return stored.left(10);
    return formatDate(stored).value_or(QString());
}

QVariant amountOrEmpty(double value)
{
    // A zero becomes an empty cell, so a row that only debits shows nothing under Credit.
    return value == 0 ? QVariant() : QVariant(value);
}

} // namespace

XlsxListSheet AccountStatementExport::sheet(const AccountStatement &statement, bool rtl)
{
    XlsxListSheet sheet;
    sheet.sheetTitle = t("Account Statement");
    sheet.rtl = rtl;
    // The order here fixes the column numbers cellAt answers to: 0 is the date, 3 the debit, 5 the
    // balance.
    sheet.columns = {{t("Date"), QStringLiteral("date"), QStringLiteral("text")},
                     {t("Description"), QStringLiteral("title"), QStringLiteral("text")},
                     {t("Number"), QStringLiteral("number"), QStringLiteral("text")},
                     {t("Debit"), QStringLiteral("debit"), QStringLiteral("number")},
                     {t("Credit"), QStringLiteral("credit"), QStringLiteral("number")},
                     {t("Balance"), QStringLiteral("balance"), QStringLiteral("number")}};
    const QList<StatementRow> &rows = statement.rows;
    // Previous balance, the rows, the total row: cells by position, no map per row.
    sheet.rowCount = rows.size() + 2;
    // `rows` refers to the statement's own list, so the function stays usable after sheet()
    // returns as long as the statement lives.
    sheet.cellAt = [&statement, &rows](qsizetype index, int column) -> QVariant {
        if (index == 0) {
            if (column == 1)
                return t("Previous Balance");
            return column == 5 ? QVariant(statement.previousBalance) : QVariant();
        }
        // With 3 statement rows the sheet has 5: index 0 is the previous balance, 1 to 3 are the
        // rows and 4 is the total.
        if (index == rows.size() + 1) {
            switch (column) {
            case 0: return t("Total");
            case 3: return statement.totalDebit;
            case 4: return statement.totalCredit;
            case 5: return statement.closingBalance;
            default: return {};
            }
        }
        const StatementRow &row = rows.at(index - 1);
        switch (column) {
        case 0: return dateText(row.date);
        case 1: return t(row.title);
        case 2: return row.number;
        case 3: return amountOrEmpty(row.debit);
        case 4: return amountOrEmpty(row.credit);
        // The running balance is written even when it is zero, unlike debit and credit.
        default: return row.balance;
        }
    };
    return sheet;
}

QString AccountStatementExport::fileName(const AccountStatement &statement)
{
    QString who = statement.contact.text("name").trimmed();
    if (who.isEmpty())
        who = statement.contact.text("business_name").trimmed();
    if (who.isEmpty())
        who = statement.contact.text("id");
    return t("Account Statement") + QStringLiteral(" - ") + who;
}

std::optional<QString> AccountStatementExport::save(const AccountStatement &statement, bool rtl)
{
    return XlsxFile::saveXlsx(XlsxWriter::buildXlsx(sheet(statement, rtl)), fileName(statement));
}
