#pragma once

#include "app/backups/BackupProgress.h"
#include "app/backups/JsonPullParser.h"
#include "app/data/DbDriver.h"

#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <memory>

class QueuedConnection;

// Writes a snapshot back over the current data, streaming its JSON text from the archive.
// The whole restore is one transaction on the shared connection: every table the snapshot
// holds is emptied (children first) and refilled with its rows, ids and uuids, with
// foreign keys checked before COMMIT; any failure rolls everything back. Only tables and
// columns of the current schema reach SQL, quoted; every value is bound after it is checked
// against its column's kind and NOT NULL. Tables the schema lacks are skipped; a column the
// table lacks, a value of the wrong kind or one past the size caps is refused by name.
// Memory stays bounded by the largest row, whatever the size of the text. The application's
// SQLite database is made whole in a file beside it and put in its place in one transaction
// (RefillScratch); elsewhere, and where its tables cannot go that way, the tables' plain
// indexes and full-text triggers are set aside while the rows go in and made again before
// COMMIT (DerivedIndexPause).
class SnapshotRestorer
{
public:
    // Opens a fresh reading of the snapshot text (it may be read twice).
    using OpenText = std::function<JsonPullParser::Fill()>;

    struct Result
    {
        int tables = 0;
        QJsonValue rowCount;
    };

    // Fails before anything is deleted when the text is no snapshot of this system or
    // comes from another database engine.
    Result restore(const OpenText &open, const BackupProgressCallback &progress = {});
    // The same into another database than the application's (moving a shop between engines),
    // in one transaction of that connection.
    Result restoreInto(QueuedConnection &connection, SqlDialect dialect, const OpenText &open,
                       const BackupProgressCallback &progress = {});

    // Reads the whole snapshot as `restore` would (format, engine, tables, columns, kinds,
    // sizes) and returns its meta; changes nothing.
    static QJsonObject check(const OpenText &open);
    // The engines whose snapshots this build restores.
    static bool acceptsDialect(const QString &dialect);

    static constexpr int RestoreCacheKiB = 96 * 1024;
    // The page cache while those indexes are sorted again: the sorter takes as much again.
    static constexpr int IndexSortCacheKiB = 2 * 1024;

private:
    struct Plan;
    static Plan readPlan(const OpenText &open, std::unique_ptr<JsonPullParser> &parser);
    // Empties and refills inside the caller's transaction.
    static void refill(QueuedConnection &connection, SqlDialect dialect, const Plan &plan, JsonPullParser &parser,
                       const BackupProgressCallback &progress, Result &result);
    // The application's SQLite database refilled through a RefillScratch, the rows moved in
    // by one transaction; false, with nothing read or changed, when its tables cannot go
    // that way.
    static bool refillThroughScratch(QueuedConnection &connection, const Plan &plan, JsonPullParser &parser,
                                     const BackupProgressCallback &progress, Result &result);
};
