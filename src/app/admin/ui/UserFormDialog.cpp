/*
 * Puts together the form that creates or edits an account. The constructor adds the fields, some
 * only for representatives or while branches are on, then sets unique fields, defaults, rules and
 * the step before saving, and only then fills the fields. Options are loaded from the stores
 * during construction, and a failed load is logged while the dialog still opens. Rules and saving
 * both add the store's account type, which is no field of the form.
 */
#include "app/admin/ui/UserFormDialog.h"

#include "app/admin/UserFormRules.h"
#include "app/admin/UserStore.h"
#include "app/admin/ui/DialogRules.h"
#include "app/data/FileStore.h"
#include "app/i18n/Translator.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/FormChipsSelect.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormPassword.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/FormUpload.h"

UserFormDialog::UserFormDialog(PageSession &session, UserStore &store, const std::optional<SqlRow> &record, QWidget *parent)
    : DialogForm(&store, record, parent)
{
    setObjectName(QStringLiteral("userForm"));
    auto *avatar = addField(new FormUpload(QStringLiteral("avatar")), 2);
    avatar->setBaseFolder(fileStore().baseDir());
    addField(new FormInput(QStringLiteral("name")))->setRequired(true);
    auto *role = addField(new FormSelect(QStringLiteral("role_id")));
    role->setLabel(t("Role"));
    role->setRequired(true);
    SelectOptions roles;
    // An exception must not leave the constructor over a list of choices: when loading fails, the
    // warning is logged and the role field simply has no options.
    try {
        for (const SqlRow &row : store.loadRoles())
            roles.append({row.value("id"), row.text("name"), {}, {}});
    } catch (const std::exception &error) {
        qWarning("roles not listed: %s", error.what());
    }
    role->setOptions(roles);
    addField(new FormInput(QStringLiteral("email")));
    addField(new FormInput(QStringLiteral("mobile")));
    addField(new FormInput(QStringLiteral("username")))->setRequired(true);
    auto *password = addField(new FormPassword(QStringLiteral("password")));
    auto *confirmation = addField(new FormPassword(QStringLiteral("password_confirmation")));
    // Passwords are compulsory for a new account only; an edit may leave both fields empty.
    password->setRequired(!isEditing());
    confirmation->setRequired(!isEditing());
    // The commission fields exist only for representatives, so later code must look them up with
    // field() and expect null for other accounts.
    if (store.isRepresentatives()) {
        auto *commission = addField(new FormSelect(QStringLiteral("commission_type")));
        commission->setRequired(true);
        commission->setOptions({{QStringLiteral("none"), t("No Commission"), {}, {}},
                                {QStringLiteral("percent"), t("Percent of Profit"), {}, {}},
                                {QStringLiteral("amount"), t("Fixed Amount"), {}, {}}});
        addField(new FormNumber(QStringLiteral("commission_value")));
        connect(commission, &FormField::valueChanged, this, &UserFormDialog::showCommission);
    }
    addField(new FormSwitch(QStringLiteral("is_active")), 2);
    // Declared outside the branch block because the ids are loaded here but put into the field
    // after fill().
    QList<qint64> assigned;
    if (session.settings().allowBranches()) {
        SelectOptions branches;
        try {
            for (const SqlRow &row : session.branches().listActive())
                branches.append({row.value("id"), row.text("name"), {}, {}});
            // Dereferencing the record relies on isEditing() being true only when one was given.
            if (isEditing())
                assigned = store.loadUserBranchIds(record->toInt("id"));
        } catch (const std::exception &error) {
            qWarning("branches not listed: %s", error.what());
        }
        auto *chips = addField(new FormChipsSelect(QStringLiteral("branch_ids")), 2);
        chips->setLabel(t("Assigned Branches"));
        chips->setPlaceholder(t("The branches this user can operate in."));
        chips->setOptions(branches);
        auto *fallback = addField(new FormSelect(QStringLiteral("default_branch_id")), 2);
        fallback->setLabel(t("Default Branch"));
        // The null value stands for no default branch and comes first, ahead of the same active
        // branches the chips offer.
        SelectOptions withNone{{QVariant(), t("None"), {}, {}}};
        withNone.append(branches);
        fallback->setOptions(withNone);
    }
    setUnique(QStringLiteral("email"));
    setUnique(QStringLiteral("mobile"));
    setUnique(QStringLiteral("username"));
    // Defaults are named for the commission and branch fields too, although a given dialog may
    // have none of them.
    setDefaults({{"is_active", 1}, {"commission_type", "none"}, {"commission_value", 0}, {"branch_ids", QVariantList()}});
    setFailureStyle(FailureStyle::Alert);
    // Taken by value so that the callbacks below, which run after the constructor has returned, do
    // not depend on its locals or on the store reference.
    const bool creating = !isEditing();
    const QString type = store.type();
    // The rules get a copy of the form with the type added, and the creating flag because a new
    // account and an edited one are checked differently.
    setRules([this, creating, type](const CheckedMap &form) {
        CheckedMap typed = form;
        typed.insert(QStringLiteral("type"), type);
        return DialogRules::messages(*this, UserFormRules::check(typed, creating));
    });
    // Adds the same type to the values that are written, so the record is saved as the kind it was
    // checked as.
    setBeforeSave([type](const CheckedMap &form) {
        CheckedMap written = form;
        written.insert(QStringLiteral("type"), type);
        return written;
    });
    // Needs every field and the defaults in place, so it comes after all of the set-up above.
    fill();
    // The assigned branches come from their own query, not from the record, so they are set after
    // fill() to be the value that stands. Without branches there is no such field and nothing
    // happens.
    if (FormField *chips = field(QStringLiteral("branch_ids"))) {
        QVariantList ids;
        for (qint64 id : assigned)
            ids.append(id);
        chips->setValue(ids);
    }
    // Brings the commission value in line with the filled type once by hand; later changes arrive
    // through valueChanged.
    showCommission();
}

// Shows the commission value only for a type that needs one and words its label to match: "none"
// hides it, "percent" gives "Commission Percentage" and "amount" gives "Commission Amount". Does
// nothing when the form has no commission fields.
void UserFormDialog::showCommission()
{
    FormField *type = field(QStringLiteral("commission_type"));
    FormField *value = field(QStringLiteral("commission_value"));
    if (!type || !value)
        return;
    const QString chosen = type->value().toString();
    value->setVisible(chosen == QLatin1String("percent") || chosen == QLatin1String("amount"));
    value->setLabel(chosen == QLatin1String("percent") ? t("Commission Percentage") : t("Commission Amount"));
}
