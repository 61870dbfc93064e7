#include "app/data/KnownDbFailure.h"

#include "host/sql/SqlError.h"

#include <QJsonObject>
#include <QtGlobal>

#include <sqlite3.h>

std::optional<AppError> knownDbFailure(const SqlError &error)
{
    const char *key = nullptr;
    const char *code = nullptr;
    switch (error.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        key = "The database is in use by another program. Please try again in a moment.";
        code = "DB_LOCKED";
        break;
    case SQLITE_FULL:
        key = "The disk is full, so the change could not be saved.";
        code = "DB_DISK_FULL";
        break;
    case SQLITE_READONLY:
        key = "The database cannot be changed: it is read-only.";
        code = "DB_READ_ONLY";
        break;
    case SQLITE_NOTADB:
        key = "The database file is not a valid database.";
        code = "DB_NOT_A_DATABASE";
        break;
    case SQLITE_CORRUPT:
        key = "The database file is damaged.";
        code = "DB_CORRUPT";
        break;
    default:
        return std::nullopt;
    }
    qWarning("[db] %s: %s (SQLite code %d)", code, qPrintable(error.message()), error.code());
    return AppError(QString::fromLatin1(key), QString::fromLatin1(code),
                    QJsonObject{{QStringLiteral("sqlite"), error.message()}, {QStringLiteral("sqlite_code"), error.code()}});
}
