#pragma once

#include <QString>

#include <stdexcept>

// A failure of the SQL service, carrying SQLite's own message text and its (extended)
// result code so callers can tell busy/locked conditions from the rest.
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &message, int code)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
    {
    }

    const QString &message() const { return m_message; }
    int code() const { return m_code; }            // extended result code, 0 when none
    int primaryCode() const { return m_code & 0xff; }

private:
    QString m_message;
    int m_code;
};
