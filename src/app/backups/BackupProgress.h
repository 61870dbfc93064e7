#pragma once

#include <QString>

#include <functional>

// One step of a create or restore: "snapshot", "compress", "encrypt", "store" or "read",
// "decrypt", "decompress", "restore", then "done"; tables handled so far while reading or
// refilling, and the file's name at "done".
struct BackupProgress
{
    QString step;
    int done = 0;
    int total = 0;
    QString table;
    QString name;
};

using BackupProgressCallback = std::function<void(const BackupProgress &)>;

// Calls the callback when there is one; a failing callback never stops the operation.
inline void reportProgress(const BackupProgressCallback &callback, const BackupProgress &event)
{
    if (!callback)
        return;
    try {
        callback(event);
    } catch (...) {
    }
}
