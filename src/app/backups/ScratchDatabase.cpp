/*
 * Builds a migrated SQLite database in a temporary folder and tears it down in reverse: the
 * connection goes first, then the service's key is closed, and the folder is removed last, with
 * the members.
 */
#include "app/backups/ScratchDatabase.h"

#include "app/core/AppError.h"
#include "app/data/MigrationRunner.h"
#include "host/sql/SqlService.h"

ScratchDatabase::ScratchDatabase()
{
    if (!m_dir.isValid())
        throw AppError(QStringLiteral("No temporary folder for checking the backup"), QStringLiteral("BACKUP_CHECK"));
    SqlService &service = SqlService::instance();
    m_key = service.load(QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("check.db")));
    try {
        m_connection = std::make_unique<QueuedConnection>(m_key, service.hold(m_key), m_queue);
        // Nothing here needs to outlive a crash: no journal kept on disk between statements.
        m_connection->execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        m_connection->execute(QStringLiteral("PRAGMA synchronous = OFF"));
        MigrationRunner::runMigrations(*m_connection, SqlDialect::Sqlite);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the same teardown is repeated
        // here.
        m_connection.reset();
        service.close(m_key);
        throw;
    }
}

ScratchDatabase::~ScratchDatabase()
{
    m_connection.reset();
    SqlService::instance().close(m_key);
}
