/*
 * Builds the contact dialog from the store's current type, then checks and saves what was entered.
 * Each field is registered by name in one map, which filling, validating and collecting values all
 * walk, so a field added through addField() takes part in all three. Uniqueness results arrive
 * separately, from timers, and are kept as flags that validate() reads. Saving runs pending
 * checks, validates, writes through the store, closes the dialog and then reports the id.
 */
#include "app/contacts/ui/ContactForm.h"

#include "app/contacts/ContactRules.h"
#include "app/contacts/ContactStore.h"
#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/ToastService.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kUniqueDelayMs = 500;

SelectOption option(const QVariant &value, const QString &label)
{
    return SelectOption{value, label, {}, {}};
}

FormSelect *select(const QString &name, const SelectOptions &options, QWidget *parent)
{
    auto *field = new FormSelect(name, parent);
    field->setOptions(options);
    return field;
}

} // namespace

// The store's contact type must be set before construction, because it decides here which fields
// exist and is read again in fill() for the defaults. Without a contact the dialog creates a new
// one.
ContactForm::ContactForm(PageSession &session, std::optional<SqlRow> contact, QWidget *parent)
    : QDialog(parent), m_session(session), m_store(session.store<ContactStore>()), m_contact(std::move(contact))
{
    setModal(true);
    // One field a line on a phone; two side by side in 50rem elsewhere.
    m_columns = SmallViewport::isSmall(parent) ? 1 : 2;
    setMinimumWidth(SmallViewport::dialogWidth(parent, 800));
    setObjectName(QStringLiteral("ContactForm"));
    const QString type = m_store.contactType();
    const bool account = !contactrules::hidesAccountFields(type);
    const DialogFrame frame = DialogFrame::build(
        this, t(m_contact ? QStringLiteral("Edit Record") : QStringLiteral("Add New")),
        t(m_contact ? QStringLiteral("Update the information and save your changes")
                    : QStringLiteral("Please fill in the required information to create a new record")));
    auto *grid = new QWidget(this);
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    frame.body->addWidget(grid);

    auto *name = new FormInput(QStringLiteral("name"), this);
    name->setRequired(true);
    addField(name);
    if (account)
        addField(new FormInput(QStringLiteral("business_name"), this));
    for (const char *text : {"mobile", "phone", "email"})
        addField(new FormInput(QLatin1String(text), this));
    if (account) {
        addField(new FormInput(QStringLiteral("address_line_1"), this));
        addField(new FormInput(QStringLiteral("address_line_2"), this));
    }
    for (const char *text : {"city", "state", "country"})
        addField(new FormInput(QLatin1String(text), this));
    if (account)
        addField(new FormInput(QStringLiteral("zip_code"), this));
    addField(new FormInput(QStringLiteral("tax_number"), this));
    addField(new FormInput(QStringLiteral("vat_number"), this));
    if (account) {
        addField(new FormNumber(QStringLiteral("credit_limit"), 2, false, this));
        addField(new FormNumber(QStringLiteral("opening_balance"), 2, false, this));
    }
    // The settings are loaded first because the next line decides from them whether the wholesale
    // field exists at all.
    m_session.settings().load();
    if (type == QLatin1String("customer") && m_session.settings().allowWholesalePrice())
        addField(select(QStringLiteral("is_wholesale"), {option(1, t(QStringLiteral("Yes"))), option(0, t(QStringLiteral("No")))}, this));
    if (contactrules::isCommissionType(type)) {
        addField(select(QStringLiteral("commission_type"),
                        {option(QStringLiteral("percent"), t(QStringLiteral("Percentage"))),
                         option(QStringLiteral("amount"), t(QStringLiteral("Fixed Amount")))},
                        this));
        addField(new FormNumber(QStringLiteral("commission_value"), 2, false, this));
    }
    addField(select(QStringLiteral("is_active"),
                    {option(1, t(QStringLiteral("Active"))), option(0, t(QStringLiteral("Not Active")))}, this));

    // Must come after the three fields are added, since the connection looks them up in the field
    // map. Starting a running timer restarts it, so five keys typed 100 ms apart lead to one
    // check, 500 ms after the last key.
    for (const char *unique : {"mobile", "phone", "email"}) {
        const QString key = QLatin1String(unique);
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kUniqueDelayMs);
        connect(timer, &QTimer::timeout, this, [this, key] { checkUnique(key); });
        connect(m_fields.value(key), &FormField::edited, timer, qOverload<>(&QTimer::start));
        m_timers.insert(key, timer);
    }

    auto *cancel = new QPushButton(t(QStringLiteral("Cancel")), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(t(QStringLiteral("Save")), this);
    m_save->setDefault(true);
    m_save->setProperty("severity", QStringLiteral("primary"));
    connect(m_save, &QPushButton::clicked, this, &ContactForm::submit);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);
    // Runs last, because it only reaches fields that are already registered.
    fill();
}

// Places fields left to right and wraps when the span no longer fits. With two columns, name goes
// to row 0 column 0 and the next field to column 1; m_column is then 2, so the third field starts
// row 1. The span is capped at the column count, or a two-wide field on a phone would never fit.
// Names must be unique, as a repeated one replaces the earlier entry in the map.
void ContactForm::addField(FormField *field, int span)
{
    span = qMin(span, m_columns);
    if (m_column + span > m_columns) {
        ++m_row;
        m_column = 0;
    }
    m_grid->addWidget(field, m_row, m_column, 1, span);
    m_column += span;
    m_fields.insert(field->name(), field);
}

// Sets each field from the loaded contact, or from the defaults for a new one. Fields without a
// default start with a null value in a new contact.
void ContactForm::fill()
{
    const QString type = m_store.contactType();
    QVariantMap defaults{{"credit_limit", 0},
                         {"opening_balance", 0},
                         {"commission_value", 0},
                         {"is_wholesale", 0},
                         {"is_active", 1},
                         {"commission_type", type == QLatin1String("marketer") ? QStringLiteral("amount")
                                                                                : QStringLiteral("percent")}};
    for (FormField *field : std::as_const(m_fields)) {
        QVariant value = m_contact ? m_contact->value(field->name()) : defaults.value(field->name());
        // A null column of an existing contact also takes the default, so a null credit limit
        // shows as 0.
        if (value.isNull() && defaults.contains(field->name()))
            value = defaults.value(field->name());
        // The options of these two selects hold the integers 1 and 0, so a flag loaded as text or
        // boolean is converted to match them.
        if (field->name() == QLatin1String("is_active") || field->name() == QLatin1String("is_wholesale"))
            value = value.toInt();
        field->setValue(value);
        field->clearError();
    }
}

CheckedMap ContactForm::values() const
{
    // Hidden fields keep the loaded values (a customer's wholesale flag while the setting is off).
    CheckedMap form =
        m_contact ? CheckedMap::fromRow(*m_contact) : CheckedMap(QVariantMap(), QStringLiteral("the contact form"));
    // Runs after the loaded row is copied, so that entered values replace the old ones.
    for (FormField *field : m_fields)
        form.insert(field->name(), field->value());
    return form;
}

// The name must be mobile, phone or email, since only these have a timer. The timer is stopped
// first, so a direct call is not followed by a second check of the same text.
void ContactForm::checkUnique(const QString &name)
{
    FormField *field = m_fields.value(name);
    m_timers.value(name)->stop();
    const QString value = field->value().toString();
    // An empty value never counts as taken, so several contacts may lack a phone. Any earlier
    // failure is dropped, or validate() would go on rejecting the field.
    if (value.isEmpty()) {
        m_uniqueFailed.remove(name);
        field->clearError();
        return;
    }
    try {
        const bool free = m_contact ? m_store.isUnique(name, value, QStringLiteral("id"), m_contact->value(name))
                                    : m_store.isUnique(name, value);
        // The flag is true when the value is taken. validate() relies on it and does not query the
        // store itself.
        m_uniqueFailed.insert(name, !free);
        if (free)
            field->clearError();
        else
            field->setError(t(QStringLiteral("validate.unique"), {{"field", field->title()}}));
    } catch (const std::exception &) {
        // The test is repeated on Save.
    }
}

// Goes through all fields without stopping at the first error, so the user sees every problem at
// once. A rule error takes precedence over the uniqueness message on the same field.
bool ContactForm::validate()
{
    bool valid = true;
    for (FormField *field : std::as_const(m_fields)) {
        QString key = contactrules::fieldError(field->name(), field->value());
        if (key.isEmpty() && m_uniqueFailed.value(field->name()))
            key = QStringLiteral("validate.unique");
        if (key.isEmpty()) {
            field->clearError();
            continue;
        }
        field->setError(t(key, {{"field", field->title()}}));
        valid = false;
    }
    return valid;
}

void ContactForm::submit()
{
    // A timer still running means the last edit has not been checked. Running the check now keeps
    // a save made within 500 ms of typing from using an outdated flag. checkUnique() does not
    // change the timer map, so the iterator stays valid.
    for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it)
        if (it.value()->isActive())
            checkUnique(it.key());
    if (!validate())
        return;
    // Disabled during the write so that a second click cannot start another save; both the success
    // and the failure path enable it again.
    m_save->setEnabled(false);
    try {
        const qint64 id = m_store.createOrUpdate(values(), m_contact);
        ToastService::current().recordSaved(m_contact.has_value());
        m_save->setEnabled(true);
        accept();
        // Sent after accept(). Even with delete-on-close set, Qt defers the deletion to the event
        // loop, so the dialog still exists here.
        emit saved(id);
    } catch (const std::exception &error) {
        m_save->setEnabled(true);
        QMessageBox::warning(this, t(QStringLiteral("Rejected Proccess")), FailureText::forUser(error));
    }
}
