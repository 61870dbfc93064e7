#pragma once

#include <QString>

// A table or column name quoted for the build's engine ("key" on SQLite, `key` on a server),
// for the select lists and statements written by hand. Only fixed names, never outside input.
QString quoteName(const QString &name);
