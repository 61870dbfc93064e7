#pragma once

#include "host/sql/SqlConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;


// One SQLite connection with a cache of prepared statements. Every connection is opened
// with foreign keys on and double-quoted string literals off, so a mistyped identifier is
// an error instead of a silent text value. One caller at a time: the pool leases each
// connection to one holder, and the data store's access queue serialises its own holder.
class SqliteConnection final : public SqlConnection
{
public:
    // Opens (creating when missing) the database file; throws SqlError with SQLite's text.
    static std::unique_ptr<SqliteConnection> openFile(const QString &path, const SqlConnectionOptions &options = {});
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Exactly one statement with positional "?" values. A second statement in the text,
    // or a wrong number of values, fails before anything runs.
    SqlRows select(const QString &sql, SqlValueView values = {}) override;
    // Steps the statement once: the first row needs no second step to find the end.
    SqlRows selectFirst(const QString &sql, SqlValueView values = {}) override;
    // Steps the statement and reads each row's columns where they lie.
    void selectEach(const QString &sql, SqlValueView values, const SqlRowReader &read) override;
    SqlExecResult execute(const QString &sql, SqlValueView values = {}) override;

    // Several statements without values, for schema scripts only.
    void executeScript(const QString &sql) override;
    // Exactly one statement, prepared apart from the cache; see SqlRepeatedStatement.
    std::unique_ptr<SqlRepeatedStatement> prepareRepeated(const QString &sql) override;
    // Through SQLite's online backup, every page in one step; the pages must be of this
    // database's size when it keeps a write-ahead log.
    void replaceWithFile(const QString &sourceFile) override;

    const QString &path() const override { return m_path; }
    qint64 openedAtMs() const override { return m_openedAtMs; }
    bool inTransaction() const override;
    // How long a statement waits for another connection's lock before it fails busy, in
    // naps of a millisecond. "PRAGMA busy_timeout" reads and sets this same patience.
    void setBusyTimeout(int ms) override;
    int busyTimeout() const override { return m_busyTimeoutMs; }

private:
    SqliteConnection(sqlite3 *db, QString path, const SqlConnectionOptions &options);
    // SQLite's busy handler: see setBusyTimeout.
    static int onBusy(void *self, int count);
    static bool isBusyPragma(const QString &sql, std::optional<int> &set);
    SqlRows busyPragma(const std::optional<int> &set, qsizetype maxRows);

    struct Cached
    {
        QString sql;
        sqlite3_stmt *statement = nullptr;
        std::shared_ptr<const SqlRowShape> shape;
    };
    using CacheList = std::list<Cached>;

    Cached &prepare(const QString &sql);
    SqlRows selectRows(const QString &sql, SqlValueView values, qsizetype maxRows);
    void bind(sqlite3_stmt *statement, SqlValueView values);
    char *textSpace(qsizetype utf16Units);
    [[noreturn]] void fail(int code) const;
    void evictOverflow();

    sqlite3 *m_db;
    QString m_path;
    SqlConnectionOptions m_options;
    qint64 m_openedAtMs;
    int m_busyTimeoutMs;
    std::chrono::steady_clock::time_point m_busySince; // start of the current wait for a lock
    // The UTF-8 of the running statement's text values (see textSpace).
    std::unique_ptr<char[]> m_textBuffer;
    qsizetype m_textCapacity = 0;
    qsizetype m_textUsed = 0;
    std::vector<std::unique_ptr<char[]>> m_retiredTexts;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    // Values of other types turned into texts, and whether the run bound anything in place
    // from memory that is not the connection's (cleared when the run ends).
    QVarLengthArray<QByteArray, 2> m_convertedTexts;
    bool m_boundFromCaller = false;
    CacheList m_lru; // most recently used first
    std::unordered_map<QString, CacheList::iterator> m_cache;
};
