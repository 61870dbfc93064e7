#pragma once

#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"

#include <QJsonObject>
#include <QString>

#include <functional>

// What a refused call tells the user, in English and in Arabic, read from the refusal's
// message key and values as a screen reads them. Both empty when the call succeeds; a
// failure that is no AppError (an engine's own text) gives its raw text in both.
struct RefusalText
{
    QString en;
    QString ar;

    static RefusalText of(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const AppError &error) {
            const QJsonObject details = error.details().toObject();
            const QString key = details.value(QStringLiteral("key")).toString();
            if (key.isEmpty())
                return {messageIn(QStringLiteral("en"), error.message(), {}), messageIn(QStringLiteral("ar"), error.message(), {})};
            const QVariantMap values = details.value(QStringLiteral("values")).toObject().toVariantMap();
            return {messageIn(QStringLiteral("en"), key, values), messageIn(QStringLiteral("ar"), key, values)};
        } catch (const std::exception &error) {
            const QString raw = QString::fromUtf8(error.what());
            return {raw, raw};
        }
        return {};
    }

    // A refusal the user reads in Arabic too: a message that is not the English one.
    bool translated() const { return !ar.isEmpty() && ar != en; }
};

// The English messages of the figure and text rules, to compare refusals with.
namespace refusals {

inline const QString MoneyBound = QStringLiteral("1,000,000,000,000");
inline const QString QuantityBound = QStringLiteral("1,000,000,000");

inline QString tooLarge(const QString &field, const QString &max = MoneyBound)
{
    return QStringLiteral("The %1 field may not be greater than %2.").arg(field, max);
}
inline QString tooSmall(const QString &field)
{
    return QStringLiteral("The %1 field must be at least -%2.").arg(field, MoneyBound);
}
inline QString negative(const QString &field) { return field + QStringLiteral(" must be a valid non-negative number."); }
inline QString notNumber(const QString &field) { return field + QStringLiteral(" must be a number."); }
inline QString notPositive(const QString &field) { return field + QStringLiteral(" must be a number greater than zero."); }
inline QString required(const QString &field) { return field + QStringLiteral(" is required."); }
inline QString tooLong(const QString &field, int max)
{
    return QStringLiteral("%1 may not be longer than %2 characters.").arg(field).arg(max);
}

} // namespace refusals
