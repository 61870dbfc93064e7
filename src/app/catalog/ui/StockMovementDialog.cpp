/*
 * Collects one stock movement in a modal form and hands it to the store as a new entry or as a
 * change to an existing row. The constructor builds the fields, fills them and only then connects
 * the product lookup, whose chosen record is kept in m_productRecord. That record and the shop
 * settings decide whether the dates show and how the expiry date follows from the packing date.
 * Save runs submit(), which validates, asks first if a document wrote the row, and then calls
 * save(). A successful save emits saved and closes the dialog; an exception leaves it open with
 * the input intact.
 */
#include "app/catalog/ui/StockMovementDialog.h"

#include "app/catalog/ExpiryDates.h"
#include "app/catalog/ProductLookups.h"
#include "app/catalog/StockMovementStore.h"
#include "app/catalog/ui/StockMovementTexts.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/FormDate.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/ToastService.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The whole row travels with the option as its record, because productChosen() later reads
// allow_expiry and the expire_after fields from it.
SelectOption productOption(const SqlRow &row)
{
    return {row.value(QStringLiteral("id")), row.text(QStringLiteral("name")), {}, row.toMap()};
}

SelectOptions productOptions(const SqlRows &rows)
{
    SelectOptions options;
    for (const SqlRow &row : rows)
        options.append(productOption(row));
    return options;
}

// Editing wins over a given product. With a product named Rice and no edit, the header reads
// "Manage Stock - Rice".
QString dialogHeader(bool editing, const std::optional<SqlRow> &product)
{
    if (editing)
        return t("Edit Record");
    if (product)
        return t("Manage Stock") + QStringLiteral(" - ") + product->text(QStringLiteral("name"));
    return t("Add New");
}

} // namespace

StockMovementDialog::StockMovementDialog(PageSession &session, std::optional<SqlRow> movement,
                                         std::optional<SqlRow> product, QWidget *parent)
    : QDialog(parent), m_session(session), m_store(session.store<StockMovementStore>()),
      m_movement(std::move(movement)), m_givenProduct(std::move(product))
{
    setObjectName(QStringLiteral("stockMovementDialog"));
    setModal(true);
    setMinimumWidth(720); // 45rem
    const DialogFrame frame =
        DialogFrame::build(this, headerText(),
                           isEditing() ? t("Update the information and save your changes")
                                       : t("Record a stock-in or stock-out movement"));
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(16);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    m_product = new FormSelect(QStringLiteral("product_id"));
    m_product->setLabel(t("Product"));
    m_product->setRequired(true);
    m_product->setFilterPlaceholder(t("Search"));
    m_type = new FormSelect(QStringLiteral("type"));
    m_type->setRequired(true);
    m_type->setOptions({{QStringLiteral("in"), t("Stock In"), {}, {}}, {QStringLiteral("out"), t("Stock Out"), {}, {}}});
    m_quantity = new FormNumber(QStringLiteral("quantity"), 2);
    m_quantity->setRequired(true);
    m_packing = new FormDate(QStringLiteral("packing_date"));
    m_expiry = new FormDate(QStringLiteral("expiry_date"));
    m_reason = new FormInput(QStringLiteral("reason"));
    m_reference = new FormInput(QStringLiteral("reference"));
    m_notes = new FormTextarea(QStringLiteral("notes"), StockMovementStore::NotesMaxLength);

    grid->addWidget(m_product, 0, 0, 1, 2);
    grid->addWidget(m_type, 1, 0);
    grid->addWidget(m_quantity, 1, 1);
    // Both dates sit in one widget so that productChosen() can show or hide them with a single
    // call.
    m_dates = new QWidget;
    auto *dates = new QGridLayout(m_dates);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->setHorizontalSpacing(18);
    dates->addWidget(m_packing, 0, 0);
    dates->addWidget(m_expiry, 0, 1);
    grid->addWidget(m_dates, 2, 0, 1, 2);
    grid->addWidget(m_reason, 3, 0);
    grid->addWidget(m_reference, 3, 1);
    grid->addWidget(m_notes, 4, 0, 1, 2);
    frame.body->addWidget(body);
    frame.body->addStretch();

    auto *cancel = new QPushButton(t("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", "outlined");
    auto *save = new QPushButton(t("Save"));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setProperty("variant", "primary");
    save->setDefault(true);
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &StockMovementDialog::submit);

    // Fill: the edited row, or the defaults of a new entry.
    if (m_movement) {
        // These values are set before the signals below are connected, so filling the form does
        // not run productChosen() or recomputeExpiry() over the stored dates.
        m_product->setValue(m_movement->value(QStringLiteral("product_id")));
        m_type->setValue(m_movement->text(QStringLiteral("type")));
        m_quantity->setValue(m_movement->value(QStringLiteral("quantity")));
        m_packing->setValue(m_movement->value(QStringLiteral("packing_date")));
        m_expiry->setValue(m_movement->value(QStringLiteral("expiry_date")));
        m_reason->setValue(m_movement->value(QStringLiteral("reason")));
        m_reference->setValue(m_movement->value(QStringLiteral("reference")));
        m_notes->setValue(m_movement->value(QStringLiteral("notes")));
    } else {
        m_type->setValue(QStringLiteral("in"));
        // Zero is only a starting value: validate() refuses it, so the user has to enter a
        // quantity before a new entry can be saved.
        m_quantity->setValue(0);
        if (m_givenProduct)
            m_product->setValue(m_givenProduct->value(QStringLiteral("id")));
    }
    // "Manage Stock" is bound to its product, so the choice is locked; a plain new entry and an
    // edit leave it open.
    m_product->setEnabled(!m_givenProduct);
    // Connected before setRemote() below, so that a selection reported while the lookup resolves
    // the value already set is not missed.
    connect(m_product, &FormSelect::selected, this,
            [this](const std::optional<SelectOption> &option, const QString &source) {
                // A saved row keeps its dates when its product is shown; a choice recomputes them.
                const bool recompute = source == QLatin1String("change") || !m_movement;
                // A cleared selection passes an empty record, which makes datesShown() false and
                // so hides and empties the dates.
                productChosen(option ? option->record : QVariantMap(), recompute);
            });
    connect(m_packing, &FormField::edited, this, &StockMovementDialog::recomputeExpiry);
    // The first function searches by typed text; the second finds the option for a value that is
    // already set, such as the product of an edited row.
    m_product->setRemote(
        [](const QString &query) { return productOptions(ProductLookups::searchMovementProducts(query)); },
        [](const QVariant &value) -> std::optional<SelectOption> {
            if (const std::optional<SqlRow> row = ProductLookups::findMovementProduct(value))
                return productOption(*row);
            return std::nullopt;
        });
    // No product record has arrived yet, as in a new entry without a given product. The call
    // brings the dates into their hidden state, which nothing else would do before the first
    // choice.
    if (m_productRecord.isEmpty())
        productChosen({}, false);
}

QString StockMovementDialog::headerText() const
{
    return dialogHeader(isEditing(), m_givenProduct);
}

// Both the shop setting and the product must allow expiry. An empty record gives 0 for
// allow_expiry, so the dates stay hidden until a product is known.
bool StockMovementDialog::datesShown() const
{
    return m_session.settings().allowExpiry() &&
           m_productRecord.value(QStringLiteral("allow_expiry")).toInt() == 1;
}

// Stores the record first, since datesShown() and recomputeExpiry() both read it. With recompute
// false, visible dates keep the values they have, which is how an edited row keeps its own.
void StockMovementDialog::productChosen(const QVariantMap &record, bool recompute)
{
    m_productRecord = record;
    const bool shown = datesShown();
    m_dates->setVisible(shown);
    if (!shown) {
        // Hidden fields are emptied too, so the dates of an earlier product do not reappear when
        // another product that tracks expiry is chosen.
        m_packing->setValue(QVariant());
        m_expiry->setValue(QVariant());
        return;
    }
    if (recompute) {
        // The packing date must be set before the expiry is worked out, because recomputeExpiry()
        // reads it back from the field.
        m_packing->setValue(stamp::todayLocal());
        recomputeExpiry();
    }
}

// Runs after a product choice and whenever the user edits the packing date, so a typed expiry date
// is replaced by the next packing edit. If no expiry can be derived, the field is emptied instead
// of keeping an outdated date.
void StockMovementDialog::recomputeExpiry()
{
    const QDate packing = QDate::fromString(m_packing->value().toString(), Qt::ISODate);
    const QString expiry = ExpiryDates::expiryFrom(packing, m_productRecord.value(QStringLiteral("expire_after_value")),
                                                   m_productRecord.value(QStringLiteral("expire_after_type")).toString());
    m_expiry->setValue(expiry.isEmpty() ? QVariant() : QVariant(expiry));
}

// Checks every rule without stopping at the first failure, so all faulty fields are marked at
// once, and clears the error of each field that has become valid.
bool StockMovementDialog::validate()
{
    bool valid = true;
    for (FormField *field : {static_cast<FormField *>(m_product), static_cast<FormField *>(m_type)}) {
        if (field->isEmptyValue()) {
            field->setError(t("validate.required", {{QStringLiteral("field"), field->title()}}));
            valid = false;
        } else {
            field->clearError();
        }
    }
    const QVariant quantity = m_quantity->value();
    if (quantity.isNull()) {
        m_quantity->setError(t("validate.required", {{QStringLiteral("field"), m_quantity->title()}}));
        // The test is written as "not greater than zero" so that it refuses 0, negative numbers
        // and also NaN, for which each comparison is false. For example, 0.5 passes while 0 and -2
        // get the positive-number message.
        valid = false;
    } else if (!(quantity.toDouble() > 0)) {
        m_quantity->setError(t("validate.positive", {{QStringLiteral("field"), m_quantity->title()}}));
        valid = false;
    } else {
        m_quantity->clearError();
    }
    return valid;
}

// Validation comes first, so the user is not asked to confirm a form that cannot be saved. For a
// row written by a document, this method returns without saving and leaves save() to the accepted
// question.
void StockMovementDialog::submit()
{
    if (!validate())
        return;
    if (m_movement && StockMovementStore::writtenByDocument(*m_movement)) {
        ConfirmOptions options;
        options.header = t("Confirmation");
        options.message = StockMovementTexts::documentWarning(*m_movement, false);
        options.icon = QStringLiteral("exclamation-triangle");
        options.acceptLabel = t("Save");
        ConfirmDialog::ask(this, options, [this] { save(); });
        return;
    }
    save();
}

// Does not validate by itself; submit() has to have done so. The form is built afresh from the
// fields at each attempt, so a retry after a failure picks up what the user has changed.
void StockMovementDialog::save()
{
    StockMovementForm form;
    form.productId = m_product->value();
    form.type = m_type->value().toString();
    form.quantity = m_quantity->value();
    form.reason = m_reason->value().toString();
    form.reference = m_reference->value().toString();
    form.notes = m_notes->value().toString();
    // An edit carries over the row's original time, as the form has no field for it; a new entry
    // leaves occurredAt at its default.
    if (m_movement)
        form.occurredAt = m_movement->text(QStringLiteral("occurred_at"));
    // Dates are passed on only while they apply to the chosen product; otherwise the form keeps
    // its defaults for both.
    if (datesShown()) {
        form.packingDate = m_packing->value().toString();
        form.expiryDate = m_expiry->value().toString();
    }
    try {
        // An empty m_movement means a new entry; a set one names the row to update.
        m_store.createOrUpdate(form, m_movement);
    } catch (const std::exception &error) {
        auto *box = new QMessageBox(QMessageBox::Warning, t("Error"), FailureText::forUser(error), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("saveFailedBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        // Returning here skips the toast, the saved signal and accept(), so listeners hear of a
        // save only once the store has finished without throwing.
        return;
    }
    ToastService::current().recordSaved(isEditing());
    // Emitted before accept(), so listeners run while the dialog is still open.
    emit saved();
    accept();
}
