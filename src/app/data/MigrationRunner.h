#pragma once

#include "app/data/DbDriver.h"
#include "app/data/Migration.h"

#include <QList>
#include <QStringList>

class QueuedConnection;

// Brings the schema up to date: every migration of the dialect that the table `migrations`
// has not recorded runs, in name order, in a transaction of its own that also records it.
// A failing migration leaves nothing of itself behind (neither its effects nor its row); the
// ones before it stay applied and the next start resumes at the failed one.
//
// Failures are thrown as AppError with code "MIGRATION_FAILED", a message naming the
// migration followed by the database's own text, and details {"migration": name} beside
// the key and values that show it in the user's language (errorWithValues).
class MigrationRunner
{
public:
    // Opens the shared connection and runs the build's migrations; the names applied now.
    static QStringList migrate();

    static QStringList runMigrations(QueuedConnection &connection, SqlDialect dialect = dbDialect());
    // Runs the given list (sorted by name first); for tests and fixtures.
    static QStringList runMigrations(QueuedConnection &connection, QList<Migration> migrations,
                                     SqlDialect dialect = dbDialect());

    // The migrations compiled into the program for a dialect, in name order.
    static QList<Migration> migrations(SqlDialect dialect = dbDialect());
    // A migration from its SQL text: expands "{{uuid}}" and reads the leading directives.
    static Migration fromScript(const QString &name, const QString &script, SqlDialect dialect = dbDialect());

    // The shared definition of the `uuid` column: a random version-4 UUID filled by the database.
    static QString uuidColumn(SqlDialect dialect);
};
