/*
 * Tells a passing SQLite lock from any other failure, first by the error's primary result code and
 * then by its text, so that a retry repeats only the former.
 */
#include "app/data/LockRetry.h"

#include "app/core/AppError.h"
#include "host/sql/SqlError.h"

#include <sqlite3.h>

bool isLockedError(const std::exception &error)
{
    if (auto *sql = dynamic_cast<const SqlError *>(&error)) {
        if (sql->primaryCode() == SQLITE_BUSY || sql->primaryCode() == SQLITE_LOCKED)
            return true;
    }
    const QString text = errorText(error).toLower();
    return text.contains(QLatin1String("database is locked")) ||
           text.contains(QLatin1String("database table is locked")) ||
           text.contains(QLatin1String("database schema is locked"));
}
