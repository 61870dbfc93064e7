#include "app/data/KnownDbFailure.h"

#include "host/sql/SqlError.h"

#include <QJsonObject>
#include <QtGlobal>

#include <sqlite3.h>

namespace {

struct Known
{
    const char *key;
    const char *code;
};

const Known kLocked{"The database is in use by another program. Please try again in a moment.", "DB_LOCKED"};
const Known kDiskFull{"The disk is full, so the change could not be saved.", "DB_DISK_FULL"};
const Known kReadOnly{"The database cannot be changed: it is read-only.", "DB_READ_ONLY"};
const Known kNotADatabase{"The database file is not a valid database.", "DB_NOT_A_DATABASE"};
const Known kCorrupt{"The database file is damaged.", "DB_CORRUPT"};

// An I/O failure by what the operating system refused: reading back what is not there
// means damage, a lock call that fails is another program's lock, a file or folder that
// cannot be opened, created or removed is a read-only place, and a write or sync that fails
// is nearly always a full disk (the wal index of a full disk fails growing: "disk I/O error").
const Known &ioFailure(int code)
{
    switch (code) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
    case SQLITE_IOERR_CORRUPTFS:
    case SQLITE_IOERR_DATA:
        return kCorrupt;
    case SQLITE_IOERR_LOCK:
    case SQLITE_IOERR_RDLOCK:
    case SQLITE_IOERR_UNLOCK:
    case SQLITE_IOERR_CHECKRESERVEDLOCK:
    case SQLITE_IOERR_SHMLOCK:
    case SQLITE_IOERR_BLOCKED:
        return kLocked;
    case SQLITE_IOERR_ACCESS:
    case SQLITE_IOERR_DELETE:
    case SQLITE_IOERR_DELETE_NOENT:
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_CLOSE:
    case SQLITE_IOERR_DIR_CLOSE:
    case SQLITE_IOERR_GETTEMPPATH:
    case SQLITE_IOERR_CONVPATH:
    case SQLITE_IOERR_FSTAT:
        return kReadOnly;
    default: // SHMSIZE, WRITE, FSYNC, DIR_FSYNC, TRUNCATE, SHMMAP, MMAP, the atomic writes...
        return kDiskFull;
    }
}

} // namespace

std::optional<AppError> knownDbFailure(const SqlError &error)
{
    const Known *known = nullptr;
    switch (error.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        known = &kLocked;
        break;
    case SQLITE_FULL:
        known = &kDiskFull;
        break;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN: // the folder or the file refuses us: a read-only place or missing rights
    case SQLITE_PERM:
        known = &kReadOnly;
        break;
    case SQLITE_IOERR:
        known = &ioFailure(error.code());
        break;
    case SQLITE_NOTADB:
        known = &kNotADatabase;
        break;
    case SQLITE_CORRUPT:
        known = &kCorrupt;
        break;
    default:
        return std::nullopt;
    }
    qWarning("[db] %s: %s (SQLite code %d)", known->code, qPrintable(error.message()), error.code());
    return AppError(QString::fromLatin1(known->key), QString::fromLatin1(known->code),
                    QJsonObject{{QStringLiteral("sqlite"), error.message()}, {QStringLiteral("sqlite_code"), error.code()}});
}
