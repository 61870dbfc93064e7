/*
 * Fills a read-only dialog with label and value rows, all of it in the constructor. The contact's
 * own type column, not the store's current type, decides which rows appear: account fields,
 * commission and the wholesale flag are each conditional. The dialog works on the row it is given
 * and does not load the contact again.
 */
#include "app/contacts/ui/ContactDetails.h"

#include "app/contacts/CommissionRules.h"
#include "app/contacts/ContactRules.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/FormField.h"

namespace {

QString shown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral(" - ") : text;
}

} // namespace

ContactDetails::ContactDetails(PageSession &session, const SqlRow &contact, QWidget *parent)
    : DialogShow(t(QStringLiteral("Show Record")), t(QStringLiteral("View the record details below")), parent)
{
    setMinimumWidth(800);
    const QString type = contact.text("type");
    const bool account = !contactrules::hidesAccountFields(type);
    // The field name doubles as the label: it is put in title case and then translated, so a new
    // row needs a matching translation key.
    const auto row = [&](const QString &field, const QString &value) {
        addRow(t(FormField::titleCase(field)), shown(value));
    };
    row(QStringLiteral("id"), contact.text("id"));
    // The label depends on the type, for example "customer_number", but the value is read from
    // contact_number for each type.
    row(type + QStringLiteral("_number"), numbering::formatContactNumber(type, contact.value("contact_number")));
    if (contactrules::isCommissionType(type))
        row(QStringLiteral("commission"),
            commission::commissionLabel(contact, [](double value) { return formatMoney(value); }));
    row(QStringLiteral("name"), contact.text("name"));
    // Loaded before the wholesale setting is read just below.
    session.settings().load();
    if (type == QLatin1String("customer") && session.settings().allowWholesalePrice())
        row(QStringLiteral("is_wholesale"), t(contact.toBool("is_wholesale") ? QStringLiteral("Yes") : QStringLiteral("No")));
    if (account)
        row(QStringLiteral("business_name"), contact.text("business_name"));
    for (const char *field : {"email", "phone", "mobile"})
        row(QLatin1String(field), contact.text(QLatin1String(field)));
    if (account) {
        row(QStringLiteral("address_line_1"), contact.text("address_line_1"));
        row(QStringLiteral("address_line_2"), contact.text("address_line_2"));
    }
    for (const char *field : {"city", "state", "country"})
        row(QLatin1String(field), contact.text(QLatin1String(field)));
    if (account)
        row(QStringLiteral("zip_code"), contact.text("zip_code"));
    row(QStringLiteral("tax_number"), contact.text("tax_number"));
    row(QStringLiteral("vat_number"), contact.text("vat_number"));
    addWidgetRow(t(QStringLiteral("Is Active")), new ActiveState(contact.value("is_active"), this));
    // A missing time becomes an empty string here, which shown() then turns into the placeholder.
    row(QStringLiteral("updated_at"), formatRelativeTime(contact.value("updated_at")).value_or(QString()));
    row(QStringLiteral("created_at"), formatDateTime(contact.value("created_at")).value_or(QString()));
}
