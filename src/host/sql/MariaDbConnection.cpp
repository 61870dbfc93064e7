#ifdef QUVENDA_WITH_MARIADB

#include "host/sql/MariaDbConnection.h"

#include "host/sql/MariaDbError.h"
#include "host/sql/MariaDbRepeatedStatement.h"
#include "host/sql/SqlError.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

#include <mysql.h>
#include <mysqld_error.h>
#include <sqlite3.h>

#include <vector>

namespace {

// The SQLite code whose handling fits a server error: the lock retry and the translated
// failures of the data store look at SQLite codes only.
int nearestSqliteCode(unsigned int serverCode)
{
    switch (serverCode) {
    case ER_LOCK_WAIT_TIMEOUT:
    case ER_LOCK_OR_ACTIVE_TRANSACTION:
        return SQLITE_BUSY;
    case ER_DUP_ENTRY:
    case ER_DUP_KEY:
    case ER_NO_REFERENCED_ROW:
    case ER_NO_REFERENCED_ROW_2:
    case ER_ROW_IS_REFERENCED:
    case ER_ROW_IS_REFERENCED_2:
    case ER_BAD_NULL_ERROR:
    case ER_CONSTRAINT_FAILED:
        return SQLITE_CONSTRAINT;
    case ER_DISK_FULL:
    case ER_RECORD_FILE_FULL:
        return SQLITE_FULL;
    case ER_OPEN_AS_READONLY:
    case ER_OPTION_PREVENTS_STATEMENT:
        return SQLITE_READONLY;
    case ER_ACCESS_DENIED_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
        return SQLITE_AUTH;
    case 2002: // CR_CONNECTION_ERROR
    case 2003: // CR_CONN_HOST_ERROR
    case 2005: // CR_UNKNOWN_HOST
    case 2006: // CR_SERVER_GONE_ERROR
    case 2013: // CR_SERVER_LOST
        return SQLITE_CANTOPEN;
    default:
        return SQLITE_ERROR;
    }
}

} // namespace

SqlError mariadb::serverError(const char *text, unsigned int serverCode)
{
    return SqlError(QString::fromUtf8(text), nearestSqliteCode(serverCode), int(serverCode));
}

namespace {

using mariadb::serverError;

bool isBinary(const MYSQL_FIELD &field)
{
    if (field.charsetnr != 63)
        return false;
    switch (field.type) {
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
        return true;
    default:
        return false;
    }
}

enum class Kind { Integer, Real, Decimal, Text, Bytes };

Kind kindOf(const MYSQL_FIELD &field)
{
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return Kind::Integer;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return Kind::Real;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return Kind::Decimal;
    default:
        return isBinary(field) ? Kind::Bytes : Kind::Text;
    }
}

// Buffers for one statement's bound values; they must outlive mysql_stmt_execute.
struct BoundValues
{
    explicit BoundValues(SqlValueView values) : binds(values.size()), numbers(values.size()), reals(values.size()),
                                                    bytes(values.size())
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            MYSQL_BIND &bind = binds[i];
            bind = MYSQL_BIND{};
            if (value.isNull()) {
                bind.buffer_type = MYSQL_TYPE_NULL;
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::Char:
            case QMetaType::Long:
                numbers[i] = value.toLongLong();
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &numbers[i];
                break;
            case QMetaType::ULongLong:
            case QMetaType::ULong:
                if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                    throw SqlError(QStringLiteral("value %1 is out of the 64-bit integer range").arg(i + 1),
                                   SQLITE_RANGE);
                numbers[i] = value.toLongLong();
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &numbers[i];
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                reals[i] = value.toDouble();
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &reals[i];
                break;
            case QMetaType::QByteArray:
                bytes[i] = value.toByteArray();
                bind.buffer_type = MYSQL_TYPE_BLOB;
                bind.buffer = bytes[i].data();
                bind.buffer_length = static_cast<unsigned long>(bytes[i].size());
                break;
            default:
                bytes[i] = value.toString().toUtf8();
                bind.buffer_type = MYSQL_TYPE_STRING;
                bind.buffer = bytes[i].data();
                bind.buffer_length = static_cast<unsigned long>(bytes[i].size());
                break;
            }
        }
    }
    std::vector<MYSQL_BIND> binds;
    std::vector<long long> numbers;
    std::vector<double> reals;
    std::vector<QByteArray> bytes;
};

// Frees a statement's stored result when a run ends, whichever way it ends.
struct ResultRun
{
    MYSQL_STMT *statement;
    MYSQL_RES *metadata = nullptr;
    ~ResultRun()
    {
        if (metadata)
            mysql_free_result(metadata);
        mysql_stmt_free_result(statement);
    }
};

} // namespace

std::unique_ptr<MariaDbConnection> MariaDbConnection::connect(const QString &url, const SqlConnectionOptions &options)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.path().size() < 2)
        throw SqlError(QStringLiteral("the server address is not valid"), SQLITE_MISUSE);
    const QByteArray host = parsed.host().isEmpty() ? QByteArrayLiteral("localhost") : parsed.host().toUtf8();
    const QByteArray user = parsed.userName().toUtf8();
    QByteArray password = parsed.password().toUtf8();
    const QByteArray database = parsed.path().mid(1).toUtf8();
    const QByteArray socket = QUrlQuery(parsed).queryItemValue(QStringLiteral("socket"), QUrl::FullyDecoded).toUtf8();
    const unsigned int port = static_cast<unsigned int>(parsed.port(3306));
    QUrl shown = parsed;
    shown.setPassword(QString());
    const QString path = shown.toString();

    MYSQL *db = mysql_init(nullptr);
    if (!db)
        throw SqlError(QStringLiteral("out of memory"), SQLITE_NOMEM);
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned int connectTimeout = 10;
    mysql_options(db, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    // Found rows, not changed rows: an update that matches a row reports it as SQLite does.
    const unsigned long flags = CLIENT_MULTI_STATEMENTS | CLIENT_FOUND_ROWS;
    MYSQL *connected = mysql_real_connect(db, host.constData(), user.constData(), password.constData(),
                                          database.constData(), port, socket.isEmpty() ? nullptr : socket.constData(),
                                          flags);
    password.fill('\0');
    if (!connected) {
        const SqlError error = serverError(mysql_error(db), mysql_errno(db));
        mysql_close(db);
        throw error;
    }
    auto connection = std::unique_ptr<MariaDbConnection>(new MariaDbConnection(db, path, options));
    // Split materialization (LATERAL DERIVED) off: on a later run of a kept statement the
    // server may switch to it and then refill a grouped derived table by reading the whole
    // grouped table once per outer row (the customer dues: 17 ms, then 105 s). Materialized
    // once, it costs one pass. The flag is MariaDB's own; MySQL has no such plan.
    if (std::strstr(mysql_get_server_info(db), "MariaDB")) {
        static constexpr char noSplit[] = "SET SESSION optimizer_switch = 'split_materialized=off'";
        if (mysql_real_query(db, noSplit, sizeof noSplit - 1) != 0)
            connection->failConnection();
    }
    connection->setBusyTimeout(options.busyTimeoutMs);
    return connection;
}

MariaDbConnection::MariaDbConnection(MYSQL *db, QString path, const SqlConnectionOptions &options)
    : m_db(db), m_path(std::move(path)), m_options(options),
      m_openedAtMs(QDateTime::currentMSecsSinceEpoch()), m_busyTimeoutMs(options.busyTimeoutMs)
{
}

MariaDbConnection::~MariaDbConnection()
{
    for (const Cached &cached : m_lru)
        mysql_stmt_close(cached.statement);
    mysql_close(m_db);
}

void MariaDbConnection::failConnection() const
{
    throw serverError(mysql_error(m_db), mysql_errno(m_db));
}

void MariaDbConnection::failStatement(MYSQL_STMT *statement) const
{
    throw serverError(mysql_stmt_error(statement), mysql_stmt_errno(statement));
}

void MariaDbConnection::forget(MYSQL_STMT *statement)
{
    for (auto it = m_lru.begin(); it != m_lru.end(); ++it) {
        if (it->statement == statement) {
            m_cache.erase(it->sql);
            mysql_stmt_close(statement);
            m_lru.erase(it);
            return;
        }
    }
}

MYSQL_STMT *MariaDbConnection::prepareUncached(const QString &sql)
{
    MYSQL_STMT *statement = mysql_stmt_init(m_db);
    if (!statement)
        failConnection();
    const QByteArray text = sql.toUtf8();
    if (mysql_stmt_prepare(statement, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        const SqlError error = serverError(mysql_stmt_error(statement), mysql_stmt_errno(statement));
        mysql_stmt_close(statement);
        throw error;
    }
    return statement;
}

MYSQL_STMT *MariaDbConnection::prepare(const QString &sql)
{
    if (auto found = m_cache.find(sql); found != m_cache.end()) {
        m_lru.splice(m_lru.begin(), m_lru, found->second);
        return found->second->statement;
    }
    MYSQL_STMT *statement = prepareUncached(sql);
    const my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(statement, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    m_lru.push_front(Cached{sql, statement});
    m_cache.emplace(sql, m_lru.begin());
    while (int(m_lru.size()) > std::max(1, m_options.statementCacheSize)) {
        m_cache.erase(m_lru.back().sql);
        mysql_stmt_close(m_lru.back().statement);
        m_lru.pop_back();
    }
    return statement;
}

std::unique_ptr<SqlRepeatedStatement> MariaDbConnection::prepareRepeated(const QString &sql)
{
    return std::make_unique<MariaDbRepeatedStatement>(prepareUncached(sql));
}

void MariaDbConnection::run(MYSQL_STMT *statement, SqlValueView values)
{
    const unsigned long expected = mysql_stmt_param_count(statement);
    if (expected != static_cast<unsigned long>(values.size()))
        throw SqlError(QStringLiteral("the statement takes %1 values, %2 given").arg(expected).arg(values.size()),
                       SQLITE_RANGE);
    BoundValues bound(values);
    if (expected && mysql_stmt_bind_param(statement, bound.binds.data()) != 0)
        failStatement(statement);
    if (mysql_stmt_execute(statement) != 0) {
        const SqlError error = serverError(mysql_stmt_error(statement), mysql_stmt_errno(statement));
        // A statement the server lost (connection gone) cannot be run again.
        if (error.primaryCode() == SQLITE_CANTOPEN)
            forget(statement);
        throw error;
    }
}

namespace {

// A stored result's columns bound to buffers that each fetch fills with the next row; the
// values are read from them as the program's types.
class BoundResult final : public SqlCursorRow
{
public:
    explicit BoundResult(MYSQL_RES *metadata)
        : m_count(mysql_num_fields(metadata)), m_fields(mysql_fetch_fields(metadata)), m_kinds(m_count),
          m_binds(m_count), m_numbers(m_count), m_reals(m_count), m_texts(m_count), m_lengths(m_count), m_nulls(m_count)
    {
        for (unsigned int i = 0; i < m_count; ++i) {
            m_kinds[i] = kindOf(m_fields[i]);
            MYSQL_BIND &bind = m_binds[i];
            bind = MYSQL_BIND{};
            bind.length = &m_lengths[i];
            bind.is_null = &m_nulls[i];
            switch (m_kinds[i]) {
            case Kind::Integer:
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &m_numbers[i];
                bind.is_unsigned = (m_fields[i].flags & UNSIGNED_FLAG) != 0;
                break;
            case Kind::Real:
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &m_reals[i];
                break;
            default:
                m_texts[i].resize(qsizetype(std::max<unsigned long>(m_fields[i].max_length, 1)) + 1);
                bind.buffer_type = m_kinds[i] == Kind::Bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                bind.buffer = m_texts[i].data();
                bind.buffer_length = static_cast<unsigned long>(m_texts[i].size());
                break;
            }
        }
    }

    QStringList names() const
    {
        QStringList names;
        names.reserve(int(m_count));
        for (unsigned int i = 0; i < m_count; ++i)
            names.append(QString::fromUtf8(m_fields[i].name, int(m_fields[i].name_length)));
        return names;
    }
    MYSQL_BIND *binds() { return m_binds.data(); }

    int size() const override { return int(m_count); }
    QVariant value(int column) const override
    {
        if (column < 0 || column >= int(m_count) || m_nulls[column])
            return {};
        const auto i = std::size_t(column);
        switch (m_kinds[i]) {
        case Kind::Integer:
            return qint64(m_numbers[i]);
        case Kind::Real:
            return m_reals[i];
        case Kind::Decimal: {
            // SUM over integers gives a DECIMAL; without a fraction it is an integer, as
            // SQLite answers it.
            const QByteArray text(m_texts[i].constData(), qsizetype(m_lengths[i]));
            bool whole = false;
            const qint64 number = m_fields[i].decimals == 0 ? text.toLongLong(&whole) : 0;
            return whole ? QVariant(number) : QVariant(text.toDouble());
        }
        case Kind::Bytes:
            return QByteArray(m_texts[i].constData(), qsizetype(m_lengths[i]));
        case Kind::Text:
            return QString::fromUtf8(m_texts[i].constData(), qsizetype(m_lengths[i]));
        }
        return {};
    }

private:
    unsigned int m_count;
    const MYSQL_FIELD *m_fields;
    std::vector<Kind> m_kinds;
    std::vector<MYSQL_BIND> m_binds;
    std::vector<long long> m_numbers;
    std::vector<double> m_reals;
    std::vector<QByteArray> m_texts;
    std::vector<unsigned long> m_lengths;
    std::vector<my_bool> m_nulls;
};

} // namespace

template <class Row>
void MariaDbConnection::fetchRows(const QString &sql, SqlValueView values, Row &&row)
{
    MYSQL_STMT *statement = prepare(sql);
    run(statement, values);
    ResultRun result{statement};
    result.metadata = mysql_stmt_result_metadata(statement);
    if (!result.metadata)
        return;
    if (mysql_stmt_store_result(statement) != 0)
        failStatement(statement);
    BoundResult bound(result.metadata);
    if (mysql_stmt_bind_result(statement, bound.binds()) != 0)
        failStatement(statement);
    for (bool first = true;; first = false) {
        const int fetched = mysql_stmt_fetch(statement);
        if (fetched == MYSQL_NO_DATA)
            break;
        if (fetched == 1)
            failStatement(statement);
        if (!row(bound, first, qsizetype(mysql_stmt_num_rows(statement))))
            break;
    }
}

SqlRows MariaDbConnection::select(const QString &sql, SqlValueView values)
{
    SqlRows rows;
    std::shared_ptr<const SqlRowShape> shape;
    fetchRows(sql, values, [&](const BoundResult &bound, bool first, qsizetype stored) {
        if (first) {
            shape = std::make_shared<const SqlRowShape>(bound.names(), sql);
            rows.reserve(stored);
        }
        QVector<QVariant> row;
        row.reserve(bound.size());
        for (int i = 0; i < bound.size(); ++i)
            row.emplaceBack(bound.value(i));
        rows.append(SqlRow(shape, std::move(row)));
        return true;
    });
    return rows;
}

void MariaDbConnection::selectEach(const QString &sql, SqlValueView values, const SqlRowReader &read)
{
    fetchRows(sql, values, [&](const BoundResult &bound, bool, qsizetype) { return read(bound); });
}

SqlExecResult MariaDbConnection::execute(const QString &sql, SqlValueView values)
{
    MYSQL_STMT *statement = prepare(sql);
    run(statement, values);
    ResultRun result{statement};
    result.metadata = mysql_stmt_result_metadata(statement);
    if (result.metadata)
        mysql_stmt_store_result(statement); // a result nobody reads is dropped
    SqlExecResult done;
    const my_ulonglong affected = mysql_stmt_affected_rows(statement);
    done.rowsAffected = affected == my_ulonglong(-1) ? 0 : qint64(affected);
    done.lastInsertId = qint64(mysql_stmt_insert_id(statement));
    return done;
}

void MariaDbConnection::executeScript(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_db, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        failConnection();
    for (;;) {
        if (MYSQL_RES *result = mysql_store_result(m_db))
            mysql_free_result(result);
        else if (mysql_errno(m_db) != 0)
            failConnection();
        const int next = mysql_next_result(m_db);
        if (next == -1)
            return;
        if (next > 0)
            failConnection();
    }
}

bool MariaDbConnection::inTransaction() const
{
    return (m_db->server_status & SERVER_STATUS_IN_TRANS) != 0;
}

void MariaDbConnection::setBusyTimeout(int ms)
{
    const int seconds = std::max(1, (ms + 999) / 1000);
    m_busyTimeoutMs = ms;
    if (seconds == m_appliedSeconds) // one round trip saved on every watched statement
        return;
    const QByteArray statement = "SET SESSION innodb_lock_wait_timeout = " + QByteArray::number(seconds);
    if (mysql_real_query(m_db, statement.constData(), static_cast<unsigned long>(statement.size())) != 0)
        failConnection();
    m_appliedSeconds = seconds;
}

#endif
