/*
 * Creates or edits an offer in one form that shows only the fields of the chosen kind. The
 * constructor builds all the fields once and fills them from defaults or from the record; later
 * changes of the kind or the reward type go through relayout, which hides, shows and places them
 * again. Timers check the name and the coupon code against the store while the user types. Saving
 * runs validate, which repeats those checks, then hands the collected values to the store; the
 * dialog closes only if that succeeds.
 */
#include "app/offers/ui/OfferFormDialog.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferFormRules.h"
#include "app/offers/OfferKinds.h"
#include "app/offers/OfferStore.h"
#include "app/offers/ui/FormDateTime.h"
#include "app/offers/ui/OfferBranchesField.h"
#include "app/offers/ui/OfferStyle.h"
#include "app/offers/ui/OfferTiersField.h"
#include "app/offers/ui/PercentLimit.h"
#include "app/rules/FailureText.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/ToastService.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Fields that show whatever the kind.
const QStringList kAlways{"name", "offer_type", "starts_at", "ends_at", "branch_ids", "is_active"};

// Fields that take the whole width of the form.
const QStringList kWide{"tiers", "branch_ids"};

QVariant numberOrNull(const QVariant &value)
{
    return value.isNull() || !value.isValid() || value.toString().isEmpty() ? QVariant() : QVariant(value.toDouble());
}

} // namespace

OfferFormDialog::OfferFormDialog(OfferStore &store, OfferProductLookup products, std::optional<SqlRow> record,
                                 QWidget *parent)
    : QDialog(parent), m_store(store), m_products(std::move(products)), m_record(std::move(record))
{
    setObjectName(QStringLiteral("offerForm"));
    setModal(true);
    setMinimumWidth(720);
    // Has to be settled before build and fill, as it decides whether the branches are loaded,
    // whether their field is shown and whether the record's assigned branches are read.
    if (PageSession *session = PageSession::current())
        m_branches = session->settings().allowBranches();
    OfferStyle::apply(this);
    build();
    fill();
}

void OfferFormDialog::build()
{
    const QString subtitle = (isEditing() ? t("Update the information and save your changes")
                                          : t("Please fill in the required information to create a new record")) +
                             QStringLiteral("\n") +
                             t("Pick an offer type, then fill in only that type's fields. Leave the dates empty for an "
                               "always-on offer.");
    DialogFrame frame = DialogFrame::build(this, isEditing() ? t("Edit Record") : t("Add New"), subtitle);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("offerFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("offerFormContent"));
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(12);
    scroll->setWidget(content);
    // The dialog's card shows through (setWidget gives the content a filled background).
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    frame.body->addWidget(scroll, 1);

    // Every box belongs to the form's content from the start: only the shown ones sit in the
    // grid, and a hidden one must go with the dialog all the same.
    const auto add = [this, content](FormField *field, const QString &hint = {}) {
        // m_fields finds a field by name, while m_order keeps the order of the add calls. relayout
        // follows m_order, so moving an add call moves the field on screen.
        m_fields.insert(field->name(), field);
        m_order << field->name();
        // The box is what the grid places and hides. It is the field itself, or a wrapper holding
        // the field and its hint, so that the hint disappears along with the field.
        QWidget *box = field;
        if (!hint.isEmpty()) {
            box = new QWidget(content);
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            column->addWidget(field);
            auto *note = new QLabel(hint);
            note->setObjectName(QStringLiteral("fieldHint"));
            note->setWordWrap(true);
            column->addWidget(note);
        }
        box->setParent(content);
        m_boxes.insert(field->name(), box);
        return field;
    };

    auto *name = add(new FormInput(QStringLiteral("name")));
    name->setLabel(t("Offer Name"));
    name->setRequired(true);
    watchUnique(name);

    m_type = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("offer_type"))));
    m_type->setLabel(t("Type"));
    SelectOptions kinds;
    for (const offers::OfferTypeInfo &info : offers::offerTypeInfos())
        kinds.append({info.type, t(info.label), t(info.description), {{"icon", info.icon}}});
    m_type->setOptions(kinds);

    // Gets no label here because the text depends on the kind; refreshLabels sets it, as it does
    // for buy_quantity and reward_value.
    m_value = static_cast<FormNumber *>(add(new FormNumber(QStringLiteral("value"), 2)));
    m_discountKind = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("discount_kind"))));
    m_discountKind->setLabel(t("Discount Kind"));
    m_discountKind->setOptions({{QStringLiteral("percentage"), t("Percentage"), {}, {}},
                                {QStringLiteral("fixed"), t("Fixed Amount"), {}, {}}});
    // The same number box holds a percentage or an amount. It is a percentage for the percentage
    // kind, and for a kind with a discount_kind field while that field says "percentage". The
    // condition reads the live fields, so the handlers below call refresh when one of them
    // changes.
    auto *valueLimit = new PercentLimit(m_value, [this] {
        const QString type = m_type->value().toString();
        return type == QLatin1String(offers::kind::PercentageDiscount) ||
               (offers::kindHasField(type, QStringLiteral("discount_kind")) &&
                m_discountKind->value().toString() == QLatin1String("percentage"));
    });

    auto *maxDiscount = add(new FormNumber(QStringLiteral("max_discount"), 2), t("Optional. Caps the discount per line."));
    maxDiscount->setLabel(t("Maximum Discount"));
    add(new FormNumber(QStringLiteral("min_amount"), 2))->setLabel(t("Minimum Spend"));
    m_buyQuantity = static_cast<FormNumber *>(add(new FormNumber(QStringLiteral("buy_quantity"), 3)));

    auto *reward = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("get_product_id"))));
    reward->setLabel(t("Reward Product"));
    // A local copy that the two callbacks capture by value, so they do not depend on the dialog's
    // own members.
    const OfferProductLookup lookup = m_products;
    const auto option = [](const SqlRow &row) {
        return SelectOption{row.toInt("id"), row.text("name"), {}, row.toMap()};
    };
    // The first callback turns typed text into options. The second finds the option for a single
    // id, which is needed when an existing offer brings only the id of its reward product. A
    // lookup function that is not set gives no options.
    reward->setRemote(
        [lookup, option](const QString &text) {
            SelectOptions options;
            if (lookup.search) {
                for (const SqlRow &row : lookup.search(text))
                    options.append(option(row));
            }
            return options;
        },
        [lookup, option](const QVariant &value) -> std::optional<SelectOption> {
            if (!lookup.summary || value.isNull())
                return std::nullopt;
            const std::optional<SqlRow> row = lookup.summary(value.toLongLong());
            return row ? std::optional<SelectOption>(option(*row)) : std::nullopt;
        });

    add(new FormNumber(QStringLiteral("get_quantity"), 3))->setLabel(t("Get Quantity"));
    m_rewardType = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("reward_type"))));
    m_rewardType->setLabel(t("Reward Type"));
    m_rewardType->setOptions({{QStringLiteral("free"), t("Free"), {}, {}},
                              {QStringLiteral("percentage"), t("Percentage"), {}, {}},
                              {QStringLiteral("fixed_price"), t("Fixed Price"), {}, {}}});
    m_rewardValue = static_cast<FormNumber *>(add(new FormNumber(QStringLiteral("reward_value"), 2)));
    auto *rewardLimit = new PercentLimit(m_rewardValue,
                                         [this] { return m_rewardType->value().toString() == QLatin1String("percentage"); });
    add(new FormNumber(QStringLiteral("bundle_price"), 2))->setLabel(t("Bundle Price"));
    auto *coupon = add(new FormInput(QStringLiteral("coupon_code")));
    coupon->setLabel(t("Coupon Code"));
    watchUnique(coupon);
    m_tiers = static_cast<OfferTiersField *>(add(new OfferTiersField));

    m_startsAt = static_cast<FormDateTime *>(add(new FormDateTime(QStringLiteral("starts_at"))));
    m_startsAt->setLabel(t("Start Date"));
    m_endsAt = static_cast<FormDateTime *>(add(new FormDateTime(QStringLiteral("ends_at"))));
    m_endsAt->setLabel(t("End Date"));
    // A new start limits what can be picked as the end but does not move an end already chosen.
    // Clearing the start passes an invalid date, which lifts the limit.
    connect(m_startsAt, &FormField::valueChanged, this,
            [this](const QVariant &value) { m_endsAt->setMinimum(value.toDateTime()); });

    m_branchField = static_cast<OfferBranchesField *>(
        add(new OfferBranchesField(QStringLiteral("branch_ids")), t("Leave empty to apply the offer to all branches.")));
    m_branchField->setLabel(t("Applies to branches"));
    // The boxes have to exist before fill runs, because the field can only check ids it has a box
    // for. current() is used without a null check since m_branches was taken from the session in
    // the constructor.
    if (m_branches) {
        QList<QPair<qint64, QString>> branches;
        try {
            for (const SqlRow &row : PageSession::current()->branches().listActive())
                branches.append({row.toInt("id"), row.text("name")});
        } catch (const std::exception &error) {
            ErrorToast::show(error);
        }
        m_branchField->setBranches(branches);
    }
    add(new FormSwitch(QStringLiteral("is_active")))->setLabel(t("Is Active"));

    // Connected after all the fields exist, because relayout and refreshLabels reach into most of
    // them. A tiered kind with no tiers gets one percentage tier to start from; tiers entered
    // earlier are kept when the user switches kinds and back.
    connect(m_type, &FormField::valueChanged, this, [this, valueLimit](const QVariant &value) {
        if (offers::isTieredOffer(value.toString()) && m_tiers->tierCount() == 0)
            m_tiers->addTier({{"discount_type", "percentage"}});
        relayout();
        valueLimit->refresh();
    });
    connect(m_discountKind, &FormField::valueChanged, valueLimit, &PercentLimit::refresh);
    // The reward type decides both whether reward_value shows and what its label says. relayout
    // covers both, as it calls refreshLabels first.
    connect(m_rewardType, &FormField::valueChanged, this, [this, rewardLimit] {
        relayout();
        rewardLimit->refresh();
    });
    // An error goes away as soon as the user edits its field, and comes back only from a
    // uniqueness check, validate or a refused save.
    for (FormField *field : std::as_const(m_fields))
        connect(field, &FormField::edited, field, &FormField::clearError);

    auto *cancel = new QPushButton(t("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", "outlined");
    m_save = new QPushButton(t("Save"));
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setProperty("variant", "primary");
    m_save->setDefault(true);
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &OfferFormDialog::submit);
}

// Starts from the defaults of a new offer and overwrites them with the record's values when there
// is one, so both cases pass through the same loop below.
void OfferFormDialog::fill()
{
    QVariantMap values = offers::newOfferForm();
    if (m_record) {
        const SqlRow &row = *m_record;
        const qint64 id = row.toInt("id");
        values["name"] = row.text("name");
        values["offer_type"] = offers::normalizeOfferType(row.text("offer_type"));
        for (const char *field : {"value", "max_discount", "min_quantity", "min_amount", "buy_quantity", "get_quantity",
                                  "reward_value", "bundle_price"})
            values[field] = numberOrNull(row.value(field));
        values["get_product_id"] = row.isNull("get_product_id") ? QVariant() : QVariant(row.toInt("get_product_id"));
        // An empty reward type or discount kind gets a definite choice, as the labels, the
        // percentage limits and isShown all depend on these two.
        values["reward_type"] = row.text("reward_type").isEmpty() ? QStringLiteral("free") : row.text("reward_type");
        values["discount_kind"] = row.text("discount_kind").isEmpty() ? QStringLiteral("percentage") : row.text("discount_kind");
        values["coupon_code"] = row.text("coupon_code");
        values["starts_at"] = row.value("starts_at");
        values["ends_at"] = row.value("ends_at");
        // Only a 1 switches the field on; any other number counts as off.
        values["is_active"] = row.toInt("is_active", 1) == 1 ? 1 : 0;
        try {
            if (m_branches) {
                QVariantList ids;
                for (qint64 branch : m_store.loadAssignedBranchIds(id))
                    ids << branch;
                values["branch_ids"] = ids;
            }
            if (offers::isTieredOffer(row.text("offer_type"))) {
                QVariantList tiers;
                for (const SqlRow &tier : m_store.loadOfferTiers(id))
                    tiers << tier.toMap();
                values["tiers"] = tiers;
            }
        } catch (const std::exception &error) {
            ErrorToast::show(error);
        }
    }
    // The tiers first, so that choosing a tiered kind finds them and adds no empty one.
    m_tiers->setValue(values.value("tiers"));
    // Setting values can run the change handlers while later fields are still unset, so the layout
    // during this loop is provisional. The errors are cleared so that the form opens without
    // marks.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (it.key() != QLatin1String("tiers"))
            it.value()->setValue(values.value(it.key()));
        it.value()->clearError();
    }
    // Set directly as well: a start that stays empty emits no valueChanged, so the handler from
    // build would not run.
    m_endsAt->setMinimum(m_startsAt->value().toDateTime());
    // Gives the form its first complete layout, whether or not any of the values above emitted a
    // change.
    relayout();
}

// branch_ids is also listed in kAlways, so its own test has to come first or the branches would
// show even when they are turned off. reward_value needs a kind that has it and a reward that is
// neither empty nor "free".
bool OfferFormDialog::isShown(const QString &name) const
{
    const QString type = m_type->value().toString();
    if (name == QLatin1String("branch_ids"))
        return m_branches;
    if (kAlways.contains(name))
        return true;
    if (name == QLatin1String("reward_value")) {
        const QString reward = m_rewardType->value().toString();
        return offers::kindHasField(type, name) && !reward.isEmpty() && reward != QLatin1String("free");
    }
    return offers::kindHasField(type, name);
}

// Does not lay out the form itself; that is left to the handler connected to the select's
// valueChanged.
void OfferFormDialog::setType(const QString &type)
{
    m_type->setValue(type);
}

void OfferFormDialog::relayout()
{
    refreshLabels();
    // Taking a box out of the grid does not delete it, as it remains a child of the content. All
    // are taken out first so that no box keeps a cell from the former kind.
    for (QWidget *box : std::as_const(m_boxes))
        m_grid->removeWidget(box);
    int row = 0, column = 0;
    for (const QString &name : std::as_const(m_order)) {
        QWidget *box = m_boxes.value(name);
        const bool shown = isShown(name);
        box->setVisible(shown);
        if (!shown)
            continue;
        const int span = kWide.contains(name) ? 2 : 1;
        // A wide field cannot start in the second column. After three single fields the position
        // is row 1, column 1; 1 + 2 is more than 2, so a wide field goes to row 2 and leaves the
        // cell beside the third field empty.
        if (column + span > 2) {
            ++row;
            column = 0;
        }
        m_grid->addWidget(box, row, column, 1, span, Qt::AlignTop);
        column += span;
        if (column >= 2) {
            ++row;
            column = 0;
        }
    }
    m_grid->setRowStretch(row + 1, 1);
}

// Sets only the labels that depend on the kind or the reward type; the others are fixed in build.
void OfferFormDialog::refreshLabels()
{
    const QString type = m_type->value().toString();
    if (type == QLatin1String(offers::kind::PercentageDiscount))
        m_value->setLabel(t("Percentage"));
    else if (type == QLatin1String(offers::kind::FixedDiscount))
        m_value->setLabel(t("Amount Off"));
    else if (type == QLatin1String(offers::kind::FixedPrice))
        m_value->setLabel(t("New Price"));
    else
        m_value->setLabel(t("Discount Value"));
    m_buyQuantity->setLabel(type == QLatin1String(offers::kind::MixAndMatch) ? t("Items For Bundle") : t("Buy Quantity"));
    m_rewardValue->setLabel(m_rewardType->value().toString() == QLatin1String("percentage") ? t("Reward Discount %")
                                                                                             : t("Reward Price"));
}

// Collects hidden fields too, so values typed for another kind are still among them when the form
// is checked and saved.
OfferForm OfferFormDialog::form() const
{
    QVariantMap values;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        values.insert(it.key(), it.value()->value());
    // Every field of the dialog is read by name, checked: a name no field has is a fault.
    return OfferForm::fromValues(CheckedMap(values, QStringLiteral("the offer form")), OfferForm::Reads::EveryField);
}

// Each edit restarts the single-shot timer, so the store is asked once typing has paused for
// UniqueDelayMs and not at every key. The timers are kept by field name for validate to stop.
void OfferFormDialog::watchUnique(FormField *field)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(UniqueDelayMs);
    m_uniqueTimers.insert(field->name(), timer);
    const QString name = field->name();
    connect(timer, &QTimer::timeout, this, [this, name] { checkUnique(name); });
    connect(field, &FormField::edited, timer, qOverload<>(&QTimer::start));
}

QString OfferFormDialog::uniqueMessage(const QString &name) const
{
    return t("validate.unique", {{"field", t(name == QLatin1String("name") ? "Offer Name" : "Coupon Code")}});
}

// Skips a field that is hidden or empty, so a coupon code left over from another kind raises no
// error. It only ever sets an error and does not remove an old one.
void OfferFormDialog::checkUnique(const QString &name)
{
    FormField *target = m_fields.value(name);
    if (!target || !isShown(name) || target->isEmptyValue())
        return;
    try {
        const std::optional<qint64> id = m_record ? std::optional<qint64>(m_record->toInt("id")) : std::nullopt;
        // A failed read shows a toast and leaves the field unmarked, so validate does not count it
        // as invalid and the save itself has the last word.
        if (!m_store.isUniqueValue(name, target->value(), id))
            target->setError(uniqueMessage(name));
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

// Clears the old errors, applies the form rules, then checks uniqueness. The order matters:
// isInvalid is used below to tell whether a field already failed in this run.
bool OfferFormDialog::validate()
{
    for (FormField *field : std::as_const(m_fields))
        field->clearError();
    bool valid = true;
    for (const offers::OfferFormError &error : offers::checkOfferForm(form())) {
        QVariantMap params = error.params;
        if (params.contains("field"))
            params["field"] = t(params.value("field").toString());
        // Only the first error of a field is shown. An error for a name without a field marks
        // nothing, yet still makes the form invalid.
        if (FormField *target = m_fields.value(error.field); target && !target->isInvalid())
            target->setError(t(error.key, params));
        valid = false;
    }
    // The uniqueness checks run again, whatever the typing timers did.
    for (const QString &name : {QStringLiteral("name"), QStringLiteral("coupon_code")}) {
        // Stops a pending check, which would otherwise ask the store a second time after this one.
        m_uniqueTimers.value(name)->stop();
        FormField *target = m_fields.value(name);
        // Keeps the message of the rule that failed; the loop above has already set valid to false
        // for it.
        if (target->isInvalid())
            continue;
        checkUnique(name);
        valid = valid && !target->isInvalid();
    }
    return valid;
}

void OfferFormDialog::submit()
{
    if (!validate())
        return;
    // No id means a new offer. The same test picks the wording of the toast after the save.
    const std::optional<qint64> id = m_record ? std::optional<qint64>(m_record->toInt("id")) : std::nullopt;
    try {
        const qint64 saved = m_store.save(form(), id);
        ToastService::current().recordSaved(id.has_value());
        // The local variable hides the signal of the same name, hence this->. Listeners get the id
        // before the dialog closes.
        emit this->saved(saved);
        accept();
    } catch (const AppError &error) {
        // The store can still refuse a value that passed validate, for example when another user
        // took the name in between. If the error names a field of this form, that field is marked;
        // the toast appears either way and the dialog stays open with its input.
        const QString field = error.details().toObject().value("field").toString();
        if (error.code() == QLatin1String("NOT_UNIQUE") && m_fields.contains(field))
            m_fields.value(field)->setError(uniqueMessage(field));
        ToastService::current().error(t("Rejected Proccess"), FailureText::forUser(error), 4000);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}
