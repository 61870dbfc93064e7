#include "app/rules/FailureText.h"

#include "app/core/AppError.h"
#include "app/data/KnownDbFailure.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "host/sql/SqlError.h"

#include <QDebug>
#include <QJsonObject>

QString FailureText::forUser(const std::exception &error)
{
    if (auto *app = dynamic_cast<const AppError *>(&error)) {
        // A message with values in it brings its key and the values (errorWithValues).
        const QJsonObject details = app->details().toObject();
        const QString key = details.value(QStringLiteral("key")).toString();
        if (!key.isEmpty())
            return messageIn(Translator::instance().locale(), key,
                             details.value(QStringLiteral("values")).toObject().toVariantMap());
        return t(app->message());
    }
    if (auto *sql = dynamic_cast<const SqlError *>(&error)) {
        // A failure of the machine (lock, disk, file) is told by its kind; a trigger's RAISE
        // text or a constraint keeps the database's own text.
        if (const auto known = knownDbFailure(*sql))
            return t(known->message());
        return t(QString::fromUtf8(sql->what()));
    }
    qWarning().noquote() << "unexpected failure:" << QString::fromUtf8(error.what());
    return t("Something went wrong. Please try again.");
}

AppError FailureText::carried(const std::exception &error, const QString &code)
{
    if (auto *app = dynamic_cast<const AppError *>(&error))
        return AppError(app->message(), code, app->details());
    if (auto *sql = dynamic_cast<const SqlError *>(&error)) {
        if (const auto known = knownDbFailure(*sql))
            return AppError(known->message(), code, known->details());
        return AppError(QString::fromUtf8(sql->what()), code);
    }
    qWarning().noquote() << "unexpected failure:" << QString::fromUtf8(error.what());
    return AppError(QString::fromLatin1(tr_key("Something went wrong. Please try again.")), code);
}

QVariant FailureText::asValue(const std::exception &error)
{
    return messageValueOf(carried(error, {}));
}
