/*
 * Builds, cleans and checks backup file names. New backups are named by their moment, imported
 * ones by the user's file name made harmless to paths, and the "-auto-" inside a name is what
 * marks a backup as automatic.
 */
#include "app/backups/BackupNames.h"

#include "app/core/AppError.h"

#include <QRegularExpression>

namespace backupnames {

QString backupFileName(const QDateTime &moment, bool automatic)
{
    return QStringLiteral("quvenda-backup-") + (automatic ? QStringLiteral("auto-") : QString())
           + moment.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1String(Extension);
}

bool isAutomatic(const QString &name) { return name.contains(QLatin1String("-auto-")); }

QString importStem(const QString &fileName)
{
    // A run of forbidden characters becomes one "_": "C:\shop\a.qbk" ends up as the stem
    // "C_shop_a".
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]+"));
    QString name = QString(fileName).replace(forbidden, QStringLiteral("_")).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("quvenda-backup-imported");
    if (name.endsWith(QLatin1String(Extension), Qt::CaseInsensitive))
        name.chop(4);
    // Keeps an imported copy of an automatic backup from passing as one in isAutomatic.
    name.replace(QLatin1String("-auto-"), QLatin1String("-imported-"));
    // A name that was only dots (or became empty) would not be a plain file name.
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name == QLatin1String("."))
        name = QStringLiteral("quvenda-backup-imported");
    return name;
}

bool isPlain(const QString &name)
{
    // The size test refuses a bare ".qbk". Unlike importStem, the extension must match in case.
    if (!name.endsWith(QLatin1String(Extension)) || name.size() <= 4 || name.contains(u'/') || name.contains(u'\\')
        || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

void checkPlain(const QString &name)
{
    if (!isPlain(name))
        throw AppError(QStringLiteral("Invalid backup file name"), QStringLiteral("BACKUP_NAME"));
}

} // namespace backupnames
