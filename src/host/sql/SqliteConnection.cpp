#include "host/sql/SqliteConnection.h"

#include "host/config/OwnerOnly.h"
#include "host/sql/SqlError.h"
#include "host/sql/SqliteRepeatedStatement.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <thread>

namespace {

QString sqliteText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// One column of the current row. The column's value object is read directly: each
// sqlite3_column_*() call looks the column up again. The connection serves one caller at a
// time, so reading this unprotected value is safe.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    sqlite3_value *value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return QString::fromUtf8(text, sqlite3_value_bytes(value));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
        return QByteArray(data, sqlite3_value_bytes(value));
    }
    default:
        return {};
    }
}

// The statement's current row, read in place by the row-by-row reader.
class SteppedRow final : public SqlCursorRow
{
public:
    explicit SteppedRow(sqlite3_stmt *statement) : m_statement(statement) {}
    int size() const override { return sqlite3_column_count(m_statement); }
    QVariant value(int column) const override
    {
        return column >= 0 && column < size() ? columnValue(m_statement, column) : QVariant();
    }
    // Whole lists read millions of cells: those of the type asked for are taken as they
    // stand, any other through value() and SqlRow's rules.
    qint64 toInt(int column, qint64 fallback) const override
    {
        switch (typeOf(column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_statement, column);
        case SQLITE_NULL:
            return fallback;
        default:
            return SqlCursorRow::toInt(column, fallback);
        }
    }
    double toDouble(int column, double fallback) const override
    {
        switch (typeOf(column)) {
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        case SQLITE_INTEGER:
            return double(sqlite3_column_int64(m_statement, column));
        case SQLITE_NULL:
            return fallback;
        default:
            return SqlCursorRow::toDouble(column, fallback);
        }
    }
    QString text(int column) const override
    {
        switch (typeOf(column)) {
        case SQLITE_TEXT:
            return QString::fromUtf8(*utf8(column));
        case SQLITE_NULL:
            return QString();
        default:
            return SqlCursorRow::text(column);
        }
    }

    std::optional<QByteArrayView> utf8(int column) const override
    {
        if (typeOf(column) != SQLITE_TEXT)
            return std::nullopt;
        // The text first: its length is then that of its UTF-8 form.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
    }

private:
    // SQLITE_NULL also for a column the statement does not have.
    int typeOf(int column) const
    {
        return column >= 0 && column < size() ? sqlite3_column_type(m_statement, column) : SQLITE_NULL;
    }

    sqlite3_stmt *m_statement;
};

std::shared_ptr<const SqlRowShape> shapeOf(sqlite3_stmt *statement)
{
    const int count = sqlite3_column_count(statement);
    if (count == 0)
        return nullptr;
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
    return std::make_shared<const SqlRowShape>(std::move(names), QString::fromUtf8(sqlite3_sql(statement)));
}

// True when the rest of a statement text holds only white space or comments.
bool onlyTrivia(sqlite3 *db, const char *tail)
{
    while (*tail) {
        sqlite3_stmt *next = nullptr;
        const char *rest = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &next, &rest) != SQLITE_OK)
            return false;
        if (next) {
            sqlite3_finalize(next);
            return false;
        }
        if (rest == tail)
            break;
        tail = rest;
    }
    return true;
}

// Resets a statement when a run ends, whichever way it ends. Bindings need no clearing:
// every run binds all of its parameters (bind() checks the count). Texts are bound in place
// from the connection's text buffer, which lives as long as the connection; only values bound
// in place from the caller's memory (blobs, texts of other types) are cleared, so that no
// statement keeps a pointer to memory that is gone.
struct StatementRun
{
    sqlite3_stmt *statement;
    QVarLengthArray<QByteArray, 2> &convertedTexts;
    bool &boundFromCaller;
    ~StatementRun()
    {
        sqlite3_reset(statement);
        if (boundFromCaller) {
            sqlite3_clear_bindings(statement);
            // QVarLengthArray::clear() goes through a reallocation; dropping the texts from
            // the end only destroys them and keeps the inline buffer.
            while (!convertedTexts.isEmpty())
                convertedTexts.removeLast();
            boundFromCaller = false;
        }
    }
};

// QVariant::typeId() without its out-of-line call: the built-in types carry their id in
// their type interface. A type whose id is not fixed yet asks QVariant.
Q_ALWAYS_INLINE int typeIdOf(const QVariant &value)
{
    const QtPrivate::QMetaTypeInterface *type = value.data_ptr().typeInterface();
    if (!type)
        return QMetaType::UnknownType;
    const int id = type->typeId.loadRelaxed();
    return id ? id : value.typeId();
}

// Where an empty text is bound from: the text buffer may not exist yet, and a null pointer
// would bind NULL instead.
constexpr char kEmptyText[] = "";

} // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::openFile(const QString &path, const SqlConnectionOptions &options)
{
    // Nothing reads SQLite's memory statistics, and keeping them takes a process-wide mutex
    // on every allocation (a few percent of a long restore). The setting only takes before the
    // library's first use, so the first open makes it.
    static const bool libraryConfigured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(libraryConfigured);
    sqlite3 *db = nullptr;
    // The file is made first, owner-only: SQLite gives its journal files the same modes.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:")))
        OwnerOnly::makeFile(path);
    const QByteArray file = path.toUtf8();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? sqliteText(db) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw SqlError(message, code);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    char *error = nullptr;
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "could not enable foreign keys");
        const int code = sqlite3_extended_errcode(db);
        sqlite3_free(error);
        sqlite3_close_v2(db);
        throw SqlError(message, code);
    }
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db, path, options));
}

SqliteConnection::SqliteConnection(sqlite3 *db, QString path, const SqlConnectionOptions &options)
    : m_db(db), m_path(std::move(path)), m_options(options),
      m_openedAtMs(QDateTime::currentMSecsSinceEpoch()), m_busyTimeoutMs(options.busyTimeoutMs)
{
    sqlite3_busy_handler(m_db, &SqliteConnection::onBusy, this);
}

SqliteConnection::~SqliteConnection()
{
    for (Cached &entry : m_lru)
        sqlite3_finalize(entry.statement);
    sqlite3_close_v2(m_db);
}

void SqliteConnection::replaceWithFile(const QString &sourceFile)
{
    if (inTransaction())
        throw SqlError(QStringLiteral("a database cannot be replaced inside a transaction"), SQLITE_MISUSE);
    sqlite3 *source = nullptr;
    const QByteArray file = sourceFile.toUtf8();
    const int opened = sqlite3_open_v2(file.constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    struct Close
    {
        sqlite3 *db;
        ~Close() { sqlite3_close(db); }
    } closeSource{source};
    if (opened != SQLITE_OK)
        throw SqlError(sqliteText(source), sqlite3_extended_errcode(source));
    sqlite3_backup *backup = sqlite3_backup_init(m_db, "main", source, "main");
    if (!backup)
        fail(0);
    // One step copies every page in one transaction: it commits whole or not at all.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        throw SqlError(stepped == SQLITE_OK ? QStringLiteral("the database was not copied whole") : QString::fromUtf8(sqlite3_errstr(stepped)),
                       stepped == SQLITE_OK ? SQLITE_ERROR : stepped);
    if (finished != SQLITE_OK)
        fail(finished);
}

void SqliteConnection::fail(int code) const
{
    throw SqlError(sqliteText(m_db), code ? code : sqlite3_extended_errcode(m_db));
}

SqliteConnection::Cached &SqliteConnection::prepare(const QString &sql)
{
    // Callers that reuse one rendered text hand us the very same string data: a pointer
    // check on the most recent statements spares hashing the text.
    int probed = 0;
    for (auto it = m_lru.begin(); it != m_lru.end() && probed < 4; ++it, ++probed) {
        if (it->sql.constData() == sql.constData() && it->sql.size() == sql.size()) {
            if (it != m_lru.begin())
                m_lru.splice(m_lru.begin(), m_lru, it);
            return m_lru.front();
        }
    }
    if (auto found = m_cache.find(sql); found != m_cache.end()) {
        if (found->second != m_lru.begin())
            m_lru.splice(m_lru.begin(), m_lru, found->second);
        return *found->second;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!statement)
        throw SqlError(QStringLiteral("empty statement"), SQLITE_MISUSE);
    if (tail && !onlyTrivia(m_db, tail)) {
        sqlite3_finalize(statement);
        throw SqlError(QStringLiteral("only one SQL statement may be run per call"), SQLITE_MISUSE);
    }
    m_lru.push_front(Cached{sql, statement, shapeOf(statement)});
    m_cache.emplace(sql, m_lru.begin());
    evictOverflow();
    return m_lru.front();
}

void SqliteConnection::evictOverflow()
{
    while (int(m_lru.size()) > std::max(1, m_options.statementCacheSize)) {
        Cached &oldest = m_lru.back();
        sqlite3_finalize(oldest.statement);
        m_cache.erase(oldest.sql);
        m_lru.pop_back();
    }
}

// The UTF-8 of a run's text values goes end to end into one buffer that the connection
// keeps, so a run allocates nothing for its texts once the buffer has reached the size of the
// connection's largest run. A text that does not fit starts a larger buffer; the one it
// leaves holds texts bound already, so it stays until the next run.
char *SqliteConnection::textSpace(qsizetype utf16Units)
{
    // UTF-8 takes at most three bytes for each UTF-16 unit.
    const qsizetype needed = 3 * utf16Units;
    if (m_textCapacity - m_textUsed < needed) {
        if (m_textUsed > 0)
            m_retiredTexts.push_back(std::move(m_textBuffer));
        m_textCapacity = std::max({needed, 2 * m_textCapacity, qsizetype(256)});
        m_textBuffer = std::make_unique<char[]>(std::size_t(m_textCapacity));
        m_textUsed = 0;
    }
    return m_textBuffer.get() + m_textUsed;
}

void SqliteConnection::bind(sqlite3_stmt *statement, SqlValueView values)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    if (expected != values.size())
        throw SqlError(QStringLiteral("the statement takes %1 values but %2 were given")
                           .arg(expected)
                           .arg(values.size()),
                       SQLITE_RANGE);
    m_textUsed = 0;
    if (!m_retiredTexts.empty())
        m_retiredTexts.clear();
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        // The common types are read in place: QVariant's conversions (and even isNull(),
        // which asks the meta type) cost more than the binding itself. For these types a
        // null variant is exactly one with its null flag set.
        const bool inPlaceNull = value.data_ptr().is_null;
        switch (typeIdOf(value)) {
        case QMetaType::Bool:
            rc = inPlaceNull ? sqlite3_bind_null(statement, index)
                             : sqlite3_bind_int(statement, index, *static_cast<const bool *>(value.constData()) ? 1 : 0);
            break;
        case QMetaType::Int:
            rc = inPlaceNull ? sqlite3_bind_null(statement, index)
                             : sqlite3_bind_int64(statement, index, *static_cast<const int *>(value.constData()));
            break;
        case QMetaType::LongLong:
            rc = inPlaceNull ? sqlite3_bind_null(statement, index)
                             : sqlite3_bind_int64(statement, index, *static_cast<const qlonglong *>(value.constData()));
            break;
        case QMetaType::Double:
            rc = inPlaceNull ? sqlite3_bind_null(statement, index)
                             : sqlite3_bind_double(statement, index, *static_cast<const double *>(value.constData()));
            break;
        case QMetaType::QString:
            if (inPlaceNull) {
                rc = sqlite3_bind_null(statement, index);
            } else {
                const QString &string = *static_cast<const QString *>(value.constData());
                if (string.isEmpty()) {
                    rc = sqlite3_bind_text64(statement, index, kEmptyText, 0, SQLITE_STATIC, SQLITE_UTF8);
                    break;
                }
                char *const start = textSpace(string.size());
                char *text = m_utf8.appendToBuffer(start, string);
                if (m_utf8.hasError()) [[unlikely]] {
                    // A lone surrogate: stored as QString::toUtf8() writes it ('?', where the
                    // encoder writes U+FFFD), so it matches what was written before. Never
                    // longer than the space reserved for the text.
                    m_utf8.resetState();
                    const QByteArray same = string.toUtf8();
                    text = std::copy(same.cbegin(), same.cend(), start);
                }
                m_textUsed += text - start;
                rc = sqlite3_bind_text64(statement, index, start, sqlite3_uint64(text - start), SQLITE_STATIC,
                                         SQLITE_UTF8);
            }
            break;
        case QMetaType::QByteArray:
            if (inPlaceNull) {
                rc = sqlite3_bind_null(statement, index);
            } else {
                // The values outlive the statement's run, so SQLite may read them in place.
                const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
                rc = sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_STATIC);
                m_boundFromCaller = true;
            }
            break;
        default:
            if (!value.isValid() || value.isNull()) {
                rc = sqlite3_bind_null(statement, index);
                break;
            }
            switch (value.typeId()) {
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                // SQLite integers are signed 64-bit: a larger value would come back as
                // another number (-1 for the largest), so it is refused, not stored.
                if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                    throw SqlError(QStringLiteral("the value %1 at position %2 is too large for an integer column")
                                       .arg(value.toULongLong())
                                       .arg(index),
                                   SQLITE_RANGE);
                rc = sqlite3_bind_int64(statement, index, qint64(value.toULongLong()));
                break;
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::Float:
                rc = sqlite3_bind_double(statement, index, value.toDouble());
                break;
            default: {
                m_convertedTexts.append(value.toString().toUtf8());
                const QByteArray &converted = m_convertedTexts.last();
                rc = sqlite3_bind_text64(statement, index, converted.constData(), sqlite3_uint64(converted.size()),
                                         SQLITE_STATIC, SQLITE_UTF8);
                m_boundFromCaller = true;
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }
}

// "PRAGMA busy_timeout" read or set: the connection's own patience (onBusy), not SQLite's,
// whose pragma would put its long-step handler back. Sets `set` to the value of the setting
// form; false for any other statement.
bool SqliteConnection::isBusyPragma(const QString &sql, std::optional<int> &set)
{
    // Every statement passes here: its first letter turns nearly all of them away before a
    // case-blind search, which costs more than a short insert's own binding.
    const qsizetype start = std::find_if_not(sql.cbegin(), sql.cend(), [](QChar c) { return c.isSpace(); }) - sql.cbegin();
    if (sql.size() > 64 || start == sql.size() || sql.at(start).toUpper() != u'P'
        || !sql.contains(QLatin1String("busy_timeout"), Qt::CaseInsensitive))
        return false;
    static const QRegularExpression pragma(
        QStringLiteral(R"(^\s*PRAGMA\s+(?:main\s*\.\s*)?busy_timeout\s*(?:=\s*(\d+)|\(\s*(\d+)\s*\))?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pragma.match(sql);
    if (!match.hasMatch())
        return false;
    const QString value = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    set.reset();
    if (!value.isEmpty())
        set = int(std::min<qint64>(value.toLongLong(), std::numeric_limits<int>::max()));
    return true;
}

SqlRows SqliteConnection::busyPragma(const std::optional<int> &set, qsizetype maxRows)
{
    if (set)
        setBusyTimeout(*set);
    return selectRows(QStringLiteral("SELECT %1 AS timeout").arg(m_busyTimeoutMs), {}, maxRows);
}

SqlRows SqliteConnection::select(const QString &sql, SqlValueView values)
{
    if (std::optional<int> set; isBusyPragma(sql, set))
        return busyPragma(set, -1);
    return selectRows(sql, values, -1);
}

SqlRows SqliteConnection::selectFirst(const QString &sql, SqlValueView values)
{
    if (std::optional<int> set; isBusyPragma(sql, set))
        return busyPragma(set, 1);
    return selectRows(sql, values, 1);
}

// Up to `maxRows` rows (all with -1); the run's reset ends the statement wherever it stopped.
SqlRows SqliteConnection::selectRows(const QString &sql, SqlValueView values, qsizetype maxRows)
{
    Cached &cached = prepare(sql);
    sqlite3_stmt *statement = cached.statement;
    StatementRun run{statement, m_convertedTexts, m_boundFromCaller};
    bind(statement, values);
    SqlRows rows;
    while (rows.size() != maxRows) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(rc);
        const int count = sqlite3_column_count(statement);
        // A schema change re-prepares the statement behind our back; "SELECT *" may then
        // return other columns than the cached names.
        if (!cached.shape || cached.shape->names.size() != count)
            cached.shape = shapeOf(statement);
        QVector<QVariant> rowValues;
        rowValues.reserve(count);
        for (int c = 0; c < count; ++c)
            rowValues.emplaceBack(columnValue(statement, c));
        // Growing a list from empty costs more than allocating it at a size.
        if (rows.size() == rows.capacity())
            rows.reserve(rows.isEmpty() ? 1 : rows.size() * 2);
        rows.emplaceBack(cached.shape, std::move(rowValues));
    }
    return rows;
}

void SqliteConnection::selectEach(const QString &sql, SqlValueView values, const SqlRowReader &read)
{
    if (std::optional<int> set; isBusyPragma(sql, set)) {
        SqlConnection::selectEach(sql, values, read);
        return;
    }
    sqlite3_stmt *statement = prepare(sql).statement;
    StatementRun run{statement, m_convertedTexts, m_boundFromCaller};
    bind(statement, values);
    const SteppedRow row(statement);
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            fail(rc);
        if (!read(row))
            return;
    }
}

SqlExecResult SqliteConnection::execute(const QString &sql, SqlValueView values)
{
    if (std::optional<int> set; isBusyPragma(sql, set)) {
        busyPragma(set, 1);
        return {};
    }
    sqlite3_stmt *statement = prepare(sql).statement;
    StatementRun run{statement, m_convertedTexts, m_boundFromCaller};
    bind(statement, values);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    return SqlExecResult{qint64(sqlite3_changes64(m_db)), qint64(sqlite3_last_insert_rowid(m_db))};
}

void SqliteConnection::executeScript(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw SqlError(message, sqlite3_extended_errcode(m_db));
    }
}

// SQLite's own timeout sleeps in growing steps, up to 100 ms each: a connection that finds
// another program's write lock held then sleeps on long after a short transaction ended, and
// behind a writer that commits often it keeps waking into the next one. Short naps keep the
// same patience but take the lock within a millisecond of its release.
namespace {
constexpr std::chrono::microseconds kBusyNap{1000};
}

int SqliteConnection::onBusy(void *self, int count)
{
    auto *connection = static_cast<SqliteConnection *>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        connection->m_busySince = now;
    const auto left = std::chrono::milliseconds(connection->m_busyTimeoutMs) - (now - connection->m_busySince);
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kBusyNap, left));
    return 1;
}

void SqliteConnection::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = std::max(0, ms);
}

bool SqliteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

std::unique_ptr<SqlRepeatedStatement> SqliteConnection::prepareRepeated(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!statement)
        throw SqlError(QStringLiteral("empty statement"), SQLITE_MISUSE);
    auto repeated = std::make_unique<SqliteRepeatedStatement>(m_db, statement);
    if (tail && !onlyTrivia(m_db, tail))
        throw SqlError(QStringLiteral("only one SQL statement may be run per call"), SQLITE_MISUSE);
    return repeated;
}
