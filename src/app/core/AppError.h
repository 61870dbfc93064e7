#pragma once

#include <QJsonValue>
#include <QString>

#include <stdexcept>

// The one failure type of the application layer: stores and services throw it, screens
// catch it and show a toast. `code` is an upper-case constant (BRANCH_IN_USE,
// CREDIT_LIMIT_EXCEEDED ...) or empty for a plain message such as a database text.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message, const QString &code = {}, QJsonValue details = {})
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message),
          m_details(std::move(details))
    {
    }

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QJsonValue &details() const { return m_details; }

private:
    QString m_code;
    QString m_message;
    QJsonValue m_details;
};

// The text of any exception, for messages shown to the user or written to the console.
inline QString errorText(const std::exception &error)
{
    if (auto *app = dynamic_cast<const AppError *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}
