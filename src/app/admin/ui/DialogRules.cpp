/*
 * Walks the errors in order, passes over those whose field the dialog does not have, and
 * translates the rest with the field's title added to a copy of their parameters.
 */
#include "app/admin/ui/DialogRules.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogForm.h"

QHash<QString, QString> DialogRules::messages(const DialogForm &dialog, const FieldErrors &errors)
{
    QHash<QString, QString> refused;
    for (const FieldError &error : errors) {
        FormField *target = dialog.field(error.field);
        if (!target || refused.contains(error.field))
            continue;
        QVariantMap params = error.params;
        params.insert(QStringLiteral("field"), target->title());
        refused.insert(error.field, t(error.key, params));
    }
    return refused;
}
