#pragma once

#include "app/backups/BackupProgress.h"
#include "app/backups/JsonPullParser.h"

#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <memory>

class QueuedConnection;

// Writes a snapshot back over the current data, streaming its JSON text from the archive.
// The whole restore is one transaction on the shared connection: every table the snapshot
// holds is emptied (children first) and refilled with its rows, ids and uuids, with
// foreign keys checked at COMMIT; any failure rolls everything back. Only tables and
// columns of the current schema reach SQL, quoted; every value is bound. Tables the schema
// lacks are skipped; a column the table lacks is refused by name.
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

    // The snapshot's meta, after the same format and engine checks as `restore`; changes nothing.
    static QJsonObject check(const OpenText &open);

    static constexpr int RestoreCacheKiB = 96 * 1024;

private:
    struct Plan;
    static Plan readPlan(const OpenText &open, std::unique_ptr<JsonPullParser> &parser);
};
