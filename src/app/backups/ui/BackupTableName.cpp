/*
 * Labels a table by translating its title-cased name; empty stays empty.
 */
#include "app/backups/ui/BackupTableName.h"

#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"

QString backupTableName(const QString &table)
{
    return table.isEmpty() ? table : t(titleCase(table));
}
