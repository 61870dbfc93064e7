#pragma once

#include "host/sql/SqlRepeatedStatement.h"
#include "host/sql/SqlRow.h"
#include "host/sql/SqlRowReader.h"
#include "host/sql/SqlValueView.h"

#include <QString>

#include <memory>

struct SqlConnectionOptions
{
    int busyTimeoutMs = 5000;
    int statementCacheSize = 100;
};

// One connection to a database, SQLite file or MySQL/MariaDB server, with positional "?"
// values. One caller at a time: the pool leases each connection to one holder, and the data
// store's access queue serialises its own holder.
class SqlConnection
{
public:
    // A "mysql://user:password@host:port/database" target opens a server connection (in a
    // build with the MariaDB client); anything else is an SQLite file path.
    static std::unique_ptr<SqlConnection> open(const QString &target, const SqlConnectionOptions &options = {});
    static bool isServerUrl(const QString &target);

    virtual ~SqlConnection() = default;
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Exactly one statement; a wrong number of values fails before anything runs.
    virtual SqlRows select(const QString &sql, SqlValueView values = {}) = 0;
    // The first row only, or none, for callers that read no further (first, count, exists).
    // A connection that can stop the statement after its first row does; this one reads all.
    virtual SqlRows selectFirst(const QString &sql, SqlValueView values = {});
    // The rows one at a time, for a long read that needs a few columns of each, or may stop
    // early: a connection that steps its statement builds no row list. This one reads all.
    virtual void selectEach(const QString &sql, SqlValueView values, const SqlRowReader &read);
    virtual SqlExecResult execute(const QString &sql, SqlValueView values = {}) = 0;
    // Several statements without values, for schema scripts only.
    virtual void executeScript(const QString &sql) = 0;
    // One write statement to run for many rows with values bound one by one (bulk writes).
    // Without a binding of its own a connection runs it through execute().
    virtual std::unique_ptr<SqlRepeatedStatement> prepareRepeated(const QString &sql);

    // Replaces the whole database with the SQLite file at `sourceFile`, in one write
    // transaction of this connection (other connections see the old database or the new one,
    // and a failure leaves the old); outside any transaction of this connection. A server
    // connection cannot.
    virtual void replaceWithFile(const QString &sourceFile);

    // The file path, or the server URL without its password.
    virtual const QString &path() const = 0;
    virtual qint64 openedAtMs() const = 0;
    virtual bool inTransaction() const = 0;
    // How long a statement waits for another connection's lock before it fails busy.
    virtual void setBusyTimeout(int ms) = 0;
    virtual int busyTimeout() const = 0;

protected:
    SqlConnection() = default;
};
