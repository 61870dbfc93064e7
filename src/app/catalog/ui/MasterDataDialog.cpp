/*
 * Builds a form from the field descriptors of an entity and checks the rules that depend on the
 * kind of a field. The constructor orders the fields, makes a widget for each through fieldFor and
 * collects their default values before handing them to DialogForm. checkEntityRules is installed
 * as the validator; it finds the widgets again by field name and puts its messages on them.
 */
#include "app/catalog/ui/MasterDataDialog.h"

#include "app/catalog/FormValue.h"
#include "app/catalog/MasterDataStore.h"
#include "app/catalog/ui/AttributeValuesField.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"

#include <QLabel>
#include <QLineEdit>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

// Makes the widget for a descriptor; the caller places it in the form. The record matters only to
// the Values kind, since the other widgets are created without a value.
FormField *fieldFor(const MasterDataField &field, const std::optional<SqlRow> &record)
{
    FormField *widget = nullptr;
    switch (field.kind) {
    case MasterDataField::Kind::Text:
        widget = new FormInput(field.name);
        break;
    case MasterDataField::Kind::LongText:
        widget = new FormTextarea(field.name);
        break;
    case MasterDataField::Kind::Number:
        widget = new FormNumber(field.name, field.decimals);
        break;
    case MasterDataField::Kind::Active: {
        auto *select = new FormSelect(field.name);
        select->setOptions({{1, t(QStringLiteral("Active")), {}, {}}, {0, t(QStringLiteral("Not Active")), {}, {}}});
        widget = select;
        break;
    }
    case MasterDataField::Kind::YesNo: {
        auto *select = new FormSelect(field.name);
        select->setOptions({{1, t(QStringLiteral("Yes")), {}, {}}, {0, t(QStringLiteral("No")), {}, {}}});
        widget = select;
        break;
    }
    case MasterDataField::Kind::Duration: {
        auto *select = new FormSelect(field.name);
        select->setOptions({{QStringLiteral("years"), t(QStringLiteral("Years")), {}, {}},
                            {QStringLiteral("months"), t(QStringLiteral("Months")), {}, {}},
                            {QStringLiteral("days"), t(QStringLiteral("Days")), {}, {}}});
        widget = select;
        break;
    }
    case MasterDataField::Kind::Values:
        // The values editor needs the id of the record it belongs to; 0 stands for a record that
        // is still to be created.
        widget = new AttributeValuesField(field.name, record ? record->toInt(QStringLiteral("id")) : 0);
        break;
    }
    if (!field.label.isEmpty())
        widget->setLabel(t(field.label));
    // A Values field is not marked as required even if its descriptor says so: checkEntityRules
    // demands at least one value itself, with a message of its own.
    widget->setRequired(field.required && field.kind != MasterDataField::Kind::Values);
    return widget;
}

// Long texts and value lists take two columns, the other kinds one.
int spanOf(const MasterDataField &field)
{
    return field.kind == MasterDataField::Kind::LongText || field.kind == MasterDataField::Kind::Values ? 2 : 1;
}

} // namespace

MasterDataDialog::MasterDataDialog(MasterDataStore *store, const std::optional<SqlRow> &record, QWidget *parent)
    : DialogForm(store, record, parent), m_entityStore(store)
{
    setObjectName(QStringLiteral("masterDataDialog"));
    setMinimumWidth(640);
    QVariantMap defaults;
    // The name and the active state share the first row; the entity's own fields follow.
    QList<MasterDataField> ordered;
    for (const MasterDataField &field : store->entity().fields) {
        // Name, rate, active becomes name, active, rate. The qMin keeps the index valid when the
        // active state comes first in the descriptor and the list is still empty.
        if (field.kind == MasterDataField::Kind::Active)
            ordered.insert(qMin<qsizetype>(1, ordered.size()), field);
        else
            ordered.append(field);
    }
    for (const MasterDataField &field : ordered) {
        addField(fieldFor(field, record), spanOf(field));
        if (!field.hint.isEmpty()) {
            auto *hint = new QLabel(t(field.hint));
            hint->setObjectName(QStringLiteral("dialogSubtitle"));
            hint->setWordWrap(true);
            addWidget(hint, 2);
        }
        // An invalid QVariant means that the descriptor has no default; a default of 0 or false is
        // valid and is passed on.
        if (field.defaultValue.isValid())
            defaults.insert(field.name, field.defaultValue);
    }
    setDefaults(defaults);
    setUnique(QStringLiteral("name"));
    setFailureStyle(FailureStyle::Alert);
    setValidator([this] { return checkEntityRules(); });
}

// Goes through all fields without stopping at the first failure, so that the user sees each
// message at once. Returns false if any rule failed.
bool MasterDataDialog::checkEntityRules()
{
    bool valid = true;
    for (const MasterDataField &rule : m_entityStore->entity().fields) {
        FormField *widget = field(rule.name);
        if (!widget)
            continue;
        // An empty number is not judged here, so optional numbers may stay blank.
        if (rule.kind == MasterDataField::Kind::Number && !widget->isEmptyValue()) {
            // The NaN fallback makes a value that is not a number fail the finite test below; a
            // fallback of zero would let it pass. Zero itself is accepted, negative numbers are
            // not.
            const double number = FormValue::number(widget->value(), std::numeric_limits<double>::quiet_NaN());
            if (!std::isfinite(number) || number < 0) {
                widget->setError(t(QStringLiteral("validate.numeric"), {{QStringLiteral("field"), widget->title()}}));
                valid = false;
            }
        }
        if (rule.kind == MasterDataField::Kind::Values) {
            auto *values = static_cast<AttributeValuesField *>(widget);
            QSet<QString> seen;
            bool any = false;
            bool unique = true;
            for (QLineEdit *editor : values->editors()) {
                // Values are compared trimmed and case-folded, so "Small" and " small " count as
                // duplicates. Blank editors are skipped and neither satisfy the minimum nor clash
                // with each other.
                const QString text = editor->text().trimmed().toCaseFolded();
                if (text.isEmpty())
                    continue;
                any = true;
                if (seen.contains(text))
                    unique = false;
                seen.insert(text);
            }
            if (!any) {
                widget->setError(t(QStringLiteral("Add at least one value (e.g. Small, Medium, Large)")));
                valid = false;
            } else if (!unique) {
                widget->setError(t(QStringLiteral("Values must be unique.")));
                valid = false;
            } else {
                // The message was set by this method, so it also has to go away here once the
                // values are in order.
                widget->clearError();
            }
        }
    }
    return valid;
}
