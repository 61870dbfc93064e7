#pragma once

#include <QStringList>

class SqlError;

// The columns a unique-key refusal names, on either engine, in key order: SQLite's "UNIQUE
// constraint failed: t.c[, t.c2]" lists them, the server's "Duplicate entry '...' for key
// 'k'" names the key (a one-column key after its column, a key of several columns by the
// name the schema gave it or, unnamed, after its first column), which is read back into
// its columns. Empty for any other failure.
QStringList uniqueRefusalColumns(const SqlError &error);
