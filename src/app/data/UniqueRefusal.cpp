#include "app/data/UniqueRefusal.h"

#include "host/sql/SqlError.h"

#include <sqlite3.h>

QStringList uniqueRefusalColumns(const SqlError &error)
{
    const QString &text = error.message();
    QStringList names;
    if (error.serverCode() == 1062) {
        const qsizetype start = text.lastIndexOf(QLatin1String(" for key '"));
        if (start < 0)
            return {};
        const qsizetype from = start + 10;
        const qsizetype end = text.indexOf(QLatin1Char('\''), from);
        names.append(text.mid(from, end < 0 ? -1 : end - from).section(QLatin1Char('.'), -1));
    } else if (error.serverCode() == 0 &&
               (error.code() == SQLITE_CONSTRAINT_UNIQUE || error.code() == SQLITE_CONSTRAINT_PRIMARYKEY)) {
        static const QLatin1String prefix("UNIQUE constraint failed: ");
        const qsizetype start = text.indexOf(prefix);
        if (start < 0)
            return {};
        for (const QString &column : text.mid(start + prefix.size()).split(QLatin1String(", ")))
            names.append(column.section(QLatin1Char('.'), -1).trimmed());
    }
    return names;
}
