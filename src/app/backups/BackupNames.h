#pragma once

#include <QDateTime>
#include <QString>

// The names of backup files.
namespace backupnames {

inline constexpr const char *Extension = ".qbk";

// "quvenda-backup-[auto-]yyyyMMdd-HHmmss.qbk" in local time.
QString backupFileName(const QDateTime &moment, bool automatic);
bool isAutomatic(const QString &name);
// The stored name of an imported file: forbidden characters folded to "_", the extension
// dropped, "-auto-" turned into "-imported-" (without the extension).
QString importStem(const QString &fileName);
// A plain file name ending in ".qbk": no separators, no "..", no control characters.
bool isPlain(const QString &name);
// Throws AppError unless `isPlain`.
void checkPlain(const QString &name);

} // namespace backupnames
