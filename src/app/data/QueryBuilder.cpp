// Rendering runs for every statement: let "+" chains build each text in one allocation.
#define QT_USE_QSTRINGBUILDER
#include "app/data/QueryBuilder.h"

#include "app/core/AppError.h"
#include "app/data/LockRetry.h"
#include "app/data/SqlNames.h"
#include "app/data/SqlitePragmas.h"
#include "host/sql/SqlService.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <future>
#include <mutex>

namespace {

// --- the shared connection slot --------------------------------------------------------

using ConnectionFuture = std::shared_future<std::shared_ptr<QueuedConnection>>;

std::mutex slotMutex;
ConnectionFuture slot;
std::shared_ptr<QueuedConnection> opened; // set once the slot's opening succeeded
quint64 slotGeneration = 0;
// Every statement starts with open(): each thread keeps the connection it last saw, valid
// while the slot's generation is unchanged, so the common case takes no lock.
std::atomic<quint64> openedGeneration{0};
thread_local std::shared_ptr<QueuedConnection> threadConnection;
thread_local quint64 threadGeneration = 0;

void checkRecords(const SqlRecord *records, qsizetype count, const char *operation)
{
    if (count == 0)
        throw AppError(QStringLiteral("%1 needs at least one record").arg(QLatin1String(operation)),
                       QStringLiteral("EMPTY_RECORDS"));
    const SqlRecord &firstRecord = records[0];
    for (qsizetype r = 1; r < count; ++r) {
        const SqlRecord &record = records[r];
        bool same = record.size() == firstRecord.size();
        for (int i = 0; same && i < record.size(); ++i)
            same = record.at(i).first == firstRecord.at(i).first;
        if (!same)
            throw AppError(QStringLiteral("%1: every record must have the same columns in the same order")
                               .arg(QLatin1String(operation)),
                           QStringLiteral("RECORD_SHAPE"));
    }
}

bool truthy(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return d != 0.0 && !std::isnan(d);
    }
    case QMetaType::QString:
        return !value.toString().isEmpty();
    default:
        return true; // lists and records are objects, always truthy
    }
}

void appendJoined(QString &sql, const QStringList &parts)
{
    for (int i = 0; i < parts.size(); ++i) {
        if (i)
            sql += QStringView(u", ");
        sql += parts.at(i);
    }
}

} // namespace

// --- connection ------------------------------------------------------------------------

std::shared_ptr<QueuedConnection> QueryBuilder::open()
{
    const quint64 current = openedGeneration.load(std::memory_order_acquire);
    if (current != 0 && current == threadGeneration)
        return threadConnection;
    std::unique_lock lock(slotMutex);
    if (opened) {
        threadConnection = opened;
        threadGeneration = slotGeneration;
        return opened;
    }
    if (slot.valid()) {
        const ConnectionFuture pending = slot;
        lock.unlock();
        return pending.get();
    }
    std::promise<std::shared_ptr<QueuedConnection>> opening;
    slot = opening.get_future().share();
    const quint64 generation = ++slotGeneration;
    lock.unlock();

    try {
        const QString url = connectionUrl();
        SqlService &service = SqlService::instance();
        const QString key = withLockRetry([&] { return service.load(url); });
        auto connection = std::make_shared<QueuedConnection>(key, service.hold(key));
        if (dbDialect() == SqlDialect::Sqlite)
            applySqlitePragmas(*connection);
        lock.lock();
        if (generation == slotGeneration) {
            opened = connection;
            openedGeneration.store(generation, std::memory_order_release);
        }
        lock.unlock();
        opening.set_value(connection);
        return connection;
    } catch (...) {
        lock.lock();
        if (generation == slotGeneration)
            slot = {};
        lock.unlock();
        opening.set_exception(std::current_exception());
        throw;
    }
}

void QueryBuilder::close()
{
    ConnectionFuture closing;
    {
        std::lock_guard lock(slotMutex);
        closing = std::exchange(slot, {});
        opened.reset();
        ++slotGeneration;
        openedGeneration.store(0, std::memory_order_release);
    }
    if (!closing.valid())
        return;
    try {
        const auto connection = closing.get();
        connection->queue().queueWrite([&] { connection->close(); });
    } catch (...) {
        // Closing never fails: a connection that never opened has nothing to close.
    }
}

const QStringList &QueryBuilder::allColumns()
{
    static const QStringList star{QStringLiteral("*")};
    return star;
}

bool QueryBuilder::inTransaction()
{
    return AccessQueue::shared().transactionDepth() > 0;
}

void QueryBuilder::transactionTurn(const std::function<void(QueuedConnection &)> &body)
{
    const auto connection = open();
    AccessQueue &queue = connection->queue();
    AccessQueue::Turn turn(queue);
    const int depth = queue.enterTransaction();
    struct Leave
    {
        AccessQueue &queue;
        ~Leave() { queue.leaveTransaction(); }
    } leave{queue};

    const QString savepoint = QStringLiteral("quvenda_tx_%1").arg(depth);
    if (depth == 0)
        connection->execute(dbDialect() == SqlDialect::Mysql ? QStringLiteral("START TRANSACTION")
                                                             : QStringLiteral("BEGIN IMMEDIATE"));
    else
        connection->execute(QStringLiteral("SAVEPOINT ") + savepoint);
    try {
        body(*connection);
        connection->execute(depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
    } catch (...) {
        try {
            if (depth == 0) {
                connection->execute(QStringLiteral("ROLLBACK"));
            } else {
                connection->execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
                connection->execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            }
        } catch (...) {
            // The caller wants the error that caused the rollback, not the rollback's own.
        }
        throw;
    }
}

// --- building --------------------------------------------------------------------------

QueryBuilder::QueryBuilder(QString tableName) : m_table(std::move(tableName)), m_dialect(buildDialect()) {}

SqlDialect QueryBuilder::buildDialect()
{
    static const SqlDialect dialect = dbDialect(); // fixed at build time
    return dialect;
}

QueryBuilder QueryBuilder::table(const QString &name)
{
    sqlnames::requireTable(name);
    return QueryBuilder(name);
}

QueryBuilder &QueryBuilder::dialect(SqlDialect dialect)
{
    m_dialect = dialect;
    return *this;
}

QueryBuilder &QueryBuilder::select(const QStringList &columns)
{
    m_columns = columns.isEmpty() ? allColumns() : columns;
    return *this;
}

QueryBuilder &QueryBuilder::join(const QString &table, const QString &first, const QString &op,
                                 const QString &second, const QString &type)
{
    sqlnames::requireTable(table);
    sqlnames::requireColumn(first);
    sqlnames::requireColumn(second);
    sqlnames::requireComparison(op);
    const QString joinType = type.toUpper();
    if (joinType != QStringView(u"INNER") && joinType != QStringView(u"LEFT") && joinType != QStringView(u"RIGHT"))
        throw AppError(QStringLiteral("Invalid join type: %1").arg(type), QStringLiteral("INVALID_SQL_NAME"));
    m_joins.append(Join{joinType, table, first, op, second});
    return *this;
}

QueryBuilder &QueryBuilder::leftJoin(const QString &table, const QString &first, const QString &op,
                                     const QString &second)
{
    return join(table, first, op, second, QStringLiteral("LEFT"));
}

QueryBuilder &QueryBuilder::rightJoin(const QString &table, const QString &first, const QString &op,
                                      const QString &second)
{
    return join(table, first, op, second, QStringLiteral("RIGHT"));
}

QueryBuilder &QueryBuilder::where(const QString &column, const QString &op, const QVariant &value,
                                  const QString &type)
{
    sqlnames::requireColumn(column);
    const QString normalized = sqlnames::requireOperator(op);
    const QString joinType = type.toUpper() == QStringView(u"OR") ? QStringLiteral("OR") : QStringLiteral("AND");
    Condition condition{joinType, column, normalized, value, {}, nullptr};
    if (normalized == QStringView(u"IN") || normalized == QStringView(u"NOT IN"))
        condition.list = value.toList();
    m_wheres.append(std::move(condition));
    return *this;
}

QueryBuilder &QueryBuilder::where(const QString &column, const QVariant &value)
{
    return where(column, QStringLiteral("="), value);
}

QueryBuilder &QueryBuilder::orWhere(const QString &column, const QString &op, const QVariant &value)
{
    return where(column, op, value, QStringLiteral("OR"));
}

QueryBuilder &QueryBuilder::orWhere(const QString &column, const QVariant &value)
{
    return where(column, QStringLiteral("="), value, QStringLiteral("OR"));
}

QueryBuilder &QueryBuilder::whereIn(const QString &column, const QVariantList &values)
{
    return where(column, QStringLiteral("IN"), QVariant(values));
}

QueryBuilder &QueryBuilder::orWhereIn(const QString &column, const QVariantList &values)
{
    return where(column, QStringLiteral("IN"), QVariant(values), QStringLiteral("OR"));
}

QueryBuilder &QueryBuilder::like(const QString &column, const QString &text)
{
    return where(column, QStringLiteral("like"), QString(QChar(u'%') + text + QChar(u'%')));
}

QueryBuilder &QueryBuilder::orLike(const QString &column, const QString &text)
{
    return where(column, QStringLiteral("like"), QString(QChar(u'%') + text + QChar(u'%')),
                 QStringLiteral("OR"));
}

QueryBuilder &QueryBuilder::group(const std::function<void(QueryBuilder &)> &callback)
{
    QueryBuilder inner(m_table);
    inner.m_dialect = m_dialect;
    callback(inner);
    Condition condition;
    condition.nested = std::make_shared<QList<Condition>>(std::move(inner.m_wheres));
    m_wheres.append(std::move(condition));
    return *this;
}

QueryBuilder &QueryBuilder::when(const QVariant &value, const WhenCallback &callback, const WhenCallback &otherwise)
{
    if (truthy(value)) {
        if (callback)
            callback(*this, value);
    } else if (otherwise) {
        otherwise(*this, value);
    }
    return *this;
}

QueryBuilder &QueryBuilder::limit(qint64 value)
{
    m_limit = value;
    return *this;
}

QueryBuilder &QueryBuilder::offset(qint64 value)
{
    m_offset = value;
    return *this;
}

QueryBuilder &QueryBuilder::orderByAsc(const QString &column)
{
    return orderBy(column, QStringLiteral("ASC"));
}

QueryBuilder &QueryBuilder::orderByDesc(const QString &column)
{
    return orderBy(column, QStringLiteral("DESC"));
}

QueryBuilder &QueryBuilder::orderBy(const QString &column, const QString &direction)
{
    sqlnames::requireColumn(column);
    for (auto &order : m_orders) {
        if (order.first == column) { // keeps its place, takes the new direction
            order.second = direction;
            return *this;
        }
    }
    m_orders.append({column, direction});
    return *this;
}

QueryBuilder &QueryBuilder::groupBy(const QStringList &columns)
{
    for (const QString &column : columns)
        sqlnames::requireColumn(column);
    m_groups.append(columns);
    return *this;
}

// --- rendering -------------------------------------------------------------------------

QChar QueryBuilder::quoteChar() const
{
    return m_dialect == SqlDialect::Mysql ? QChar(u'`') : QChar(u'"');
}

void QueryBuilder::appendIdentifier(QString &sql, QStringView name) const
{
    const QChar quote = quoteChar();
    sql += quote;
    sql += name;
    sql += quote;
}

void QueryBuilder::appendDotted(QString &sql, QStringView name) const
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype dot = name.indexOf(QChar(u'.'), start);
        const QStringView part = name.mid(start, dot < 0 ? -1 : dot - start);
        if (part == QStringView(u"*"))
            sql += part;
        else
            appendIdentifier(sql, part);
        if (dot < 0)
            return;
        sql += QChar(u'.');
        start = dot + 1;
    }
}

QString QueryBuilder::quoteIdentifier(const QString &name) const
{
    QString quoted;
    appendIdentifier(quoted, name);
    return quoted;
}

QString QueryBuilder::quoteDotted(const QString &name) const
{
    QString quoted;
    appendDotted(quoted, name);
    return quoted;
}

void QueryBuilder::renderConditions(const QList<Condition> &conditions, QString &sql, SqlValues &values) const
{
    for (int n = 0; n < conditions.size(); ++n) {
        const Condition &condition = conditions.at(n);
        if (n)
            sql += QChar(u' ');
        if (condition.nested) {
            if (n) {
                const QString type = condition.nested->isEmpty() || condition.nested->first().type.isEmpty()
                                         ? QStringLiteral("AND")
                                         : condition.nested->first().type;
                sql += type + QChar(u' ');
            }
            sql += QChar(u'(');
            renderConditions(*condition.nested, sql, values);
            sql += QChar(u')');
            continue;
        }
        if (n)
            sql += condition.type + QChar(u' ');
        appendDotted(sql, condition.column);
        if (condition.op == QStringView(u"IN") || condition.op == QStringView(u"NOT IN")) {
            sql += QChar(u' ') + condition.op + QStringView(u" (");
            for (int i = 0; i < condition.list.size(); ++i) {
                sql += i ? QStringView(u", ?") : QStringView(u"?");
                values.append(condition.list.at(i));
            }
            sql += QChar(u')');
        } else if (condition.value.isNull()) {
            const bool negated = condition.op == QStringView(u"!=") || condition.op == QStringView(u"<>") ||
                                 condition.op == QStringView(u"IS NOT");
            sql += negated ? QStringView(u" IS NOT NULL") : QStringView(u" IS NULL");
        } else {
            sql += QChar(u' ') + condition.op + QStringView(u" ?");
            values.append(condition.value);
        }
    }
}

void QueryBuilder::renderWhere(QString &sql, SqlValues &values) const
{
    if (m_wheres.isEmpty())
        return;
    sql += QStringView(u" WHERE ");
    renderConditions(m_wheres, sql, values);
}

void QueryBuilder::renderShortClauses(QString &sql, SqlValues &values) const
{
    for (const Join &join : m_joins)
        sql += QChar(u' ') + join.type + QStringView(u" JOIN ") + join.table + QStringView(u" ON ") +
               join.first + QChar(u' ') + join.op + QChar(u' ') + join.second;
    renderWhere(sql, values);
    if (!m_groups.isEmpty()) {
        sql += QStringView(u" GROUP BY ");
        for (int i = 0; i < m_groups.size(); ++i) {
            if (i)
                sql += QStringView(u", ");
            appendDotted(sql, m_groups.at(i));
        }
    }
}

void QueryBuilder::renderFullClauses(QString &sql, SqlValues &values) const
{
    renderShortClauses(sql, values);
    if (!m_orders.isEmpty()) {
        sql += QStringView(u" ORDER BY ");
        for (int i = 0; i < m_orders.size(); ++i) {
            if (i)
                sql += QStringView(u", ");
            appendDotted(sql, m_orders.at(i).first);
            sql += QChar(u' ') + m_orders.at(i).second;
        }
    }
    if (m_limit) {
        sql += QStringView(u" LIMIT ?");
        values.append(*m_limit);
    }
    if (m_offset) {
        sql += QStringView(u" OFFSET ?");
        values.append(*m_offset);
    }
}

// --- rendered-text cache -----------------------------------------------------------------

struct QueryBuilder::Rendered
{
    RenderKind kind;
    QueryBuilder shape; // values are ignored when shapes are compared
    QStringList recordKeys;
    QString sql;
};

namespace {
constexpr std::size_t kRenderedPerThread = 32;
}

bool QueryBuilder::sameConditions(const QList<Condition> &a, const QList<Condition> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Condition &x = a.at(i);
        const Condition &y = b.at(i);
        if (bool(x.nested) != bool(y.nested))
            return false;
        if (x.nested) {
            if (!sameConditions(*x.nested, *y.nested))
                return false;
            continue;
        }
        if (x.value.isNull() != y.value.isNull() || x.list.size() != y.list.size() || x.type != y.type ||
            x.op != y.op || x.column != y.column)
            return false;
    }
    return true;
}

bool QueryBuilder::sameShape(const QueryBuilder &other) const
{
    if (m_dialect != other.m_dialect || bool(m_limit) != bool(other.m_limit) ||
        bool(m_offset) != bool(other.m_offset) || m_table != other.m_table || m_columns != other.m_columns ||
        m_groups != other.m_groups || m_orders != other.m_orders || m_joins.size() != other.m_joins.size())
        return false;
    for (qsizetype i = 0; i < m_joins.size(); ++i) {
        const Join &x = m_joins.at(i);
        const Join &y = other.m_joins.at(i);
        if (x.type != y.type || x.table != y.table || x.first != y.first || x.op != y.op || x.second != y.second)
            return false;
    }
    return sameConditions(m_wheres, other.m_wheres);
}

std::vector<std::unique_ptr<QueryBuilder::Rendered>> &QueryBuilder::renderedTexts()
{
    static thread_local std::vector<std::unique_ptr<Rendered>> texts;
    return texts;
}

const QString *QueryBuilder::findRendered(RenderKind kind, const SqlRecord *record) const
{
    auto &texts = renderedTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Rendered &entry = *texts[i];
        if (entry.kind != kind)
            continue;
        if (record) {
            if (entry.recordKeys.size() != record->size())
                continue;
            bool sameKeys = true;
            for (qsizetype k = 0; sameKeys && k < record->size(); ++k)
                sameKeys = entry.recordKeys.at(k) == record->at(k).first;
            if (!sameKeys)
                continue;
        }
        if (!sameShape(entry.shape))
            continue;
        if (i > 0) // keep the hottest texts at the front
            std::rotate(texts.begin(), texts.begin() + qsizetype(i), texts.begin() + qsizetype(i) + 1);
        return &texts.front()->sql;
    }
    return nullptr;
}

void QueryBuilder::keepRendered(RenderKind kind, const SqlRecord *record, const QString &sql) const
{
    QStringList keys;
    if (record) {
        keys.reserve(record->size());
        for (const auto &field : *record)
            keys.append(field.first);
    }
    auto entry = std::make_unique<Rendered>(Rendered{kind, *this, keys, sql});
    forgetValues(entry->shape.m_wheres); // a kept shape must not hold on to large values
    auto &texts = renderedTexts();
    if (texts.size() >= kRenderedPerThread)
        texts.pop_back();
    texts.insert(texts.begin(), std::move(entry));
}

void QueryBuilder::forgetValues(QList<Condition> &conditions)
{
    for (Condition &condition : conditions) {
        if (condition.nested) {
            auto copy = std::make_shared<QList<Condition>>(*condition.nested);
            forgetValues(*copy);
            condition.nested = std::move(copy);
            continue;
        }
        // What the shape compares survives: whether there is a value, and the list's size.
        if (!condition.value.isNull())
            condition.value = QVariant(true);
        condition.list = QVariantList(condition.list.size(), QVariant(true));
    }
}

void QueryBuilder::collectConditionValues(const QList<Condition> &conditions, SqlValues &values)
{
    for (const Condition &condition : conditions) {
        if (condition.nested)
            collectConditionValues(*condition.nested, values);
        else if (condition.op == u"IN" || condition.op == u"NOT IN")
            values.append(condition.list);
        else if (!condition.value.isNull())
            values.append(condition.value);
    }
}

void QueryBuilder::collectPagingValues(SqlValues &values) const
{
    if (m_limit)
        values.append(*m_limit);
    if (m_offset)
        values.append(*m_offset);
}

// --- statements --------------------------------------------------------------------------

bool QueryBuilder::reuseSelectText(RenderKind kind, SqlStatement &statement) const
{
    const QString *sql = findRendered(kind, nullptr);
    if (!sql)
        return false;
    statement.sql = *sql;
    collectConditionValues(m_wheres, statement.values);
    collectPagingValues(statement.values);
    return true;
}

SqlStatement QueryBuilder::toGet() const
{
    SqlStatement statement;
    if (reuseSelectText(RenderKind::Get, statement))
        return statement;
    statement.sql.reserve(96);
    statement.sql += QStringView(u"SELECT ");
    appendJoined(statement.sql, m_columns);
    statement.sql += QStringView(u" FROM ") + m_table;
    renderFullClauses(statement.sql, statement.values);
    keepRendered(RenderKind::Get, nullptr, statement.sql);
    return statement;
}

SqlStatement QueryBuilder::toFirst() const
{
    SqlStatement statement;
    if (reuseSelectText(RenderKind::First, statement))
        return statement;
    statement = toGet();
    statement.sql += QStringView(u" LIMIT 1");
    keepRendered(RenderKind::First, nullptr, statement.sql);
    return statement;
}

SqlStatement QueryBuilder::toExists() const
{
    SqlStatement statement;
    statement.sql = QStringView(u"SELECT EXISTS (SELECT 1 FROM ") + m_table;
    renderShortClauses(statement.sql, statement.values);
    statement.sql += QStringView(u") AS exists_value");
    return statement;
}

SqlStatement QueryBuilder::toCount() const
{
    SqlStatement statement;
    statement.sql = QStringView(u"SELECT COUNT(*) as count FROM ") + m_table;
    renderShortClauses(statement.sql, statement.values);
    return statement;
}

SqlStatement QueryBuilder::toTotal() const
{
    if (m_groups.isEmpty())
        return toCount();
    SqlStatement statement;
    statement.sql = QStringView(u"SELECT COUNT(*) as count FROM (SELECT 1 FROM ") + m_table;
    renderShortClauses(statement.sql, statement.values);
    statement.sql += QStringView(u") AS grouped_rows");
    return statement;
}

SqlStatement QueryBuilder::toMax(const QString &column) const
{
    sqlnames::requireColumn(column);
    SqlStatement statement;
    statement.sql = QStringView(u"SELECT MAX(") + quoteDotted(column) + QStringView(u") as max FROM ") + m_table;
    renderShortClauses(statement.sql, statement.values);
    return statement;
}

SqlStatement QueryBuilder::toInsert(const SqlRecord &record) const
{
    if (const QString *sql = findRendered(RenderKind::Insert, &record)) {
        SqlStatement statement{*sql, {}};
        statement.values.reserve(record.size());
        for (const auto &field : record)
            statement.values.append(field.second);
        return statement;
    }
    SqlStatement statement = renderInsert(&record, 1);
    keepRendered(RenderKind::Insert, &record, statement.sql);
    return statement;
}

SqlStatement QueryBuilder::toPulckInsert(const QList<SqlRecord> &records) const
{
    return renderInsert(records.constData(), records.size());
}

SqlStatement QueryBuilder::renderInsert(const SqlRecord *records, qsizetype count) const
{
    checkRecords(records, count, "pulckInsert");
    const SqlRecord &firstRecord = records[0];
    SqlStatement statement;
    statement.sql.reserve(64 + firstRecord.size() * (16 + 3 * count));
    statement.sql += QStringView(u"INSERT INTO ") % m_table % QStringView(u" (");
    for (int i = 0; i < firstRecord.size(); ++i) {
        sqlnames::requireIdentifier(firstRecord.at(i).first);
        if (i)
            statement.sql += QStringView(u", ");
        appendIdentifier(statement.sql, firstRecord.at(i).first);
    }
    statement.sql += QStringView(u") VALUES ");
    statement.values.reserve(count * firstRecord.size());
    for (qsizetype r = 0; r < count; ++r) {
        statement.sql += r ? QStringView(u", (") : QStringView(u"(");
        for (int i = 0; i < firstRecord.size(); ++i)
            statement.sql += i ? QStringView(u", ?") : QStringView(u"?");
        statement.sql += QChar(u')');
        for (const auto &field : records[r])
            statement.values.append(field.second);
    }
    return statement;
}

SqlStatement QueryBuilder::toUpdate(const SqlRecord &record) const
{
    SqlStatement statement;
    if (const QString *sql = findRendered(RenderKind::Update, &record)) {
        statement.sql = *sql;
        for (const auto &field : record)
            statement.values.append(field.second);
        collectConditionValues(m_wheres, statement.values);
        return statement;
    }
    checkRecords(&record, 1, "update");
    statement.sql = QStringView(u"UPDATE ") + m_table + QStringView(u" SET ");
    for (int i = 0; i < record.size(); ++i) {
        sqlnames::requireIdentifier(record.at(i).first);
        if (i)
            statement.sql += QStringView(u", ");
        appendIdentifier(statement.sql, record.at(i).first);
        statement.sql += QStringView(u" = ?");
        statement.values.append(record.at(i).second);
    }
    renderWhere(statement.sql, statement.values);
    keepRendered(RenderKind::Update, &record, statement.sql);
    return statement;
}

SqlStatement QueryBuilder::toPulckUpdate(const QList<SqlRecord> &records, const QString &key) const
{
    checkRecords(records.constData(), records.size(), "pulckUpdate");
    sqlnames::requireIdentifier(key);
    QList<QVariant> keys;
    for (const SqlRecord &record : records) {
        QVariant keyValue;
        bool found = false;
        for (const auto &field : record) {
            if (field.first == key) {
                keyValue = field.second;
                found = true;
            }
        }
        if (!found)
            throw AppError(QStringLiteral("pulckUpdate: a record lacks the key column %1").arg(key),
                           QStringLiteral("RECORD_SHAPE"));
        keys.append(keyValue);
    }
    const QString quotedKey = quoteIdentifier(key);
    SqlStatement statement;
    statement.sql = QStringView(u"UPDATE ") + m_table + QStringView(u" SET ");
    bool firstColumn = true;
    const SqlRecord &firstRecord = records.first();
    for (int c = 0; c < firstRecord.size(); ++c) {
        const QString &column = firstRecord.at(c).first;
        if (column == key)
            continue;
        sqlnames::requireIdentifier(column);
        if (!firstColumn)
            statement.sql += QStringView(u", ");
        firstColumn = false;
        statement.sql += quoteIdentifier(column) + QStringView(u" = CASE");
        for (int r = 0; r < records.size(); ++r) {
            statement.sql += QStringView(u" WHEN ") + quotedKey + QStringView(u" = ? THEN ?");
            statement.values.append(keys.at(r));
            statement.values.append(records.at(r).at(c).second);
        }
        statement.sql += QStringView(u" END");
    }
    if (firstColumn)
        throw AppError(QStringLiteral("pulckUpdate: the records have no column to update"),
                       QStringLiteral("RECORD_SHAPE"));
    statement.sql += QStringView(u" WHERE ") + quotedKey + QStringView(u" IN (");
    for (int r = 0; r < keys.size(); ++r) {
        statement.sql += r ? QStringView(u", ?") : QStringView(u"?");
        statement.values.append(keys.at(r));
    }
    statement.sql += QChar(u')');
    return statement;
}

SqlStatement QueryBuilder::toDestroy() const
{
    SqlStatement statement;
    statement.sql = QStringView(u"DELETE FROM ") + m_table;
    renderWhere(statement.sql, statement.values);
    return statement;
}

QString QueryBuilder::upsertClause(const SqlRecord &record, const QStringList &conflictColumns) const
{
    QString clause;
    if (m_dialect == SqlDialect::Mysql) {
        clause = QStringLiteral(" ON DUPLICATE KEY UPDATE ");
        for (int i = 0; i < record.size(); ++i) {
            const QString column = quoteIdentifier(record.at(i).first);
            if (i)
                clause += QStringView(u", ");
            clause += column + QStringView(u" = VALUES(") + column + QChar(u')');
        }
        return clause;
    }
    if (conflictColumns.isEmpty())
        throw AppError(QStringLiteral("upsert needs at least one conflict column"), QStringLiteral("RECORD_SHAPE"));
    clause = QStringLiteral(" ON CONFLICT(");
    for (int i = 0; i < conflictColumns.size(); ++i) {
        sqlnames::requireIdentifier(conflictColumns.at(i));
        if (i)
            clause += QStringView(u", ");
        clause += quoteIdentifier(conflictColumns.at(i));
    }
    clause += QStringView(u") DO UPDATE SET ");
    for (int i = 0; i < record.size(); ++i) {
        const QString column = quoteIdentifier(record.at(i).first);
        if (i)
            clause += QStringView(u", ");
        clause += column + QStringView(u" = excluded.") + column;
    }
    return clause;
}

SqlStatement QueryBuilder::toUpsert(const SqlRecord &record, const QStringList &conflictColumns) const
{
    SqlStatement statement = renderInsert(&record, 1);
    statement.sql += upsertClause(record, conflictColumns);
    return statement;
}

SqlStatement QueryBuilder::toPulckUpsert(const QList<SqlRecord> &records, const QStringList &conflictColumns) const
{
    SqlStatement statement = toPulckInsert(records);
    statement.sql += upsertClause(records.first(), conflictColumns);
    return statement;
}

// --- running ---------------------------------------------------------------------------

SqlRows QueryBuilder::get()
{
    const SqlStatement statement = toGet();
    return open()->select(statement.sql, statement.values);
}

SqlRows QueryBuilder::first()
{
    const SqlStatement statement = toFirst();
    return open()->select(statement.sql, statement.values);
}

SqlRows QueryBuilder::findById(const QVariant &id, const QString &column)
{
    where(column, id);
    return first();
}

bool QueryBuilder::exists()
{
    const SqlStatement statement = toExists();
    const SqlRows rows = open()->select(statement.sql, statement.values);
    return !rows.isEmpty() && rows.first().toInt(QStringLiteral("exists_value")) != 0;
}

qint64 QueryBuilder::count()
{
    const SqlStatement statement = toCount();
    const SqlRows rows = open()->select(statement.sql, statement.values);
    return rows.isEmpty() ? 0 : rows.first().toInt(QStringLiteral("count"));
}

QVariant QueryBuilder::max(const QString &column)
{
    const SqlStatement statement = toMax(column);
    const SqlRows rows = open()->select(statement.sql, statement.values);
    const QVariant value = rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("max"));
    return value.isNull() ? QVariant(qint64(0)) : value;
}

SqlPage QueryBuilder::paginate(qint64 perPage, qint64 page)
{
    m_limit = perPage;
    m_offset = (page - 1) * perPage;
    const auto connection = open();
    const SqlStatement rows = toGet();
    const SqlStatement total = toTotal();
    SqlPage result;
    result.rows = connection->select(rows.sql, rows.values);
    const SqlRows counted = connection->select(total.sql, total.values);
    result.total = counted.isEmpty() ? 0 : counted.first().toInt(QStringLiteral("count"));
    return result;
}

SqlExecResult QueryBuilder::insert(const SqlRecord &record)
{
    const SqlStatement statement = toInsert(record);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::pulckInsert(const QList<SqlRecord> &records)
{
    const SqlStatement statement = toPulckInsert(records);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::update(const SqlRecord &record)
{
    const SqlStatement statement = toUpdate(record);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::pulckUpdate(const QList<SqlRecord> &records, const QString &key)
{
    const SqlStatement statement = toPulckUpdate(records, key);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::destroy()
{
    const SqlStatement statement = toDestroy();
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::upsert(const SqlRecord &record, const QStringList &conflictColumns)
{
    const SqlStatement statement = toUpsert(record, conflictColumns);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::pulckUpsert(const QList<SqlRecord> &records, const QStringList &conflictColumns)
{
    const SqlStatement statement = toPulckUpsert(records, conflictColumns);
    return open()->execute(statement.sql, statement.values);
}
