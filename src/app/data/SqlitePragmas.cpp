/*
 * Tunes a SQLite connection in three steps: journal mode, busy timeout and page cache. Each has
 * its own try block, so a failure in one is logged and the next still runs.
 */
#include "app/data/SqlitePragmas.h"

#include "app/core/AppError.h"
#include "app/data/QueuedConnection.h"

#include <QDebug>

void applySqlitePragmas(QueuedConnection &connection)
{
    try {
        const SqlRows rows = connection.select(QStringLiteral("PRAGMA journal_mode = WAL"));
        if (!rows.isEmpty() && rows.first().contains(QStringLiteral("journal_mode"))) {
            const QString mode = rows.first().text(QStringLiteral("journal_mode"));
            if (mode.toLower() != QLatin1String("wal"))
                qWarning().noquote() << QStringLiteral("[db] WAL unavailable, journal_mode is \"%1\"").arg(mode);
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "[db] could not enable WAL:" << errorText(error);
    }
    try {
        connection.setBusyTimeout(10000);
    } catch (const std::exception &error) {
        qWarning().noquote() << "[db] could not set busy_timeout:" << errorText(error);
    }
    try {
        // SQLite reads a negative cache_size as KiB and a positive one as pages; this sends -4096.
        connection.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kSqliteCacheKiB));
    } catch (const std::exception &error) {
        qWarning().noquote() << "[db] could not set cache_size:" << errorText(error);
    }
}
