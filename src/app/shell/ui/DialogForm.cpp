/*
 * Runs a create or edit dialog over a ListStore: fields are laid out in a one- or two-column grid,
 * filled on first show, checked and then saved. m_fields is the shared list that fill(),
 * validate() and form() walk, so a field outside it is neither filled, checked nor saved. Save
 * goes through validate(), form(), the optional m_beforeSave hook and createOrUpdate(); an
 * exception from the last three keeps the dialog open with its entries. Add fields before
 * setUnique() and before the first show, since both work on the fields present at that moment.
 */
#include "app/shell/ui/DialogForm.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/rules/FailureText.h"
#include "app/shell/ListStore.h"
#include "app/rules/StoredText.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/ToastService.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

DialogForm::DialogForm(ListStore *store, std::optional<SqlRow> record, QWidget *parent)
    : QDialog(parent), m_store(store), m_record(std::move(record))
{
    setObjectName(QStringLiteral("dialogForm"));
    setModal(true);
    // One field a line on a phone.
    m_columns = SmallViewport::isSmall(parent) ? 1 : 2;
    setMinimumWidth(SmallViewport::dialogWidth(parent, 640));
    const QString title = isEditing() ? t("Edit Record") : t("Add New");
    const QString line = isEditing() ? t("Update the information and save your changes")
                                     : t("Please fill in the required information to create a new record");
    const DialogFrame frame = DialogFrame::build(this, title, line);
    auto *body = new QWidget;
    m_grid = new QGridLayout(body);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(18);
    m_grid->setVerticalSpacing(16);
    m_grid->setColumnStretch(0, 1);
    // With one column the second gets no stretch, so it takes no share of the width.
    m_grid->setColumnStretch(1, m_columns == 2 ? 1 : 0);
    frame.body->addWidget(body);
    frame.body->addStretch();

    m_cancel = new QPushButton(t("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("variant", "outlined");
    m_save = new QPushButton(t("Save"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("variant", "primary");
    m_save->setDefault(true);
    frame.footer->addStretch();
    frame.footer->addWidget(m_cancel);
    frame.footer->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &DialogForm::submit);
}

void DialogForm::placeField(FormField *field, int span)
{
    m_fields.append(field);
    addWidget(field, span);
}

// Registers the field but places the container, for a field that sits inside a larger widget; the
// caller puts the field into it.
void DialogForm::addFieldIn(FormField *field, QWidget *container, int span)
{
    m_fields.append(field);
    addWidget(container, span);
}

// Fills the grid from left to right. With two columns, a span of 1 goes to row 0, a following span
// of 2 no longer fits and takes row 1, and the next widget starts row 2. With one column each span
// is cut to 1.
void DialogForm::addWidget(QWidget *widget, int span)
{
    span = qBound(1, span, m_columns);
    if (m_col + span > m_columns) {
        ++m_row;
        m_col = 0;
    }
    m_grid->addWidget(widget, m_row, m_col, 1, span, Qt::AlignTop);
    m_col += span;
    if (m_col >= m_columns) {
        ++m_row;
        m_col = 0;
    }
}

FormField *DialogForm::field(const QString &name) const
{
    for (FormField *field : m_fields) {
        if (field->name() == name)
            return field;
    }
    return nullptr;
}

// Does nothing when the field is not added yet, and a second call for the same name is ignored, so
// the signals are not connected twice.
void DialogForm::setUnique(const QString &name)
{
    FormField *target = field(name);
    if (!target || m_uniqueTimers.contains(name))
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(UniqueDelayMs);
    m_uniqueTimers.insert(name, timer);
    m_uniqueFailed.insert(name, false);
    connect(timer, &QTimer::timeout, this, [this, name] { checkUnique(name); });
    // Each edit restarts the countdown, so the store is asked once typing pauses, not at every
    // key.
    connect(target, &FormField::edited, timer, qOverload<>(&QTimer::start));
}

void DialogForm::checkUnique(const QString &name)
{
    FormField *target = field(name);
    if (!target)
        return;
    // Stops a pending countdown when validate() calls this directly, so the same value is not
    // checked twice.
    if (QTimer *timer = m_uniqueTimers.value(name))
        timer->stop();
    bool unique = true;
    // An empty value counts as unique; whether it may be empty is left to the required check.
    if (!target->isEmptyValue()) {
        try {
            // When editing, the record's own id goes along, so the store can tell this row from a
            // real duplicate.
            const QVariant id = isEditing() ? m_record->value(m_store->options().idColumn) : QVariant();
            unique = m_store->isUnique(name, target->value(), isEditing() ? m_store->options().idColumn : QString(), id);
        } catch (const std::exception &) {
            unique = true;   // the database will refuse a real clash on save
        }
    }
    // The result is remembered because validate() clears and sets errors anew and needs it without
    // asking the store again.
    m_uniqueFailed.insert(name, !unique);
    if (unique)
        target->clearError();
    else
        target->setError(t("validate.unique", {{"field", target->title()}}));
}

CheckedMap DialogForm::form() const
{
    QVariantMap values;
    for (FormField *field : m_fields)
        values.insert(field->name(), field->value());
    return CheckedMap(std::move(values), QStringLiteral("the fields of ") + objectName());
}

void DialogForm::fill()
{
    for (FormField *field : m_fields) {
        const QString name = field->name();
        // The record wins over the default, even when its value is null; a field found in neither
        // is set to an invalid variant, which also wipes earlier input.
        QVariant value;
        if (m_record && m_record->contains(name))
            value = m_record->value(name);
        else if (m_defaults.contains(name))
            value = m_defaults.value(name);
        field->setValue(value);
        field->clearError();
    }
    for (auto it = m_uniqueFailed.begin(); it != m_uniqueFailed.end(); ++it)
        it.value() = false;
    m_filled = true;
}

void DialogForm::showEvent(QShowEvent *event)
{
    // Filled on the first show only, so hiding and showing the dialog again keeps what the user
    // typed.
    if (!m_filled)
        fill();
    QDialog::showEvent(event);
}

// Gives each field its first failing check, in the order required, unique, too long, and clears
// the others. Errors left by an earlier m_rules run are thus gone before the rules are asked
// again.
bool DialogForm::validate()
{
    // A unique check still waiting for its pause runs now, so Save never skips it.
    for (auto it = m_uniqueTimers.cbegin(); it != m_uniqueTimers.cend(); ++it) {
        if (it.value()->isActive())
            checkUnique(it.key());
    }
    bool valid = true;
    for (FormField *field : m_fields) {
        if (field->isRequired() && field->isEmptyValue()) {
            field->setError(t("validate.required", {{"field", field->title()}}));
            valid = false;
        } else if (m_uniqueFailed.value(field->name())) {
            field->setError(t("validate.unique", {{"field", field->title()}}));
            valid = false;
        } else if (const std::optional<QString> tooLong =
                       m_store && field->name() == m_store->options().nameColumn
                           ? storedtext::tooLong(field->title(), field->value())
                           : std::nullopt) {
            field->setError(*tooLong);
            valid = false;
        } else {
            field->clearError();
        }
    }
    // This hook runs only when all fields passed, so it can rely on required values being there.
    if (valid && m_validator)
        valid = m_validator();
    // The rules run even after a failure, so their refusals appear in the same pass; a field that
    // already has an error keeps it.
    if (m_rules) {
        const QHash<QString, QString> refused = m_rules(form());
        for (FormField *field : m_fields) {
            if (!field->isInvalid() && refused.contains(field->name())) {
                field->setError(refused.value(field->name()));
                valid = false;
            }
        }
    }
    return valid;
}

void DialogForm::submit()
{
    if (!validate())
        return;
    // Disabled while saving, so the button cannot start a second save; both the success and the
    // failure path restore it and its text.
    m_save->setEnabled(false);
    const QString saveText = m_save->text();
    m_save->setText(QStringLiteral("\u25CC  ") + saveText);
    try {
        CheckedMap values = form();
        if (m_beforeSave)
            values = m_beforeSave(values);
        // No id means create; when editing, the id comes from the record and not from the form's
        // fields.
        const std::optional<QVariant> id =
            isEditing() ? std::optional<QVariant>(m_record->value(m_store->options().idColumn)) : std::nullopt;
        const qint64 savedId = m_store->createOrUpdate(values, id);
        ToastService::current().recordSaved(isEditing());
        m_save->setText(saveText);
        m_save->setEnabled(true);
        // The dialog is accepted before saved is emitted, so listeners run once it has closed.
        accept();
        emit saved(savedId);
    } catch (const std::exception &error) {
        m_save->setText(saveText);
        m_save->setEnabled(true);
        const QString message = FailureText::forUser(error);
        if (m_failureStyle == FailureStyle::Alert) {
            auto *box = new QMessageBox(QMessageBox::Warning, t("Error"), message, QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once, so the box must delete itself when closed.
            box->open();
        } else {
            ToastService::current().error(t("Rejected Proccess"), message, 4000);
        }
    }
}
