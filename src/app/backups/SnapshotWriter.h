#pragma once

#include "app/backups/BackupProgress.h"
#include "app/data/DbDriver.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <functional>

// Writes the snapshot of the database as compact JSON, {"meta": {...}, "tables": {...}},
// handing the text to `sink` in pieces so that no table is ever held whole in memory.
// Every table is read on a read connection of its own inside one read transaction (the
// SQLite file's, after its integrity check; on the server one consistent snapshot at
// REPEATABLE READ, tables and references from the information schema), so the snapshot is
// consistent even while sales are being written. Values keep their types:
// integers as integers, reals always with a fraction or exponent, texts, null; blobs as
// lists of byte values.
class SnapshotWriter
{
public:
    using Sink = std::function<void(QByteArrayView)>;

    static constexpr const char *Format = "quvenda-backup";

    // The SQLite file at `databasePath`, or the build's server (the path is then unused).
    explicit SnapshotWriter(QString databasePath, SqlDialect dialect = dbDialect());

    // Returns the `meta` object that was written; progress after each table (step "snapshot").
    // `metaReady` is called with the meta before any text is written.
    QJsonObject write(const Sink &sink, const BackupProgressCallback &progress = {},
                      const std::function<void(const QJsonObject &)> &metaReady = {});

private:
    QString m_path;
    SqlDialect m_dialect;
};
