#include "app/backups/SnapshotRestorer.h"

#include "app/backups/SchemaCatalog.h"
#include "app/backups/SnapshotWriter.h"
#include "app/core/AppError.h"
#include "app/data/DbDriver.h"
#include "app/data/AccessQueue.h"
#include "app/data/QueryBuilder.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <vector>

struct SnapshotRestorer::Plan
{
    QJsonObject meta;
    QStringList tables;      // the tables the snapshot holds
    bool parserAtTables = false; // the parser stands before the value of "tables"
    bool parserAfterMeta = false; // the parser stands after "meta", inside the top object
};

namespace {

QString notValidMessage() { return QStringLiteral("This file is not a valid Quvenda backup"); }

[[noreturn]] void damaged()
{
    throw AppError(QStringLiteral("Backup data is damaged (invalid JSON)"), QStringLiteral("BACKUP_DAMAGED"));
}

QStringList declaredTables(const QJsonObject &meta)
{
    QStringList names;
    const QJsonValue counts = meta.value(QStringLiteral("counts"));
    if (counts.isObject())
        names = counts.toObject().keys();
    for (const QJsonValue &name : meta.value(QStringLiteral("tableOrder")).toArray())
        if (name.isString() && !names.contains(name.toString()))
            names.append(name.toString());
    return names;
}

// The rows of one table, each parsed into one reused buffer and written by an INSERT
// prepared once per row shape (a snapshot gives every row of a table the same keys), its
// values bound straight from the parsed numbers and UTF-8 text. One row a statement costs
// less CPU here than multi-row INSERTs of the same values.
class TableRefill
{
public:
    TableRefill(QueuedConnection &connection, QString table, const QStringList &schemaColumns)
        : m_connection(connection), m_table(std::move(table))
    {
        for (const QString &column : schemaColumns)
            m_columns.insert(column.toLower(), column);
    }

    // Parses one row object and writes it.
    void addRow(JsonPullParser &parser)
    {
        parser.expect('{');
        m_bytes.resize(0);
        int count = 0;
        bool same = m_statement != nullptr;
        if (!parser.accept('}')) {
            do {
                if (count == int(m_rowKeys.size())) {
                    m_rowKeys.emplace_back();
                    m_values.emplace_back();
                }
                QByteArray &key = m_rowKeys[size_t(count)];
                parser.string(key);
                parser.expect(':');
                if (same && (count >= int(m_keys.size()) || key != m_keys[size_t(count)]))
                    same = false;
                parser.scalar(m_values[size_t(count)], m_bytes);
                ++count;
            } while (parser.accept(','));
            parser.expect('}');
        }
        if (!same || count != int(m_keys.size()))
            prepareShape(count);
        repairText(count);
        for (int i = 0; i < count; ++i)
            bind(i + 1, m_values[size_t(i)]);
        m_connection.runRepeated(*m_statement);
    }

private:
    void prepareShape(int count)
    {
        m_statement.reset();
        m_keys.assign(m_rowKeys.begin(), m_rowKeys.begin() + count);
        QStringList quoted;
        for (const QByteArray &key : m_keys) {
            const QString column = QString::fromUtf8(key);
            const auto it = m_columns.constFind(column.toLower());
            if (it == m_columns.constEnd())
                throw AppError(QStringLiteral("Column \"%1\" of table \"%2\" in the backup does not exist in this database")
                                   .arg(column, m_table),
                               QStringLiteral("BACKUP_COLUMN"));
            quoted.append(SchemaCatalog::quoted(*it));
        }
        // rows without columns take every default
        const QString sql = quoted.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SchemaCatalog::quoted(m_table))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(SchemaCatalog::quoted(m_table), quoted.join(u','),
                                           QStringList(quoted.size(), QStringLiteral("?")).join(u','));
        m_statement = m_connection.prepareRepeated(sql);
    }

    // Text that is not valid UTF-8 (a damaged or foreign file) is stored with each bad
    // sequence replaced, as reading it into a string would; the bytes are never bound raw.
    // The repaired copies go after the row's bytes before anything is bound, since growing
    // the buffer moves it.
    void repairText(int count)
    {
        for (int i = 0; i < count; ++i) {
            JsonScalar &value = m_values[size_t(i)];
            if (value.kind != JsonScalar::Kind::Text)
                continue;
            const QByteArrayView text(m_bytes.constData() + value.offset, value.size);
            if (text.isValidUtf8())
                continue;
            const QByteArray repaired = QString::fromUtf8(text).toUtf8();
            value.offset = m_bytes.size();
            value.size = repaired.size();
            m_bytes.append(repaired);
        }
    }

    void bind(int position, const JsonScalar &value)
    {
        SqlRepeatedStatement &statement = *m_statement;
        switch (value.kind) {
        case JsonScalar::Kind::Null:
            statement.bindNull(position);
            break;
        case JsonScalar::Kind::Integer:
            statement.bindInteger(position, value.integer);
            break;
        case JsonScalar::Kind::Real:
            statement.bindReal(position, value.real);
            break;
        case JsonScalar::Kind::Text:
            statement.bindText(position, QByteArrayView(m_bytes.constData() + value.offset, value.size));
            break;
        case JsonScalar::Kind::Bytes:
            statement.bindBlob(position, QByteArrayView(m_bytes.constData() + value.offset, value.size));
            break;
        }
    }

    QueuedConnection &m_connection;
    QString m_table;
    QHash<QString, QString> m_columns; // lower-case name to the schema's spelling
    std::vector<QByteArray> m_keys;    // the prepared shape's keys
    std::vector<QByteArray> m_rowKeys; // the row being parsed
    std::vector<JsonScalar> m_values;  // its values, text and bytes in m_bytes
    QByteArray m_bytes;
    std::unique_ptr<SqlRepeatedStatement> m_statement;
};

// Foreign keys off for a scope, checked to have switched (the pragma is silently ignored
// inside a transaction), and on again however the scope ends.
class ForeignKeysOff
{
public:
    explicit ForeignKeysOff(QueuedConnection &connection) : m_connection(connection) { set(false); }
    ~ForeignKeysOff()
    {
        try {
            set(true);
        } catch (...) {
        }
    }

private:
    void set(bool on)
    {
        m_connection.execute(on ? QStringLiteral("PRAGMA foreign_keys = ON") : QStringLiteral("PRAGMA foreign_keys = OFF"));
        const SqlRows rows = m_connection.select(QStringLiteral("PRAGMA foreign_keys"));
        if (rows.isEmpty() || rows.first().toBool(QStringLiteral("foreign_keys")) != on)
            throw AppError(QStringLiteral("Foreign keys could not be switched for the restore"), QStringLiteral("RESTORE_KEYS"));
    }

    QueuedConnection &m_connection;
};

} // namespace

SnapshotRestorer::Plan SnapshotRestorer::readPlan(const OpenText &open, std::unique_ptr<JsonPullParser> &parser)
{
    Plan plan;
    parser = std::make_unique<JsonPullParser>(open());
    QStringList seen;
    bool haveMeta = false;
    bool scanned = false;
    if (parser->peek() != '{')
        throw AppError(notValidMessage(), QStringLiteral("BACKUP_INVALID"));
    parser->expect('{');
    QByteArray key;
    if (!parser->accept('}')) {
        do {
            parser->string(key);
            parser->expect(':');
            if (key == "meta") {
                const QJsonValue meta = parser->value();
                plan.meta = meta.toObject();
                haveMeta = true;
                if (!scanned) {
                    plan.tables = declaredTables(plan.meta);
                    // The usual layout, meta first: no second reading is needed.
                    if (!plan.tables.isEmpty()) {
                        plan.parserAfterMeta = true;
                        break;
                    }
                }
            } else if (key == "tables" && parser->peek() == '{') {
                parser->expect('{');
                if (!parser->accept('}')) {
                    QByteArray name;
                    do {
                        parser->string(name);
                        parser->expect(':');
                        seen.append(QString::fromUtf8(name));
                        parser->skip();
                    } while (parser->accept(','));
                    parser->expect('}');
                }
                scanned = true;
            } else {
                parser->skip();
            }
        } while (parser->accept(','));
        if (!plan.parserAfterMeta)
            parser->expect('}');
    }
    if (!haveMeta || plan.meta.value(QStringLiteral("format")).toString() != QLatin1String(SnapshotWriter::Format))
        throw AppError(notValidMessage(), QStringLiteral("BACKUP_INVALID"));
    const QJsonValue dialect = plan.meta.value(QStringLiteral("dialect"));
    if (!dialect.isUndefined() && !dialect.isNull() && dialect.toString() != dialectName(dbDialect()))
        throw AppError(QStringLiteral("This backup was created on a different database engine (%1) and cannot be restored here")
                           .arg(dialect.toVariant().toString()),
                       QStringLiteral("BACKUP_DIALECT"));
    if (!plan.parserAfterMeta) {
        plan.tables = seen;
        parser = std::make_unique<JsonPullParser>(open());
        parser->expect('{');
    }
    return plan;
}

QJsonObject SnapshotRestorer::check(const OpenText &open)
{
    std::unique_ptr<JsonPullParser> parser;
    return readPlan(open, parser).meta;
}

SnapshotRestorer::Result SnapshotRestorer::restore(const OpenText &open, const BackupProgressCallback &progress)
{
    std::unique_ptr<JsonPullParser> parser;
    const Plan plan = readPlan(open, parser);
    const QSet<QString> held(plan.tables.cbegin(), plan.tables.cend());

    Result result;
    result.rowCount = plan.meta.value(QStringLiteral("rowCount"));
    if (!result.rowCount.isDouble())
        result.rowCount = QJsonValue();

    // Foreign keys are off for the restore's turn of the queue (they can only change outside a
    // transaction): the tables are emptied without firing any referential action and refilled
    // in the file's order, and every reference is checked once before COMMIT.
    const auto shared = QueryBuilder::open();
    AccessQueue::Turn turn(shared->queue());
    if (QueryBuilder::inTransaction())
        throw AppError(QStringLiteral("A restore cannot run inside a transaction"), QStringLiteral("RESTORE_NESTED"));
    ForeignKeysOff keysOff(*shared);

    QueryBuilder::transaction([&](QueuedConnection &connection) {
        const SchemaCatalog catalog(SchemaReader::of(connection));
        const QStringList current = catalog.referenceOrder();
        QStringList order;
        for (const QString &table : current)
            if (held.contains(table))
                order.append(table);
        const QSet<QString> restoring(order.cbegin(), order.cend());
        const QSet<QString> existing(current.cbegin(), current.cend());

        // Every row also lands in its random-uuid index: with the small default page cache
        // nearly each insert would evict and re-read a page through the log. A larger cache
        // for the restore only, given back however it ends.
        const QVariant cacheSize = connection.select(QStringLiteral("PRAGMA cache_size")).value(0).value(0);
        connection.execute(QStringLiteral("PRAGMA cache_size = %1").arg(-RestoreCacheKiB));
        struct CacheBack
        {
            QueuedConnection &connection;
            qint64 size;
            ~CacheBack()
            {
                try {
                    connection.execute(QStringLiteral("PRAGMA cache_size = %1").arg(size));
                } catch (...) {
                }
            }
        } cacheBack{connection, cacheSize.toLongLong()};
        for (auto it = order.crbegin(); it != order.crend(); ++it)
            connection.execute(QStringLiteral("DELETE FROM %1").arg(SchemaCatalog::quoted(*it)));

        QSet<QString> refilled;
        QByteArray key;
        bool more = true;
        if (plan.parserAfterMeta)
            more = parser->accept(',');
        else
            more = !parser->accept('}');
        while (more) {
            parser->string(key);
            parser->expect(':');
            if (key != "tables" || parser->peek() != '{') {
                parser->skip();
                more = parser->accept(',');
                continue;
            }
            parser->expect('{');
            if (!parser->accept('}')) {
                QByteArray name;
                do {
                    parser->string(name);
                    parser->expect(':');
                    const QString table = QString::fromUtf8(name);
                    if (!restoring.contains(table)) {
                        // A table this schema has but that was not emptied: the file contradicts itself.
                        if (existing.contains(table))
                            damaged();
                        parser->skip();
                        continue;
                    }
                    if (refilled.contains(table))
                        damaged();
                    TableRefill refill(connection, table, catalog.columns(table));
                    parser->expect('[');
                    if (!parser->accept(']')) {
                        do
                            refill.addRow(*parser);
                        while (parser->accept(','));
                        parser->expect(']');
                    }
                    refilled.insert(table);
                    reportProgress(progress, {QStringLiteral("restore"), int(refilled.size()), int(order.size()), table, {}});
                } while (parser->accept(','));
                parser->expect('}');
            }
            more = parser->accept(',');
        }
        parser->expect('}');
        if (refilled.size() != restoring.size())
            damaged();
        const SqlRows broken = connection.select(QStringLiteral("PRAGMA foreign_key_check"));
        if (!broken.isEmpty())
            throw AppError(QStringLiteral("The backup is inconsistent: rows of table \"%1\" refer to missing rows of table \"%2\"")
                               .arg(broken.first().text(QStringLiteral("table")), broken.first().text(QStringLiteral("parent"))),
                           QStringLiteral("BACKUP_INCONSISTENT"));
        result.tables = int(refilled.size());
    });
    return result;
}
