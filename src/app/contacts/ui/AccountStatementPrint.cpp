/*
 * Turns an account statement into one HTML string and sends it to the print dispatcher with a
 * matching A4 layout. The string is appended strictly in reading order, from the style block
 * through shop, dates, party and ledger to the closing balance. Balances and totals are taken from
 * the statement as given, and nothing is added up here. Values from settings, contact and rows are
 * escaped before they enter the markup, and the direction flag picks the font list and which side
 * counts as start or end.
 */
#include "app/contacts/ui/AccountStatementPrint.h"

#include "app/contacts/ui/AccountStatementExport.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintFormat.h"
#include "app/printing/PrintLayout.h"
#include "app/rules/Formatting.h"

namespace {

// Apply this exactly once to each value: a second pass would escape the ampersand of an entity and
// print it as text. The money helpers in html() already return escaped text, so their callers do
// not wrap them again.
QString esc(const QVariant &value)
{
    return printfmt::escapeHtml(value);
}

// Both values are trimmed before the test, so a name made of blanks falls through to the second
// column. The result can still be empty, and html() then prints a dash.
QString firstOf(const SqlRow &row, const char *first, const char *second)
{
    const QString one = row.text(QLatin1String(first)).trimmed();
    return one.isEmpty() ? row.text(QLatin1String(second)).trimmed() : one;
}

} // namespace

QString AccountStatementPrint::html(const AccountStatement &statement, const PrintSettings &settings,
                                    const StatementRange &range, bool rtl)
{
    // Read once, so that all amounts in the document carry the same number of decimals.
    const int digits = settings.effectiveDigits();
    const auto money = [&](double value) { return esc(printfmt::formatAmount(value, settings.currency, digits)); };
    // Only an exact zero becomes a dash; a remainder such as 0.001 still goes through money().
    // Debit and credit cells use this helper, while balances and totals use money() and so show a
    // zero as an amount.
    const auto moneyOrDash = [&](double value) { return value == 0 ? QStringLiteral("-") : money(value); };
    const QString end = rtl ? QStringLiteral("left") : QStringLiteral("right");
    const QString start = rtl ? QStringLiteral("right") : QStringLiteral("left");
    const QString fonts = rtl ? QStringLiteral("'Tajawal', Tahoma, Arial, sans-serif") : QStringLiteral("Tahoma, Arial, sans-serif");

    QString out;
    // A size estimate to save reallocations: 100 rows reserve 4096 + 100 * 400 = 44096 characters.
    // A longer text simply grows past it.
    out.reserve(4096 + statement.rows.size() * 400);
    out += QStringLiteral("<!DOCTYPE html><html lang=\"%1\" dir=\"%2\"><head><meta charset=\"utf-8\"><title>%3</title><style>")
               .arg(rtl ? QStringLiteral("ar") : QStringLiteral("en"), rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"),
                    esc(t("Account Statement")));
    if (rtl)
        out += printfmt::printFontCss();
    // arg() replaces a percent sign only when a digit follows it, so "width: 100%;" survives. The
    // %3 margin is the automatic one: right in a right-to-left page, left otherwise, which pushes
    // the 320px closing box to the end side, where the balance column stands.
    out += QStringLiteral("@page { size: A4; margin: 14mm; }"
                          "body { font-family: %1; font-size: 12px; color: #000; margin: 0; }"
                          ".page { max-width: 780px; margin: 0 auto; }"
                          ".store { text-align: center; font-size: 1.35em; font-weight: bold; }"
                          ".small { text-align: center; font-size: 11px; }"
                          ".title { font-size: 1.5em; font-weight: bold; }"
                          ".rule { border-top: 2px solid #000; margin: 8px 0; }"
                          "table.ledger { width: 100%; border-collapse: collapse; margin-top: 8px; }"
                          "table.ledger th { background: #f1f1f1; border: 1px solid #ccc; padding: 7px 9px; text-align: %2; }"
                          "table.ledger td { border: 1px solid #e2e2e2; padding: 6px 9px; text-align: %2; }"
                          "tr.carried td { background: #f7f7f7; }"
                          "tfoot td { font-weight: bold; }"
                          ".closing { width: 320px; margin-%3: auto; margin-top: 12px; border: 2px solid #000;"
                          " border-radius: 6px; padding: 8px 12px; font-size: 1.1em; font-weight: bold; }"
                          ".footer { text-align: center; color: #777; font-size: 11px; margin-top: 16px; }"
                          "</style></head><body><div class=\"page\">")
               .arg(fonts, start, rtl ? QStringLiteral("right") : QStringLiteral("left"));

    // 1. The shop.
    out += QStringLiteral("<div class=\"store\">%1</div>").arg(esc(settings.storeName));
    if (!settings.address.trimmed().isEmpty())
        out += QStringLiteral("<div class=\"small\">%1</div>").arg(esc(settings.address));
    // Blank numbers are dropped before joining, so a shop with one number prints it without a
    // stray slash, and one with none gets no line.
    QStringList phones;
    for (const QString &phone : {settings.phone, settings.mobile})
        if (!phone.trimmed().isEmpty())
            phones.append(phone.trimmed());
    if (!phones.isEmpty())
        out += QStringLiteral("<div class=\"small\">%1</div>").arg(esc(phones.join(QStringLiteral(" / "))));
    if (!settings.taxNumber.trimmed().isEmpty())
        out += QStringLiteral("<div class=\"small\">%1: %2</div>").arg(esc(t("Tax Number")), esc(settings.taxNumber));

    // 2. Title and dates.
    QString dates = QStringLiteral("%1: %2").arg(esc(t("Date")), esc(printfmt::formatPrintDate(stamp::todayLocal())));
    // One set end is enough for this line, and both labels are then printed. The text holds a <br>
    // tag, so its parts are escaped here and the whole is inserted below without esc().
    if (!range.from.isEmpty() || !range.to.isEmpty())
        dates += QStringLiteral("<br>%1: %2 \u2014 %3: %4")
                     .arg(esc(t("From")), esc(printfmt::formatPrintDate(range.from)), esc(t("To")),
                          esc(printfmt::formatPrintDate(range.to)));
    out += QStringLiteral("<table width=\"100%\" style=\"margin-top:10px\"><tr><td class=\"title\" style=\"text-align:%1\">%2</td>"
                          "<td style=\"text-align:%3\">%4</td></tr></table><div class=\"rule\"></div>")
               .arg(start, esc(t("Account Statement")), end, dates);

    // 3. The party.
    QString who = firstOf(statement.contact, "name", "business_name");
    // The mobile number wins; the phone column is used only when mobile is blank.
    QString phone = firstOf(statement.contact, "mobile", "phone");
    // The ltr spans keep digits and a leading plus sign in order inside a right-to-left page.
    out += QStringLiteral("<table width=\"100%\"><tr><td style=\"text-align:%1\"><b>%2:</b> <span dir=\"ltr\">%3</span></td>"
                          "<td style=\"text-align:%4\"><b>%5:</b> <span dir=\"ltr\">%6</span></td></tr></table>")
               .arg(start, esc(statement.isSupplier ? t("Supplier") : t("Customer")),
                    esc(who.isEmpty() ? QStringLiteral("-") : who), end, esc(t("Mobile")),
                    esc(phone.isEmpty() ? QStringLiteral("-") : phone));

    // 4. The ledger.
    out += QStringLiteral("<table class=\"ledger\"><thead><tr>");
    // These six headings set the column count. The carried row (1+2+1+1+1) and the total row
    // (3+1+1+1) reach six through their colspans, so adding a column means changing those too.
    for (const char *heading : {"Date", "Description", "Number", "Debit", "Credit", "Balance"})
        out += QStringLiteral("<th>%1</th>").arg(esc(t(QLatin1String(heading))));
    // Printed even when there are no rows or the previous balance is zero, so the ledger body is
    // never empty.
    out += QStringLiteral("</tr></thead><tbody><tr class=\"carried\"><td>-</td><td colspan=\"2\">%1</td><td>-</td><td>-</td>"
                          "<td>%2</td></tr>")
               .arg(esc(t("Previous Balance")), money(statement.previousBalance));
    for (const StatementRow &row : statement.rows) {
        const QString date = printfmt::formatPrintDate(row.date);
        // All six texts go into one arg() call, which replaces the markers in a single pass. With
        // chained calls, a title or number containing "%4" would be taken for a marker and filled
        // with an amount.
        out += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>")
                   .arg(esc(date.isEmpty() ? QStringLiteral("-") : date), esc(t(row.title)),
                        esc(row.number.isEmpty() ? QStringLiteral("-") : row.number), moneyOrDash(row.debit),
                        moneyOrDash(row.credit), money(row.balance));
    }
    // The last cell and the box below read the same closingBalance field, so the two cannot
    // differ.
    out += QStringLiteral("</tbody><tfoot><tr><td colspan=\"3\">%1</td><td>%2</td><td>%3</td><td>%4</td></tr></tfoot></table>")
               .arg(esc(t("Total")), money(statement.totalDebit), money(statement.totalCredit),
                    money(statement.closingBalance));

    // 5. The closing balance, 6. the footer line.
    out += QStringLiteral("<div class=\"closing\">%1: %2</div>").arg(esc(t("Closing Balance")), money(statement.closingBalance));
    out += QStringLiteral("<div class=\"footer\">%1 \u2014 %2</div></div></body></html>")
               .arg(esc(settings.storeName), esc(t("Account Statement")));
    return out;
}

// The page direction comes from the translator at the time of printing, while html() takes it as
// an argument and can be called for either direction.
void printAccountStatement(const AccountStatement &statement, const PrintSettings &settings, const StatementRange &range,
                           PrintDispatch &dispatch, const QString &mode)
{
    PrintLayout layout;
    layout.page = PageSetup{210, 297};
    // Must equal the @page margin in html(); change both together.
    layout.marginMm = 14;
    layout.documentName = AccountStatementExport::fileName(statement);
    dispatch.printDocument(AccountStatementPrint::html(statement, settings, range, Translator::instance().isRtl()), settings,
                           mode, layout);
}
