#include "app/backups/ui/BackupTableName.h"

#include "app/i18n/Translator.h"

#include <QStringList>

QString backupTableName(const QString &table)
{
    QStringList words = table.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return table;
    for (QString &word : words)
        word[0] = word.at(0).toUpper();
    return t(words.join(QLatin1Char(' ')));
}
