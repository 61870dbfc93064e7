#pragma once

#include <QStringList>

class SqlError;

// The columns a unique-key refusal names, on either engine: SQLite's "UNIQUE constraint
// failed: t.c[, t.c2]" gives its columns in key order, the server's "Duplicate entry '...'
// for key 'k'" the key's name (a one-column key is named after its column). Empty for any
// other failure.
QStringList uniqueRefusalColumns(const SqlError &error);
