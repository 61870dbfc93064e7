/*
 * Keeps the rules for naming, offering and storing payment methods. A method has two forms: the
 * selection used by screens and filters, and the stored value, where "deferred" is NULL; stored()
 * and selection() convert between them. The shop's switches narrow all() down to what may be
 * offered, in the same order. A document being written goes through require(), which checks the
 * choice and returns its stored form or throws.
 */
#include "app/rules/PaymentMethods.h"

#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/rules/PaymentSwitches.h"

#include <QJsonObject>

QStringList PaymentMethods::all()
{
    return {Cash, Card, Transfer, Deferred};
}

QStringList PaymentMethods::paying()
{
    return {Cash, Card, Transfer};
}

bool PaymentMethods::isKnown(const QString &selection)
{
    return all().contains(selection);
}

bool PaymentMethods::isEnabled(const PaymentSwitches &settings, const QString &selection)
{
    // Each method is tied to its own switch by hand, so one added to all() stays disabled until it
    // gets a branch here.
    if (selection == Cash)
        return settings.allowPaymentCash();
    if (selection == Card)
        return settings.allowPaymentCard();
    if (selection == Transfer)
        return settings.allowPaymentTransfer();
    if (selection == Deferred)
        return settings.allowPaymentDeferred();
    return false;
}

QStringList PaymentMethods::enabled(const PaymentSwitches &settings)
{
    QStringList methods;
    for (const QString &method : all())
        if (isEnabled(settings, method))
            methods.append(method);
    return methods;
}

QStringList PaymentMethods::enabledPaying(const PaymentSwitches &settings)
{
    // Built from all() by way of enabled(), not from paying(), so a new method has to be entered
    // in both lists.
    QStringList methods = enabled(settings);
    methods.removeAll(QString(Deferred));
    return methods;
}

QString PaymentMethods::labelKey(const QString &selectionOrStored)
{
    // A stored NULL arrives here as an empty text and reads "-". To show "Deferred" instead, pass
    // it through selection() first.
    if (selectionOrStored.isEmpty())
        return QStringLiteral("-");
    if (selectionOrStored == Cash)
        return QString::fromLatin1(tr_key("Cash"));
    if (selectionOrStored == Card)
        return QString::fromLatin1(tr_key("Card"));
    if (selectionOrStored == Transfer)
        return QString::fromLatin1(tr_key("Transfer"));
    if (selectionOrStored == Deferred)
        return QString::fromLatin1(tr_key("Deferred"));
    // A method stored before this build knew it: its own word, as the lists always showed it.
    return selectionOrStored.left(1).toUpper() + selectionOrStored.mid(1);
}

QString PaymentMethods::label(const QString &selectionOrStored)
{
    return t(labelKey(selectionOrStored));
}

QVariant PaymentMethods::stored(const QString &selection)
{
    const QString trimmed = selection.trimmed();
    // Only trims and maps; an unknown word is passed on unchanged, which is why require() checks
    // isKnown() first.
    return trimmed.isEmpty() || trimmed == Deferred ? QVariant() : QVariant(trimmed);
}

QString PaymentMethods::selection(const QVariant &stored)
{
    return stored.isNull() || !stored.isValid() || stored.toString().isEmpty() ? QString(Deferred) : stored.toString();
}

QVariant PaymentMethods::require(const QStringList &allowed, const QString &selection, const QString &kept)
{
    // An empty choice means "deferred" and must be allowed like any other.
    const QString chosen = selection.trimmed().isEmpty() ? QString(Deferred) : selection.trimmed();
    // `kept` excuses a method that is switched off, but not an unknown one. With only cash allowed
    // and "card" kept, "card" passes and "transfer" is refused. `kept` is compared as a selection,
    // so a stored NULL has to come in as "deferred".
    if (isKnown(chosen) && (allowed.contains(chosen) || (!kept.isEmpty() && chosen == kept)))
        return stored(chosen);
    throw errorWithValues(tr_key("The payment method {method} is not enabled"),
                          {{QStringLiteral("method"), messageValue(labelKey(chosen))}},
                          QStringLiteral("PAYMENT_METHOD_NOT_ALLOWED"),
                          QJsonObject{{QStringLiteral("method"), chosen}});
}
