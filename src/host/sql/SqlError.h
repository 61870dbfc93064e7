#pragma once

#include <QString>

#include <stdexcept>

// A failure of the SQL service, carrying the engine's own message text and an SQLite
// (extended) result code so callers can tell busy/locked conditions from the rest. A
// MySQL/MariaDB failure carries the nearest SQLite code and the server's error number.
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &message, int code, int serverCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code), m_serverCode(serverCode)
    {
    }

    const QString &message() const { return m_message; }
    int code() const { return m_code; }            // extended result code, 0 when none
    int primaryCode() const { return m_code & 0xff; }
    int serverCode() const { return m_serverCode; } // MySQL/MariaDB error number, 0 for SQLite
    // The server rolled the whole transaction back (InnoDB deadlock); only running the
    // transaction again from its start can succeed.
    bool isDeadlock() const { return m_serverCode == 1213; }

private:
    QString m_message;
    int m_code;
    int m_serverCode;
};
