/*
 * Checks a quick contact, builds its record and inserts it into `contacts`. The type, the
 * permission, the texts and the commission are checked before the transaction opens, so a refused
 * contact takes no number. The number is allocated and the row inserted in one transaction, and
 * the row is then read back by its id for the caller.
 */
#include "app/contacts/QuickContactCreator.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/shell/AuthStore.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/rules/StoredFigures.h"
#include "app/rules/StoredText.h"

SqlRow QuickContactCreator::create(const QuickContact &contact) const
{
    // The type is stored as given and also decides the contact number, so an unlisted one is
    // refused before anything else is looked at.
    static const QStringList types{"customer", "supplier", "delivery", "marketer"};
    if (!types.contains(contact.contactType))
        throw AppError(QStringLiteral("Unknown contact type: ") + contact.contactType,
                       QStringLiteral("UNKNOWN_CONTACT_TYPE"));
    const bool marketer = contact.contactType == QLatin1String("marketer");
    if (marketer && !m_session.auth().hasPermission(QStringLiteral("marketers.create")))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
    const QString now = stamp::nowLocal();
    const QString mobile = contact.mobile.trimmed();
    // The contact store's own checks of a name and a number.
    if (contact.name.trimmed().isEmpty())
        throw errorWithValues(tr_key("validate.required"), {{QStringLiteral("field"), messageValue(tr_key("Name"))}},
                              QStringLiteral("VALIDATION"));
    storedtext::requireFits(storedtext::columnTitle(QStringLiteral("name")), contact.name.trimmed());
    storedtext::requireFits(storedtext::columnTitle(QStringLiteral("mobile")), mobile);
    // A blank mobile is stored as NULL, not as an empty string; a blank name has already been
    // refused above.
    SqlRecord record{{"type", contact.contactType},
                     {"name", contact.name.trimmed()},
                     {"mobile", mobile.isEmpty() ? QVariant() : QVariant(mobile)},
                     {"is_active", 1},
                     {"created_at", now},
                     {"updated_at", now}};
    // For the other types the commission columns stay out of the insert, whatever the struct
    // carries.
    if (marketer) {
        // A percentage of the profit above 100 would pay the marketer more than the sale made.
        if (contact.commissionType != QLatin1String("amount") && num::fromValue(contact.commissionValue, 0.0) > 100)
            throw AppError(QStringLiteral("A commission percentage may not be greater than 100"), QStringLiteral("VALIDATION"));
        record.append({"commission_type", contact.commissionType == QLatin1String("amount") ? QStringLiteral("amount")
                                                                                            : QStringLiteral("percent")});
        // Whatever is not "amount" counts as a percentage, here as in the check above: 120 passes
        // as an amount but is refused under "percent" or an unknown word.
        const QString type = contact.commissionType == QLatin1String("amount") ? QStringLiteral("amount") : QStringLiteral("percent");
        record.append({"commission_value", StoredFigures::require(QStringLiteral("contacts"), QStringLiteral("commission_value"),
                                                                  contact.commissionValue, 0,
                                                                  [&](const char *) { return type; })});
    }
    const qint64 id = QueryBuilder::transaction([&](QueuedConnection &) {
        // The number joins the record last because it is allocated inside the transaction.
        record.append({"contact_number", numbering::allocateContactNumber(contact.contactType)});
        return QueryBuilder::table(QStringLiteral("contacts")).insert(record).lastInsertId;
    });
    // Reading the row back gives the caller what the table holds, including the new id, instead of
    // the record sent.
    return QueryBuilder::table(QStringLiteral("contacts")).findById(id).first();
}
