/*
 * Turns two kinds of refusal into an AppError: a missing right becomes FORBIDDEN and a broken form
 * rule becomes VALIDATION. The right checks read the sign-in from the current page session, or
 * from an AuthStore handed in. A check that passes simply returns, so it has to run before the
 * work it guards.
 */
#include "app/shell/StoreRights.h"

#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"

#include <QJsonObject>

void StoreRights::require(const QString &permission)
{
    const PageSession *session = PageSession::current();
    if (!session)
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
    require(session->auth(), permission);
}

void StoreRights::require(const AuthStore &auth, const QString &permission)
{
    if (!auth.isLoggedIn() || !auth.hasPermission(permission))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

void StoreRights::requireAny(const QStringList &permissions)
{
    const PageSession *session = PageSession::current();
    // The only way past the throw is a right the user holds, so a missing session, a signed-out
    // user and an empty `permissions` list are all refused.
    if (session && session->auth().isLoggedIn())
        for (const QString &permission : permissions)
            if (session->auth().hasPermission(permission))
                return;
    throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

const QStringList &StoreRights::saleReaders()
{
    static const QStringList rights{QStringLiteral("sales.list"), QStringLiteral("sales.view"), QStringLiteral("pos.use"),
                                    QStringLiteral("whatsapp.create")};
    return rights;
}

QString StoreRights::text(const FieldError &error)
{
    QVariantMap params = error.params;
    // Replaces any "field" entry that the rule's own params already carry.
    params.insert(QStringLiteral("field"), t(titleCase(error.field)));
    return t(error.key, params);
}

void StoreRights::refuse(const FieldErrors &errors)
{
    if (errors.isEmpty())
        return;
    const FieldError &first = errors.first();
    QVariantMap params = first.params;
    // Here the title goes in untranslated through messageValue, while text() translates it at
    // once. The raw field name travels separately in the error's JSON.
    params.insert(QStringLiteral("field"), messageValue(titleCase(first.field)));
    throw errorWithValues(first.key, params, QStringLiteral("VALIDATION"), QJsonObject{{"field", first.field}});
}
