#pragma once

#include "app/rules/FieldError.h"

#include <QString>
#include <QStringList>

class AuthStore;

// The checks every store runs before it writes: the signed-in user's right,
// and the form rules (so that a write that skips the screen is refused all the same).
class StoreRights
{
public:
    // Throws AppError FORBIDDEN unless the current session's user holds `permission`.
    static void require(const QString &permission);
    // The same for a store that holds its session's sign-in.
    static void require(const AuthStore &auth, const QString &permission);
    // The same for a call that serves several screens: any one of their rights will do.
    static void requireAny(const QStringList &permissions);
    // The rights of the screens that read one stored sale whole (its names, its lines, its
    // receipt): the sales list and its details, the till and the message log's resend.
    static const QStringList &saleReaders();
    // Throws AppError VALIDATION with the first error's translated text.
    static void refuse(const FieldErrors &errors);
    // The translated text of one error, its field named by the translated title case.
    static QString text(const FieldError &error);
};
