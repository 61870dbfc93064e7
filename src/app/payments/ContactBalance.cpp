/*
 * Works out what a money document still owes, how much it adds to its contact's balance, and
 * applies changes to that balance. The due is total less paid; amounts below half the last
 * rounding digit are dropped for collection but kept in the balance effect, so the running balance
 * stays exact. The previous balance is the joined balance less that effect. Only the adjustment
 * function writes, and it does so as an increment.
 */
#include "app/payments/ContactBalance.h"

#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/PurchaseStatus.h"
#include "app/data/QueryBuilder.h"
#include "app/payments/CreditLimitError.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <cmath>

namespace balance {

namespace {

// An invalid or null value, blank text and zero all mean no contact. The test is on trimmed text,
// so the number 0 and the text " 0 " are treated alike.
bool isEmptyId(const QVariant &id)
{
    if (!id.isValid() || id.isNull())
        return true;
    const QString text = id.toString().trimmed();
    return text.isEmpty() || text == QLatin1String("0");
}

} // namespace

std::optional<SqlRow> findContact(const QVariant &contactId)
{
    if (isEmptyId(contactId))
        return std::nullopt;
    SqlRows rows = QueryBuilder::table(QStringLiteral("contacts")).findById(contactId);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void assertCreditLimit(const std::optional<SqlRow> &contact, double newBalance)
{
    if (!contact)
        return;
    const double limit = num::fromValue(contact->value(QStringLiteral("credit_limit")));
    if (!(limit > 0))
        return;
    // With a limit of 500, a stored balance of 450 and a new balance of 520, the error carries a
    // due of 70, the step that crossed the limit.
    if (newBalance > limit) {
        const double stored = num::fromValue(contact->value(QStringLiteral("balance")));
        throw CreditLimitError(contact->text(QStringLiteral("name")), limit, stored, newBalance - stored);
    }
}

double documentDue(const SqlRow &document)
{
    return num::fromValue(document.value(QStringLiteral("grand_total"))) -
           num::fromValue(document.value(QStringLiteral("paid_amount")));
}

// 2 digits give 0.5 * 0.01 = 0.005 and 0 digits give 0.5. Digits outside 0 to 12 are clamped
// first, so -3 is treated as 0.
double dueTolerance(int roundingDigits)
{
    return 0.5 * std::pow(10.0, -std::clamp(roundingDigits, 0, 12));
}

double dueTolerance()
{
    PageSession *session = PageSession::current();
    return dueTolerance(session ? session->settings().roundingDigits() : 2);
}

// With 2 digits 0.004 is not due and 0.005 is. Negative, infinite and NaN amounts are never due.
bool isDue(double due)
{
    // A hair below the tolerance still counts: 0.005 stored as 0.00499999... is due.
    return std::isfinite(due) && due >= dueTolerance() * (1 - 1e-9);
}

double dueOrNothing(double due)
{
    return isDue(due) ? due : 0.0;
}

double amountDue(const SqlRow &document)
{
    return dueOrNothing(documentDue(document));
}

double amountDue(double grandTotal, double paidAmount)
{
    return dueOrNothing(grandTotal - paidAmount);
}

// Uses the raw due, neither clamped nor rounded: a sale of 100 with 120 paid has an effect of -20.
double balanceEffect(const SqlRow &document, DocumentKind kind)
{
    const double due = documentDue(document);
    switch (kind) {
    case DocumentKind::Sale:
        return due;
    case DocumentKind::Purchase:
        return document.text(QStringLiteral("status")) == storedText(PurchaseStatus::Received) ? due : 0.0;
    case DocumentKind::SaleReturn:
    case DocumentKind::PurchaseReturn:
        return -due;
    }
    return 0.0;
}

double balanceEffect(const SqlRow &document, const QString &kind)
{
    const std::optional<DocumentKind> known = documentKindOf(kind);
    return known ? balanceEffect(document, *known) : 0.0;
}

namespace {

// The joined balance less what the document added to it.
std::optional<double> balanceBefore(const SqlRow &document, double effect)
{
    const auto present = [&](const char *column) {
        return document.contains(QLatin1String(column)) && !document.isNull(QLatin1String(column));
    };
    const bool hasContact = present("customer_id") || present("supplier_id");
    const char *balanceColumn = present("customer_id") ? "customer_balance" : "supplier_balance";
    // The joined column only has to be there; one that is present but empty is read as a balance
    // of 0.
    if (!hasContact || !document.contains(QLatin1String(balanceColumn)))
        return std::nullopt;
    return num::fromValue(document.value(QLatin1String(balanceColumn))) - effect;
}

} // namespace

// With a joined customer balance of 150 and a sale of 100 with 40 paid, the effect is 60 and the
// balance before it was 90.
std::optional<double> previousBalance(const SqlRow &document, DocumentKind kind)
{
    return balanceBefore(document, balanceEffect(document, kind));
}

std::optional<double> previousBalance(const SqlRow &document, const QString &kind)
{
    return balanceBefore(document, balanceEffect(document, kind));
}

void adjustContactBalance(const QVariant &contactId, double delta)
{
    // Returning here also leaves updated_at untouched, so a change of nothing does not mark the
    // contact as modified.
    if (isEmptyId(contactId) || !std::isfinite(delta) || delta == 0.0)
        return;
    QueryBuilder::open()->execute(
        QStringLiteral("UPDATE contacts SET balance = COALESCE(balance, 0) + ?, updated_at = ? WHERE id = ?"),
        {delta, stamp::nowLocal(), contactId});
}

} // namespace balance
