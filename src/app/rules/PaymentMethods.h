#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariant>

class PaymentSwitches;

// The payment methods a document can name, known in this one place: "cash", "card" and
// "transfer" are stored as written; "deferred" (nothing is paid now, the amount stays on the
// contact's account) is a selection and filter value stored as NULL. Which of them a new
// document may use is what the settings switch on.
class PaymentMethods
{
public:
    static constexpr QLatin1String Cash{"cash"};
    static constexpr QLatin1String Card{"card"};
    static constexpr QLatin1String Transfer{"transfer"};
    static constexpr QLatin1String Deferred{"deferred"};

    // Every selection value in the order the screens offer them, "deferred" last.
    static QStringList all();
    // The methods that take money now: all but "deferred".
    static QStringList paying();
    static bool isKnown(const QString &selection);
    // Whether the settings switch `selection` on; false for an unknown one.
    static bool isEnabled(const PaymentSwitches &settings, const QString &selection);
    // all() (or paying()) as far as the settings allow.
    static QStringList enabled(const PaymentSwitches &settings);
    static QStringList enabledPaying(const PaymentSwitches &settings);

    // "Cash", "Card", "Transfer", "Deferred", translated; "-" for an empty stored method.
    static QString label(const QString &selectionOrStored);
    // The message-table key of label().
    static QString labelKey(const QString &selectionOrStored);

    // A selection as stored: "deferred" and empty as NULL, the others as written.
    static QVariant stored(const QString &selection);
    // A stored method as a selection: NULL and empty read as "deferred".
    static QString selection(const QVariant &stored);

    // The stored value of `selection` for a document being written. Refused (AppError code
    // PAYMENT_METHOD_NOT_ALLOWED, translated) unless it is among `allowed` (selection values),
    // or it is the method of the document being answered or edited (`kept`, a selection), so a
    // return or a payment on a document made under a method since switched off still takes it.
    static QVariant require(const QStringList &allowed, const QString &selection, const QString &kept = {});
};
