/*
 * Writes receipts and shift reports as a stream of printer commands and text lines. Both take the
 * same path: start() sets up the printer and logo, header() prints the shop's data, the body
 * follows, and footer() ends the paper. The rows come from ReceiptDocument and ShiftReportLines,
 * so what is shown is decided there and only laid out here. One builder passes through all steps,
 * and each step leaves it left-aligned, in normal weight and size, as the next one expects.
 */
#include "app/printing/EscPosDocument.h"

#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/printing/EscPosBuilder.h"
#include "app/printing/LogoRaster.h"
#include "app/printing/PrintFormat.h"
#include "app/printing/ShiftReportLines.h"
#include "app/rules/Formatting.h"

#include <cmath>

namespace {

// The values are the operand of the printer's align command, so they must not be renumbered.
enum Align { Left = 0, Centre = 1, Right = 2 };

// A percentage of 10 turns "Interest" into "Interest (10%)"; zero or less leaves the label bare.
// The last percent sign of the pattern has no digit after it and stays as text.
QString withPercent(const QString &text, double percent)
{
    return percent > 0 ? QStringLiteral("%1 (%2%)").arg(text, num::shortest(percent)) : text;
}

QString pair(const QString &label, const QString &value)
{
    return QStringLiteral("%1: %2").arg(label, value);
}

} // namespace

EscPosBuilder EscPosDocument::start(const PrintSettings &settings)
{
    // The paper's column count is fixed here for the whole document, since every rule and
    // two-sided line is padded to it.
    EscPosBuilder out(EscPosBuilder::columnsFor(settings.effectiveDesign()));
    out.init();
    if (settings.isOn("fields", "logo") && !settings.logo.isEmpty()) {
        // The band begins with ESC @, which forgets the code page.
        if (const std::optional<QByteArray> logo = LogoRaster::build(settings.logo, settings.effectiveDesign()))
            out.raw(*logo).selectCodePage();
    }
    return out;
}

void EscPosDocument::header(EscPosBuilder &out, const PrintSettings &settings, const QString &heading)
{
    // Centring holds for all lines down to the rule, where the alignment is set back to left for
    // the body.
    out.align(Centre);
    if (settings.isOn("fields", "store_name") && !settings.storeName.isEmpty())
        out.size(17).bold(true).text(settings.storeName).bold(false).size(0);
    if (settings.isOn("fields", "address") && !settings.address.isEmpty())
        out.text(settings.address);
    if (settings.isOn("fields", "tax_number") && !settings.taxNumber.isEmpty())
        out.text(pair(settings.label(QStringLiteral("Tax Number")), settings.taxNumber));
    if (settings.isOn("fields", "commercial_register") && !settings.commercialRegister.isEmpty())
        out.text(pair(settings.label(QStringLiteral("Commercial Register")), settings.commercialRegister));
    if (!heading.isEmpty())
        out.bold(true).text(heading).bold(false);
    out.align(Left).rule();
}

void EscPosDocument::footer(EscPosBuilder &out, const PrintSettings &settings)
{
    out.align(Centre);
    if (settings.isOn("fields", "mobile") && !settings.mobile.isEmpty())
        out.text(pair(settings.label(QStringLiteral("Mobile")), settings.mobile));
    if (settings.isOn("fields", "phone") && !settings.phone.isEmpty())
        out.text(pair(settings.label(QStringLiteral("Phone")), settings.phone));
    QStringList lines;
    const QString message = settings.effectiveOptions().value(QLatin1String("footer_message")).toString();
    for (const QString &line : message.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    if (lines.isEmpty())
        lines.append(t(QStringLiteral("Thank you")));
    for (const QString &line : std::as_const(lines))
        out.text(line);
    // Three empty lines move the last text out of the printer before the stream ends.
    out.align(Left).feed(3);
}

QByteArray EscPosDocument::receipt(const ReceiptDocument::Input &input)
{
    const PrintSettings &settings = input.settings;
    const PrintedSale &sale = input.sale;
    const int digits = settings.effectiveDigits();
    const QString &currency = settings.currency;
    const bool rtl = Translator::instance().isRtl();
    const auto label = [&settings](const QString &key) { return settings.label(key); };
    // Totals carry the currency through this helper. Unit prices, discounts and taxes of a line
    // pass an empty currency instead, which saves columns on narrow paper.
    const auto money = [&](double value) { return printfmt::formatAmount(value, currency, digits); };
    // Names are single texts that do not fill the line, so the printer has to align them.
    // Two-sided lines are padded to full width and mirrored by columns() instead.
    const Align nameSide = rtl ? Right : Left;

    EscPosBuilder out = start(settings);
    header(out, settings, input.heading);

    for (const auto &[name, value] : ReceiptDocument::details(input))
        out.columns(name, value, rtl);
    out.rule();

    const bool showIndex = settings.isOn("columns", "idx");
    for (qsizetype i = 0; i < input.items.size(); ++i) {
        const PrintedLine &line = input.items.at(i);
        QString name = line.productName.isEmpty() ? QStringLiteral("-") : line.productName;
        if (settings.isOn("columns", "offer") && !line.offerName.isEmpty())
            name += QStringLiteral(" - ") + line.offerName;
        // The number is filled in before the name, so a percent sign in a product name is not
        // scanned as a marker. The alignment set here also covers the SKU and barcode lines below.
        out.align(nameSide).text(showIndex ? QStringLiteral("%1. %2").arg(i + 1).arg(name) : name);
        if (settings.isOn("columns", "sku") && !line.productSku.isEmpty())
            out.text(pair(label(QStringLiteral("SKU")), line.productSku));
        if (settings.isOn("columns", "barcode") && !line.productBarcode.isEmpty())
            out.text(pair(label(QStringLiteral("Barcode")), line.productBarcode));

        // The left side is gathered from whichever columns are switched on: quantity, unit, then
        // price. A unit "Box" with factor 12 becomes "Box x12", while a factor of 1 adds nothing.
        // With these and the total all off, the line is skipped.
        QStringList left;
        if (settings.isOn("columns", "qty"))
            left.append(printfmt::formatQuantity(line.quantity));
        if (settings.isOn("columns", "unit")) {
            QString unit = line.unitName.isEmpty() ? line.unitShortName : line.unitName;
            if (line.unitFactor > 1)
                unit += QStringLiteral(" x") + num::shortest(line.unitFactor);
            if (!unit.isEmpty())
                left.append(unit);
        }
        if (settings.isOn("columns", "unit_price"))
            left.append(QStringLiteral("x ") + printfmt::formatAmount(line.unitPrice, {}, digits));
        const QString right = settings.isOn("columns", "total") ? money(line.total()) : QString();
        out.align(Left);
        // Quantity times price reads left to right in either language.
        if (!left.isEmpty() || !right.isEmpty())
            out.columns(left.join(u' '), right, false);
        // Zero and negative discounts print no line, and the same holds for the tax below.
        const double discount = num::fromValue(line.discount);
        if (settings.isOn("columns", "discount") && discount > 0)
            out.columns(label(QStringLiteral("Discount")), QStringLiteral("- ") + printfmt::formatAmount(discount, {}, digits), rtl);
        const double tax = line.tax();
        if (settings.isOn("columns", "tax") && tax > 0)
            out.columns(label(QStringLiteral("Tax")), printfmt::formatAmount(tax, {}, digits), rtl);
        // Alignment returns to left at once, because the next item or the totals start with no
        // reset of their own.
        if (!line.modifiers.isEmpty())
            out.align(nameSide).text(QStringLiteral("+ ") + printfmt::modifierNames(line.modifiers)).align(Left);
    }

    out.rule();
    for (const ReceiptDocument::TotalRow &row : ReceiptDocument::totals(input)) {
        // The minus sign comes from the row's flag and is put before the formatted amount, not
        // taken from the number's sign.
        const QString amount = (row.minus ? QStringLiteral("- ") : QString()) + money(row.amount);
        if (row.grand)
            out.bold(true).columns(label(row.key), amount, rtl).bold(false);
        else
            out.columns(label(row.key), amount, rtl);
    }
    out.rule();

    if (input.kind != DocumentKind::SaleReturn) {
        // Set by the first line that has a contract with installments. It keeps the heading to one
        // per receipt, however many contracts follow, and decides whether a closing rule is
        // needed.
        bool scheduled = false;
        for (const PrintedLine &line : input.items) {
            if (!line.installmentContract || line.installmentContract->items.isEmpty())
                continue;
            const InstallmentContract &contract = *line.installmentContract;
            if (!scheduled) {
                out.align(Centre).bold(true).text(label(QStringLiteral("Installment Schedule"))).bold(false).align(Left);
                scheduled = true;
            }
            // Product and plan are joined by a dash only when both are present.
            QStringList head;
            if (!line.productName.isEmpty())
                head.append(line.productName);
            if (!contract.planName.isEmpty())
                head.append(contract.planName);
            out.align(nameSide).text(head.join(QStringLiteral(" - "))).align(Left);
            // The contract has no date of its own for the down payment, so the invoice date is
            // printed beside it.
            if (contract.downPayment > 0)
                out.columns(withPercent(label(QStringLiteral("Down Payment")), contract.downPaymentPercent) + u' '
                                + printfmt::formatPrintDate(sale.invoiceDate),
                            money(contract.downPayment), rtl);
            // Installments are numbered from 1 in stored order; one without a label gets the
            // general word, as in "1. Installment" followed by its due date.
            for (qsizetype k = 0; k < contract.items.size(); ++k) {
                const InstallmentContract::Installment &item = contract.items.at(k);
                const QString name = item.label.isEmpty() ? label(QStringLiteral("Installment")) : item.label;
                out.columns(QStringLiteral("%1. %2 %3").arg(k + 1).arg(name, printfmt::formatPrintDate(item.dueDate)), money(item.amount), rtl);
            }
            if (contract.interestAmount > 0)
                out.columns(withPercent(label(QStringLiteral("Interest")), contract.interestPercent), money(contract.interestAmount), rtl);
            out.bold(true).columns(label(QStringLiteral("Plan Total")), money(contract.total), rtl).bold(false);
            if (!contract.notes.isEmpty())
                out.text(contract.notes);
        }
        if (scheduled)
            out.rule();
    }

    footer(out, settings);
    // The builder is local, so its bytes are returned by value.
    return out.out();
}

QByteArray EscPosDocument::shiftReport(const ShiftReport &shift, const PrintSettings &settings)
{
    const int digits = settings.effectiveDigits();
    const bool rtl = Translator::instance().isRtl();

    EscPosBuilder out = start(settings);
    header(out, settings, t(QStringLiteral("Shift Report")));
    for (const auto &[label, value] : ShiftReportLines::details(shift, settings))
        out.columns(label, value, rtl);
    out.rule();

    for (const ShiftReportLines::Line &line : ShiftReportLines::figures(shift)) {
        // A section line is a bold heading without an amount, so it must leave the loop before the
        // amount is formatted.
        if (line.section) {
            out.bold(true).text(line.text).bold(false);
            continue;
        }
        const QString amount = printfmt::formatAmount(line.amount, settings.currency, digits);
        // Bold is switched on and off around the grand line alone; left on, it would carry over
        // into the footer.
        if (line.grand)
            out.bold(true);
        out.columns(line.text, (line.minus ? QStringLiteral("- ") : QString()) + amount, rtl);
        if (line.grand)
            out.bold(false);
    }
    out.rule();
    footer(out, settings);
    return out.out();
}
