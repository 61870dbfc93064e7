/*
 * Rebuilds a contact's account history from its documents, payments and vouchers, and turns it
 * into a ledger with a running balance. buildAccountStatement loads the contact,
 * accountStatementEntries gathers entries that either raise or reduce the balance, and
 * accountStatementLedger sorts them, applies the date range and sets debit and credit. Customers
 * and suppliers share this path: what differs is which tables are read and, at the end, which side
 * an amount stands on.
 */
#include "app/contacts/AccountStatement.h"

#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/PurchaseStatus.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SaleStatus.h"
#include "app/data/VoucherStatus.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/PayableType.h"

#include <QHash>

#include <algorithm>

namespace statement {

namespace {

// Describes how to read one kind of document, so that a single query and a single loop can serve
// four tables with different column names.
struct KindReading
{
    DocumentKind kind;
    QString table;
    QString contactColumn;
    QString dateColumn;
    QString numberColumn;
    QString status; // the only status listed; empty: every row
    const char *title;
};

KindReading readingOf(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Sale:
        return {kind, "sales", "customer_id", "invoice_date", "invoice_number", QString(storedText(SaleStatus::Completed)),
                tr_key("Sales Invoice")};
    case DocumentKind::Purchase:
        return {kind, "purchases", "supplier_id", "purchase_date", "purchase_number",
                QString(storedText(PurchaseStatus::Received)), tr_key("Purchase")};
    case DocumentKind::SaleReturn:
        return {kind, "sale_returns", "customer_id", "return_date", "return_number", {}, tr_key("Sales Return")};
    case DocumentKind::PurchaseReturn:
        break;
    }
    // Purchase returns leave the switch and land here, so the function returns a reading on every
    // path.
    return {kind, "purchase_returns", "supplier_id", "return_date", "return_number", {}, tr_key("Purchase Return")};
}

// Formats the stored number by kind. A purchase may lack one: if it is null or blank, the row id
// takes its place, so purchase 17 without a number is shown under 17.
QString documentNumber(DocumentKind kind, const SqlRow &row)
{
    const QVariant number = row.value("number");
    switch (kind) {
    case DocumentKind::Sale:
        return numbering::formatInvoiceNumber(number);
    case DocumentKind::SaleReturn:
        return numbering::formatSaleReturnNumber(number);
    case DocumentKind::PurchaseReturn:
        return numbering::formatPurchaseReturnNumber(number);
    case DocumentKind::Purchase:
        break;
    }
    const bool stored = !number.isNull() && !number.toString().trimmed().isEmpty();
    return numbering::formatPurchaseNumber(stored ? number : row.value("id"));
}

// The balance sign of a stored payable_type; the schema admits the four kinds alone, any
// other text counts as lowering the balance, as before.
int balanceSign(const QString &storedKind)
{
    const std::optional<DocumentKind> kind = documentKindOf(storedKind);
    return kind ? PayableType::of(*kind).balanceSign : -1;
}

// Joins kind and id, because ids from different tables can be equal: sale 12 and sale return 12
// must not share a total.
QString documentKey(const QString &storedKind, const QVariant &id)
{
    return storedKind + QLatin1Char(':') + id.toString();
}

SqlRows readDocuments(const KindReading &reading, const QVariant &contactId)
{
    QueryBuilder query = QueryBuilder::table(reading.table);
    // The date and number columns are renamed to doc_date and number, so later code need not know
    // which table a row came from.
    query.select(QStringLiteral("id"), reading.dateColumn + QStringLiteral(" AS doc_date"),
                 reading.numberColumn + QStringLiteral(" AS number"), QStringLiteral("grand_total"),
                 QStringLiteral("paid_amount"))
        .where(reading.contactColumn, contactId);
    // Documents in another status never reach the statement; return kinds have no status here and
    // are read in full.
    if (!reading.status.isEmpty())
        query.where(QStringLiteral("status"), reading.status);
    return query.orderByAsc(QStringLiteral("id")).get();
}

} // namespace

// Collects the contact's whole history without any date limit, since the ledger needs the earlier
// entries for the balance brought forward.
QList<StatementEntry> accountStatementEntries(const SqlRow &contact)
{
    const QVariant contactId = contact.value("id");
    // A type other than "supplier" is treated as a customer.
    const bool supplier = contact.text("type") == QLatin1String("supplier");
    const KindReading document = readingOf(supplier ? DocumentKind::Purchase : DocumentKind::Sale);
    const KindReading giveBack = readingOf(supplier ? DocumentKind::PurchaseReturn : DocumentKind::SaleReturn);
    const QVariantList kinds{QString(storedText(document.kind)), QString(storedText(giveBack.kind))};

    const SqlRows documents = readDocuments(document, contactId);
    const SqlRows returns = readDocuments(giveBack, contactId);
    // The left join keeps payments that were made without a voucher; an inner join would drop them
    // and leave the balance wrong.
    const SqlRows payments =
        QueryBuilder::table(QStringLiteral("payments as p"))
            .select(QStringLiteral("p.payable_type"), QStringLiteral("p.payable_id"), QStringLiteral("p.amount"),
                    QStringLiteral("p.paid_at"), QStringLiteral("p.voucher_id"), QStringLiteral("v.voucher_number"),
                    QStringLiteral("v.type AS voucher_type"))
            .leftJoin(QStringLiteral("vouchers as v"), "v.id", "=", "p.voucher_id")
            .whereIn(QStringLiteral("p.payable_type"), kinds)
            .where(QStringLiteral("p.contact_id"), contactId)
            .orderByAsc(QStringLiteral("p.id"))
            .get();
    // Takes just the part of a voucher not yet assigned to a document. Payments linked to a
    // voucher already come in through the query above, so adding the full voucher amount would
    // count them twice.
    const SqlRows vouchers = QueryBuilder::table(QStringLiteral("vouchers"))
                                 .select(QStringLiteral("voucher_number"), QStringLiteral("type"),
                                         QStringLiteral("payable_type"), QStringLiteral("unallocated_amount"),
                                         QStringLiteral("voucher_date"))
                                 .where(QStringLiteral("contact_id"), contactId)
                                 .where(QStringLiteral("status"), QString(storedText(VoucherStatus::Active)))
                                 .whereIn(QStringLiteral("payable_type"), kinds)
                                 .where(QStringLiteral("unallocated_amount"), QStringLiteral(">"), 0)
                                 .orderByAsc(QStringLiteral("id"))
                                 .get();

    // Sums the payment rows per document. A document's paid_amount minus this sum is what was paid
    // when it was created, for which there is no payment row.
    QHash<QString, double> paidLater;
    paidLater.reserve(documents.size() + returns.size());
    for (const SqlRow &payment : payments)
        paidLater[documentKey(payment.text("payable_type"), payment.value("payable_id"))] +=
            num::fromValue(payment.value("amount"));

    QList<StatementEntry> entries;
    // An upper limit: a document gives at most two entries, a payment or voucher one.
    entries.reserve(documents.size() * 2 + returns.size() * 2 + payments.size() + vouchers.size());
    QHash<QString, QString> numbers;
    numbers.reserve(documents.size() + returns.size());
    int sequence = 0;
    // The sequence number records the order in which entries are made. An amount goes in as raise
    // or as reduce, with 0 on the other side.
    const auto add = [&](const QString &date, const QString &title, const QString &number, double raise, double reduce) {
        entries.append({sequence++, date, title, number, raise, reduce});
    };
    const auto addDocuments = [&](const KindReading &reading, const SqlRows &rows, bool raises) {
        for (const SqlRow &row : rows) {
            const QString number = documentNumber(reading.kind, row);
            const QString key = documentKey(QString(storedText(reading.kind)), row.value("id"));
            numbers.insert(key, number);
            const double total = num::fromValue(row.value("grand_total"));
            // Example: total 100, paid_amount 70 and payment rows of 30 give 40 paid at creation.
            // The result is kept between 0 and the total, so payment rows above paid_amount give
            // 0, and a paid_amount of 120 with no rows gives 100.
            const double atCreation =
                std::min(total, std::max(0.0, num::fromValue(row.value("paid_amount")) - paidLater.value(key)));
            const QString date = row.text("doc_date");
            add(date, QString::fromLatin1(reading.title), number, raises ? total : 0, raises ? 0 : total);
            if (atCreation > 0) {
                const QString title = raises ? QStringLiteral("Payment") : QStringLiteral("Refund");
                // Money paid at creation works against its document: it lowers the balance for a
                // sale or purchase and raises it for a return.
                add(date, title, number, raises ? 0 : atCreation, raises ? atCreation : 0);
            }
        }
    };
    // Documents go in before payments for two reasons: on equal dates an invoice then stands above
    // its payment, and the payment loop looks up the numbers stored here.
    addDocuments(document, documents, true);
    addDocuments(giveBack, returns, false);

    for (const SqlRow &payment : payments) {
        const QString kind = payment.text("payable_type");
        const double amount = num::fromValue(payment.value("amount"));
        const bool byVoucher = !payment.value("voucher_id").isNull();
        QString title = QStringLiteral("Payment");
        QString number;
        if (byVoucher) {
            title = payment.text("voucher_type") == QLatin1String("receipt") ? QStringLiteral("Receipt Voucher")
                                                                              : QStringLiteral("Payment Voucher");
            number = numbering::formatVoucherNumber(payment.value("voucher_number"));
        } else {
            // A payment without a voucher shows the number of its document, or an empty one if
            // that document is not listed.
            number = numbers.value(documentKey(kind, payment.value("payable_id")));
        }
        // The sign is the effect of the payment, not of the document it belongs to.
        const bool raises = balanceSign(kind) > 0;
        add(payment.text("paid_at"), title, number, raises ? amount : 0, raises ? 0 : amount);
    }

    for (const SqlRow &voucher : vouchers) {
        const double amount = num::fromValue(voucher.value("unallocated_amount"));
        // This title is joined from two parts, so it is translated here; the other entries carry
        // the plain text key.
        const QString kindTitle =
            t(voucher.text("type") == QLatin1String("receipt") ? QStringLiteral("Receipt Voucher") : QStringLiteral("Payment Voucher"));
        const bool raises = balanceSign(voucher.text("payable_type")) > 0;
        add(voucher.text("voucher_date"), kindTitle + QStringLiteral(" (") + t(QStringLiteral("On account")) + QLatin1Char(')'),
            numbering::formatVoucherNumber(voucher.value("voucher_number")), raises ? amount : 0, raises ? 0 : amount);
    }
    return entries;
}

// Takes the entries by value because it sorts them. Dates are compared as text, so they need a
// year-first form to sort correctly. Example: opening balance 50, then an invoice of 100 and a
// payment of 30 before the range, give a previous balance of 120; an invoice of 40 inside the
// range closes at 160.
AccountStatement accountStatementLedger(QList<StatementEntry> entries, const StatementLedgerOptions &options)
{
    // Entries are made in sequence order, so a stable sort keeps it among equal dates.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StatementEntry &a, const StatementEntry &b) { return a.date < b.date; });
    AccountStatement result;
    result.isSupplier = options.isSupplier;
    double previous = options.openingBalance;
    double running = 0;
    bool started = false;
    for (const StatementEntry &entry : std::as_const(entries)) {
        const double change = entry.raise - entry.reduce;
        // Entries before the range give no row, but their effect moves into the previous balance.
        if (!options.from.isEmpty() && entry.date < options.from) {
            previous += change;
            continue;
        }
        // Later entries are ignored, so the closing balance is the one at the end of the range.
        if (!options.to.isEmpty() && entry.date > options.to)
            continue;
        // The entries are sorted, so at the first one inside the range the earlier ones have been
        // added and `previous` is final.
        if (!started) {
            running = previous;
            started = true;
        }
        running += change;
        StatementRow row{entry.date, entry.title, entry.number, entry.raise, entry.reduce, running};
        // For a supplier an amount that raises the balance is a credit: a purchase of 80 stands
        // under credit. The running balance is not affected by the swap.
        if (options.isSupplier)
            std::swap(row.debit, row.credit);
        result.totalDebit += row.debit;
        result.totalCredit += row.credit;
        result.rows.append(row);
    }
    result.previousBalance = previous;
    // With no entry in the range `running` was never set, so the previous balance is also the
    // closing one.
    result.closingBalance = started ? running : previous;
    return result;
}

// Throws NOT_FOUND for an unknown contact instead of returning an empty statement. The stored
// opening balance is the starting point, and the contact row is added to the result last.
AccountStatement buildAccountStatement(const QVariant &contactId, const StatementRange &range)
{
    const std::optional<SqlRow> contact = balance::findContact(contactId);
    if (!contact)
        throw AppError(QStringLiteral("Contact not found"), QStringLiteral("NOT_FOUND"));
    StatementLedgerOptions options;
    options.openingBalance = num::fromValue(contact->value("opening_balance"));
    options.from = range.from;
    options.to = range.to;
    options.isSupplier = contact->text("type") == QLatin1String("supplier");
    AccountStatement result = accountStatementLedger(accountStatementEntries(*contact), options);
    result.contact = *contact;
    return result;
}

} // namespace statement
