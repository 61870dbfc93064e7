#pragma once

#include <QString>

// The name the progress of a backup shows for a database table, in the user's language: the
// words of the table's name in title case ("sale_items" is "Sale Items") looked up in the
// message tables. A table they do not know (one of a newer program, read from its backup)
// shows those words as they are.
QString backupTableName(const QString &table);
