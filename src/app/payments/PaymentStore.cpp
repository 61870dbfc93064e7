/*
 * Lists, records, changes and deletes the payments of a document, each behind the right that opens
 * that document's list. A new payment and its effect on the open shift are written in one
 * transaction. Changes and deletions share changeStoredPayment, which hands them the row as stored
 * and books the difference they return. Once the transaction is through, the shift store is
 * reloaded where its totals may have moved, and changed() tells listeners.
 */
#include "app/payments/PaymentStore.h"

#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftLedger.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/PayableType.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/rules/FigureRule.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/rules/StoredText.h"
#include "app/shell/StoreRights.h"

#include <QJsonObject>

namespace {

// Payments are taken from the document's own list, so they need the right that opens it.
void requireListRight(DocumentKind kind)
{
    // There is no default case: a new DocumentKind needs its right named here, or the switch falls
    // through and no right is asked for.
    switch (kind) {
    case DocumentKind::Sale:
        return StoreRights::require(QStringLiteral("sales.view"));
    case DocumentKind::Purchase:
        return StoreRights::require(QStringLiteral("purchases.view"));
    case DocumentKind::SaleReturn:
        return StoreRights::require(QStringLiteral("sales_returns.view"));
    case DocumentKind::PurchaseReturn:
        return StoreRights::require(QStringLiteral("purchases_returns.view"));
    }
}

// What a payment may hold: an amount above nothing (more than is due is still cut to the due
// by the writer), notes the server keeps, and a method the shop allows or the one already
// standing on the document or the payment, switched off since or not.
void checkPayment(const SettingStore &settings, double amount, const QString &paymentMethod, const QString &notes,
                  const QString &documentMethod, const QString &paymentsOwnMethod = {})
{
    FigureRule::money(FigureRule::Sign::Positive).require(t(QStringLiteral("Amount")), amount);
    storedtext::requireFits(t(QStringLiteral("Notes")), notes.trimmed(), storedtext::NOTE_LENGTH);
    // require takes a single extra method beside the enabled ones. An edit that keeps its
    // payment's method passes that one; a new payment, or an edit that picks another method,
    // passes the document's instead.
    const bool keepsItsOwn = !paymentsOwnMethod.isEmpty() && paymentMethod.trimmed() == paymentsOwnMethod;
    PaymentMethods::require(PaymentMethods::enabledPaying(settings), paymentMethod,
                            keepsItsOwn ? paymentsOwnMethod : documentMethod);
}

} // namespace

PaymentStore::PaymentStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session) {}

SqlRows PaymentStore::list(DocumentKind kind, const QVariant &documentId) const
{
    requireListRight(kind);
    return payments::listPayments(kind, documentId);
}

PaymentResult PaymentStore::create(DocumentKind kind, const SqlRow &document, double amount,
                                   const QString &paymentMethod, const QString &notes)
{
    requireListRight(kind);
    const PayableType &type = PayableType::of(kind);
    checkPayment(m_session.settings(), amount, paymentMethod, notes, document.text("payment_method"));
    ShiftStore &shift = m_session.store<ShiftStore>();
    // Read once, so that the cashier record and the shift totals name the same shift.
    const QVariant shiftId = shift.activeId();
    const QJsonObject user = m_session.auth().user();
    const PaymentCashier cashier{m_session.branches().currentBranchId(), user.value("id").toVariant(),
                                 user.value("name").toVariant(), shiftId};
    const PaymentResult result = QueryBuilder::transaction([&](QueuedConnection &) {
        const PaymentResult added = payments::addPayment(kind, document, amount, paymentMethod, notes, cashier);
        // The shift is moved by added.amount, not by the requested amount, because the writer may
        // cut a payment down to what is due: 80 asked with 50 due counts as 50.
        shiftledger::applyTotals(shiftId, ShiftTotals::cashEffect(type.direction, paymentMethod, added.amount),
                                 stamp::nowLocal());
        return added;
    });
    // Reached only when the transaction did not throw, so neither the reload nor the signal
    // announces a payment that failed.
    if (shiftId.isValid() && !shiftId.isNull())
        shift.loadActiveShift();
    emit changed();
    return result;
}

void PaymentStore::changeStoredPayment(const SqlRow &payment, const std::function<ShiftTotals(const SqlRow &)> &change)
{
    ShiftStore &shift = m_session.store<ShiftStore>();
    const QVariant shiftId = shift.activeId();
    bool touchedShift = false;
    QueryBuilder::transaction([&](QueuedConnection &) {
        // Fetched before `change` runs, since that call rewrites or deletes the row and the old
        // method and amount are needed to work out the delta.
        const SqlRow stored = payments::findPayment(payment.value("id"));
        const ShiftTotals delta = change(stored);
        // Only a payment recorded in the open shift moves its totals.
        if (shiftId.isValid() && !shiftId.isNull() && stored.toInt("shift_id") == shiftId.toLongLong()) {
            shiftledger::applyTotals(shiftId, delta, stamp::nowLocal());
            // A zero delta, such as an edit of the notes alone, needs no reload of the shift.
            touchedShift = !delta.isZero();
        }
    });
    if (touchedShift)
        shift.loadActiveShift();
    emit changed();
}

PaymentResult PaymentStore::update(DocumentKind kind, const SqlRow &document, const SqlRow &payment, double amount,
                                   const QString &paymentMethod, const QString &notes)
{
    requireListRight(kind);
    const PayableType &type = PayableType::of(kind);
    checkPayment(m_session.settings(), amount, paymentMethod, notes, document.text("payment_method"),
                  payment.text("payment_method"));
    // changeStoredPayment returns nothing, so the lambda hands the writer's result out through
    // this variable.
    PaymentResult result;
    changeStoredPayment(payment, [&](const SqlRow &stored) {
        result = payments::updatePayment(kind, document, payment, amount, paymentMethod, notes);
        // New effect minus old effect: a payment going from 30 to 50 by the same method adds
        // effect(50) - effect(30). A changed method is covered too, as each side uses its own.
        return ShiftTotals::cashEffect(type.direction, paymentMethod, result.amount) -
               ShiftTotals::cashEffect(type.direction, stored.text("payment_method"),
                                       num::fromValue(stored.value("amount")));
    });
    return result;
}

double PaymentStore::remove(DocumentKind kind, const SqlRow &document, const SqlRow &payment)
{
    requireListRight(kind);
    const PayableType &type = PayableType::of(kind);
    double paid = 0;
    changeStoredPayment(payment, [&](const SqlRow &stored) {
        paid = payments::removePayment(kind, document, payment);
        // Takes back the effect of the stored amount and method, not those of the caller's copy,
        // which may be older.
        return -ShiftTotals::cashEffect(type.direction, stored.text("payment_method"),
                                        num::fromValue(stored.value("amount")));
    });
    return paid;
}

double PaymentStore::due(const SqlRow &document)
{
    return balance::amountDue(document);
}
