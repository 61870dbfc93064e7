#include "app/backups/SnapshotRestorer.h"

#include "app/backups/DerivedIndexPause.h"
#include "app/backups/ReferenceTally.h"
#include "app/backups/RefillScratch.h"
#include "app/backups/RowRefusal.h"
#include "app/backups/ScalarBinding.h"
#include "app/backups/SchemaCatalog.h"
#include "app/backups/ServerRowBatches.h"
#include "app/backups/ScratchDatabase.h"
#include "app/backups/SnapshotTextCaps.h"
#include "app/backups/SnapshotWriter.h"
#include "app/core/AppError.h"
#include "app/data/AccessQueue.h"
#include "app/data/DbDriver.h"
#include "app/data/QueryBuilder.h"
#include "app/data/ProductDaySummary.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "app/rules/SettingBounds.h"
#include "app/rules/StoredFigures.h"
#include "host/sql/SqlError.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

struct SnapshotRestorer::Plan
{
    QJsonObject meta;
    QStringList tables;      // the tables the snapshot holds
    bool parserAtTables = false; // the parser stands before the value of "tables"
    bool parserAfterMeta = false; // the parser stands after "meta", inside the top object
};

namespace {

QString notValidMessage() { return tr_key("This file is not a valid Quvenda backup"); }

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

constexpr int MaxColumns = 2000;                       // SQLite's own limit on a table's columns
constexpr qsizetype MaxRowBytes = 4 * JsonPullParser::MaxValueBytes;

QString megabytes(qsizetype bytes) { return QString::number(bytes / (1024 * 1024)); }

// The rows of one table, each parsed into one reused buffer, checked against the columns of
// the current schema (every key a column, every value of the column's kind, no value or row
// past the size caps) and, when a connection is given, written by an INSERT prepared once per
// row shape (a snapshot gives every row of a table the same keys), its values bound straight
// from the parsed numbers and UTF-8 text. On SQLite one row a statement costs less CPU than
// multi-row INSERTs of the same values; on the server, where each statement is a round trip,
// the rows go many a statement.
class TableRows
{
public:
    // `packetBytes`, the server's largest statement, makes the writer hold rows for
    // multi-row INSERTs; 0 writes one row a statement. `references`, when given, is told
    // every row (its begin() and end() are the caller's).
    TableRows(QueuedConnection *connection, SqlDialect dialect, QString table, const QList<SchemaColumn> &schemaColumns,
              qint64 packetBytes = 0, ReferenceTally *references = nullptr)
        : m_connection(connection), m_dialect(dialect), m_table(std::move(table)), m_schemaColumns(schemaColumns),
          m_references(references)
    {
        if (connection && packetBytes > 0)
            m_batches = std::make_unique<ServerRowBatches>(*connection, packetBytes,
                                                           [this](const SqlError &error, const QString &row) { refused(error, row); });
        for (const SchemaColumn &column : schemaColumns) {
            m_columns.insert(column.name.toLower(), column);
            m_longestKey = std::max(m_longestKey, column.name.toUtf8().size());
            m_figures = m_figures || StoredFigures::of(m_table, column.name, [](const char *) { return QString(); });
        }
        m_settings = m_table == QLatin1String("settings") || m_table == QLatin1String("branch_settings");
    }

    // The rows handed to a writer of their own (an SQLite restore's table file).
    TableRows(TablePartWriter &writer, QString table, const QList<SchemaColumn> &schemaColumns)
        : TableRows(nullptr, SqlDialect::Sqlite, std::move(table), schemaColumns)
    {
        m_writer = &writer;
    }

    // Parses one row object, checks it and writes it.
    void addRow(JsonPullParser &parser)
    {
        parser.expect('{');
        ++m_rowNumber;
        m_bytes.resize(0);
        qsizetype keyBytes = 0;
        int count = 0;
        bool same = m_shapeReady;
        if (!parser.accept('}')) {
            do {
                if (count == MaxColumns)
                    damaged();
                if (count == int(m_rowKeys.size())) {
                    m_rowKeys.emplace_back();
                    m_values.emplace_back();
                }
                QByteArray &key = m_rowKeys[size_t(count)];
                // No key longer than the schema's longest column name is read whole, and each
                // is checked as it comes: a row of thousands of huge keys never sits in memory.
                try {
                    parser.string(key, m_longestKey);
                } catch (const AppError &error) {
                    if (error.code() != QLatin1String(JsonPullParser::TooLargeCode))
                        throw;
                    throw errorWithValues(
                        tr_key("The backup cannot be restored: row {row} of table \"{table}\" names a column that does "
                               "not exist in this database"),
                        {{QStringLiteral("row"), rowLabel(count)}, {QStringLiteral("table"), m_table}},
                        QStringLiteral("BACKUP_COLUMN"));
                }
                parser.expect(':');
                if (same && (count >= int(m_keys.size()) || key != m_keys[size_t(count)]))
                    same = false;
                if (!same)
                    requireColumn(key);
                keyBytes += key.size();
                try {
                    parser.scalar(m_values[size_t(count)], m_bytes);
                } catch (const AppError &error) {
                    if (error.code() != QLatin1String(JsonPullParser::TooLargeCode))
                        throw;
                    throw errorWithValues(
                        tr_key("The backup cannot be restored: column \"{column}\" of table \"{table}\" holds a value "
                               "larger than {size} MB, more than any record needs"),
                        {{QStringLiteral("column"), QString::fromUtf8(key)},
                         {QStringLiteral("table"), m_table},
                         {QStringLiteral("size"), megabytes(JsonPullParser::MaxValueBytes)}},
                        error.code());
                }
                ++count;
                if (m_bytes.size() + keyBytes > MaxRowBytes)
                    throw errorWithValues(
                        tr_key(
                            "The backup cannot be restored: row {row} of table \"{table}\" is larger than {size} MB"),
                        {{QStringLiteral("row"), rowLabel(count)},
                         {QStringLiteral("table"), m_table},
                         {QStringLiteral("size"), megabytes(MaxRowBytes)}},
                        QLatin1String(JsonPullParser::TooLargeCode));
            } while (parser.accept(','));
            parser.expect('}');
        }
        if (!same || count != int(m_keys.size()))
            prepareShape(count);
        repairText(count);
        for (int i = 0; i < count; ++i) {
            const SchemaColumn &column = *m_shape[size_t(i)];
            const JsonScalar &value = m_values[size_t(i)];
            const bool fits = value.kind != JsonScalar::Kind::Text
                              || SnapshotTextCaps::fits(QByteArrayView(m_bytes.constData() + value.offset, value.size),
                                                        m_caps[size_t(i)]);
            if (fits && column.accepts(value))
                continue;
            const QVariantMap names{{QStringLiteral("column"), column.name}, {QStringLiteral("row"), rowLabel(count)},
                                    {QStringLiteral("table"), m_table}};
            if (!fits) {
                const SnapshotTextCaps::Cap &cap = m_caps[size_t(i)];
                QVariantMap sized = names;
                sized.insert(QStringLiteral("max"), QString::number(cap.characters ? cap.max : cap.max / 1024));
                throw errorWithValues(cap.characters
                                          ? tr_key("The backup cannot be restored: column \"{column}\" of row {row} in "
                                                   "table \"{table}\" holds more than {max} characters")
                                          : tr_key("The backup cannot be restored: column \"{column}\" of row {row} in "
                                                   "table \"{table}\" holds more than {max} KB of text"),
                                      sized, QStringLiteral("BACKUP_TEXT_TOO_LONG"));
            }
            if (value.kind == JsonScalar::Kind::Null)
                throw errorWithValues(
                    tr_key("The backup cannot be restored: column \"{column}\" of row {row} in table \"{table}\" is "
                           "empty, but this database needs a value there"),
                    names, QStringLiteral("BACKUP_TYPE"));
            throw errorWithValues(
                tr_key("The backup cannot be restored: column \"{column}\" of row {row} in table \"{table}\" does not "
                       "hold the kind of value this database expects"),
                names, QStringLiteral("BACKUP_TYPE"));
        }
        requireKeptFigures(count);
        if (m_writer)
            m_writer->add(m_values.data(), count, m_bytes, m_rowNumber);
        if (!m_connection)
            return;
        if (m_references)
            m_references->row(m_values);
        if (m_batches) {
            if (count > 0 && m_batches->add(m_values, m_bytes, m_rowNumber))
                return;
            m_batches->wait(); // the connection is the writer's until its batches are in
        }
        insertAlone(count);
    }

    // Writes the rows still held for a multi-row INSERT; called at the end of the table.
    void finish()
    {
        if (m_batches)
            m_batches->finish();
        if (m_writer)
            m_writer->end();
    }

private:
    // The parsed row by the statement of one row.
    void insertAlone(int count)
    {
        for (int i = 0; i < count; ++i)
            bindScalar(*m_statement, i + 1, m_values[size_t(i)], m_bytes);
        try {
            m_connection->runRepeated(*m_statement);
        } catch (const SqlError &error) {
            refused(error, rowLabel(count));
        }
    }

    // The database refused row `row`: said in the user's words.
    [[noreturn]] void refused(const SqlError &error, const QString &row) const
    {
        RowRefusal::raise(m_table, m_schemaColumns, error, row);
    }

    // The place of the shape's id column, or -1.
    int idColumn() const
    {
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i].compare("id", Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // The row's id for messages, else its place in the table ("#3").
    QString rowLabel(int count) const
    {
        for (int i = 0; i < count; ++i) {
            if (m_rowKeys[size_t(i)].compare("id", Qt::CaseInsensitive) != 0)
                continue;
            const JsonScalar &id = m_values[size_t(i)];
            if (id.kind == JsonScalar::Kind::Integer)
                return QString::number(id.integer);
            if (id.kind == JsonScalar::Kind::Text && id.size <= 64)
                return QString::fromUtf8(m_bytes.constData() + id.offset, id.size);
        }
        return u'#' + QString::number(m_rowNumber);
    }

    // The row's text in column `name` ("" when it has none).
    QString siblingText(int count, QLatin1StringView name) const
    {
        for (int i = 0; i < count; ++i) {
            const JsonScalar &value = m_values[size_t(i)];
            if (value.kind == JsonScalar::Kind::Text && QLatin1StringView(m_rowKeys[size_t(i)]).compare(name, Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(m_bytes.constData() + value.offset, value.size);
        }
        return {};
    }

    // A figure no store of this program writes (a price of -5, a share of 150 %, a padding of
    // 1e9) is refused by table, row and column, as a value of the wrong kind is: the stores
    // would refuse it, and the till would sell by it.
    void requireKeptFigures(int count) const
    {
        const auto refuse = [&](const QString &column, const char *key, QVariantMap values) {
            throw errorWithValues(
                tr_key("The backup cannot be restored: column \"{column}\" of row {row} in table \"{table}\" holds a "
                       "value this program does not keep there: {reason}"),
                {{QStringLiteral("column"), column},
                 {QStringLiteral("row"), rowLabel(count)},
                 {QStringLiteral("table"), m_table},
                 {QStringLiteral("reason"), messageValue(QString::fromLatin1(key), values)}},
                QStringLiteral("BACKUP_FIGURE"));
        };
        if (m_settings) {
            const QString key = siblingText(count, QLatin1StringView("key"));
            for (int i = 0; i < count; ++i) {
                const JsonScalar &value = m_values[size_t(i)];
                if (value.kind != JsonScalar::Kind::Text || m_shape[size_t(i)]->name.compare(QLatin1String("value"), Qt::CaseInsensitive) != 0)
                    continue;
                const QString text = QString::fromUtf8(m_bytes.constData() + value.offset, value.size);
                if (const std::optional<FigureRule::Broken> broken = SettingBounds::broken(key, text)) {
                    QVariantMap values = broken->values;
                    values.insert(QStringLiteral("field"), SettingBounds::title(key));
                    refuse(m_shape[size_t(i)]->name, broken->key, values);
                }
            }
            return;
        }
        if (!m_figures)
            return;
        const StoredFigures::Sibling sibling = [&](const char *name) { return siblingText(count, QLatin1StringView(name)); };
        for (int i = 0; i < count; ++i) {
            const JsonScalar &value = m_values[size_t(i)];
            if (value.kind != JsonScalar::Kind::Integer && value.kind != JsonScalar::Kind::Real)
                continue;
            const QString &name = m_shape[size_t(i)]->name;
            const std::optional<StoredFigures::Column> column = StoredFigures::of(m_table, name, sibling);
            if (!column)
                continue;
            const double number = value.kind == JsonScalar::Kind::Integer ? double(value.integer) : value.real;
            if (const std::optional<FigureRule::Broken> broken = column->keptRule().broken(QString(), number)) {
                QVariantMap values = broken->values;
                values.insert(QStringLiteral("field"), messageValue(QString::fromLatin1(column->title)));
                refuse(name, broken->key, values);
            }
        }
    }

    void requireColumn(const QByteArray &key) const
    {
        const QString column = QString::fromUtf8(key);
        if (!m_columns.contains(column.toLower()))
            throw errorWithValues(
                tr_key("Column \"{column}\" of table \"{table}\" in the backup does not exist in this database"),
                {{QStringLiteral("column"), column}, {QStringLiteral("table"), m_table}},
                QStringLiteral("BACKUP_COLUMN"));
    }

    void prepareShape(int count)
    {
        if (m_batches)
            m_batches->finish(); // the rows held are of the shape before, and the connection is needed
        m_statement.reset();
        m_shapeReady = false;
        m_keys.assign(m_rowKeys.begin(), m_rowKeys.begin() + count);
        m_shape.clear();
        m_caps.clear();
        QStringList quoted;
        QSet<QString> named;
        for (const QByteArray &key : m_keys) {
            const QString column = QString::fromUtf8(key);
            if (named.contains(column.toLower()))
                damaged(); // a key twice in one row
            named.insert(column.toLower());
            const auto it = m_columns.constFind(column.toLower());
            if (it == m_columns.constEnd())
                throw errorWithValues(
                    tr_key("Column \"{column}\" of table \"{table}\" in the backup does not exist in this database"),
                    {{QStringLiteral("column"), column}, {QStringLiteral("table"), m_table}},
                    QStringLiteral("BACKUP_COLUMN"));
            m_shape.push_back(&*it);
            m_caps.push_back(SnapshotTextCaps::of(m_table, it->name));
            quoted.append(SchemaCatalog::quoted(it->name, m_dialect));
        }
        if (m_writer) {
            const auto id = std::find_if(m_keys.cbegin(), m_keys.cend(),
                                         [](const QByteArray &key) { return key.compare("id", Qt::CaseInsensitive) == 0; });
            m_writer->shape(quoted, id == m_keys.cend() ? -1 : int(id - m_keys.cbegin()));
        }
        if (m_connection) {
            const QString table = SchemaCatalog::quoted(m_table, m_dialect);
            // rows without columns take every default
            const QString sql = quoted.isEmpty()
                                    ? (m_dialect == SqlDialect::Mysql ? QStringLiteral("INSERT INTO %1 () VALUES ()")
                                                                      : QStringLiteral("INSERT INTO %1 DEFAULT VALUES"))
                                          .arg(table)
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(table, quoted.join(u','), QStringList(quoted.size(), QStringLiteral("?")).join(u','));
            m_statement = m_connection->prepareRepeated(sql);
            if (m_references) {
                QList<QString> names;
                for (const SchemaColumn *column : m_shape)
                    names.append(column->name);
                m_references->shape(names);
            }
            if (m_batches)
                m_batches->reshape(count, QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, quoted.join(u',')),
                                   idColumn());
        }
        m_shapeReady = true;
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

    QueuedConnection *m_connection;
    SqlDialect m_dialect;
    QString m_table;
    QList<SchemaColumn> m_schemaColumns;
    TablePartWriter *m_writer = nullptr;
    QHash<QString, SchemaColumn> m_columns;   // lower-case name to the schema's column
    std::vector<QByteArray> m_keys;           // the prepared shape's keys
    std::vector<const SchemaColumn *> m_shape; // and their columns
    std::vector<SnapshotTextCaps::Cap> m_caps; // and the longest text each takes
    qsizetype m_longestKey = 0;
    bool m_figures = false;  // the table holds figures kept to a rule
    bool m_settings = false; // a settings table: each value is kept to its key's bounds
    bool m_shapeReady = false;
    std::vector<QByteArray> m_rowKeys; // the row being parsed
    std::vector<JsonScalar> m_values;  // its values, text and bytes in m_bytes
    QByteArray m_bytes;
    qint64 m_rowNumber = 0;
    std::unique_ptr<SqlRepeatedStatement> m_statement;
    ReferenceTally *m_references = nullptr;
    std::unique_ptr<ServerRowBatches> m_batches; // the server's multi-row INSERTs; last: it stops first
};

// Foreign keys off for a scope, checked to have switched (SQLite silently ignores the pragma
// inside a transaction), and on again however the scope ends.
class ForeignKeysOff
{
public:
    ForeignKeysOff(QueuedConnection &connection, SqlDialect dialect) : m_connection(connection), m_dialect(dialect)
    {
        set(false);
    }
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
        const bool server = m_dialect == SqlDialect::Mysql;
        m_connection.execute(server ? QStringLiteral("SET FOREIGN_KEY_CHECKS = %1").arg(on ? 1 : 0)
                                    : QStringLiteral("PRAGMA foreign_keys = %1").arg(on ? QStringLiteral("ON") : QStringLiteral("OFF")));
        const SqlRows rows = m_connection.select(server ? QStringLiteral("SELECT @@foreign_key_checks AS foreign_keys")
                                                        : QStringLiteral("PRAGMA foreign_keys"));
        if (rows.isEmpty() || rows.first().toBool(QStringLiteral("foreign_keys")) != on)
            throw AppError(tr_key("Foreign keys could not be switched for the restore"), QStringLiteral("RESTORE_KEYS"));
    }

    QueuedConnection &m_connection;
    SqlDialect m_dialect;
};

// The first (child, parent) pair whose reference points at no row, or an empty pair.
// On the server a reference the rows read settled (`tally`) is not looked up again.
QPair<QString, QString> brokenReference(QueuedConnection &connection, SqlDialect dialect, const SchemaCatalog &catalog,
                                        const QStringList &tables, const ReferenceTally *tally = nullptr)
{
    if (dialect != SqlDialect::Mysql) {
        const SqlRows broken = connection.select(QStringLiteral("PRAGMA foreign_key_check"));
        if (broken.isEmpty())
            return {};
        return {broken.first().text(QStringLiteral("table")), broken.first().text(QStringLiteral("parent"))};
    }
    const auto q = [dialect](const QString &name) { return SchemaCatalog::quoted(name, dialect); };
    for (const QString &table : tables)
        for (const ForeignKeyColumn &key : catalog.foreignKeys(table)) {
            const ReferenceTally::Verdict verdict =
                tally ? tally->verdict(table, key) : ReferenceTally::Verdict::Unsettled;
            if (verdict == ReferenceTally::Verdict::Broken)
                return {table, key.parent};
            if (verdict == ReferenceTally::Verdict::Kept)
                continue;
            const QString sql = QStringLiteral("SELECT 1 FROM %1 c WHERE c.%2 IS NOT NULL AND NOT EXISTS "
                                               "(SELECT 1 FROM %3 p WHERE p.%4 = c.%2) LIMIT 1")
                                    .arg(q(table), q(key.column), q(key.parent), q(key.parentColumn));
            if (!connection.select(sql).isEmpty())
                return {table, key.parent};
        }
    return {};
}

// Reads the snapshot's "tables" from where the plan left the parser to the end of the text,
// handing every table the current schema has to `rowsOf`. Tables the schema lacks are skipped;
// a table the schema has but the restore did not plan for, or one given twice, is damage.
int readTables(JsonPullParser &parser, bool afterMeta, const QSet<QString> &restoring, const QSet<QString> &existing,
               const std::function<std::unique_ptr<TableRows>(const QString &)> &rowsOf,
               const std::function<void(const QString &, int)> &tableDone)
{
    QSet<QString> refilled;
    QByteArray key;
    bool more = afterMeta ? parser.accept(',') : !parser.accept('}');
    while (more) {
        parser.string(key);
        parser.expect(':');
        if (key != "tables" || parser.peek() != '{') {
            parser.skip();
            more = parser.accept(',');
            continue;
        }
        parser.expect('{');
        if (!parser.accept('}')) {
            QByteArray name;
            do {
                parser.string(name);
                parser.expect(':');
                const QString table = QString::fromUtf8(name);
                if (!restoring.contains(table)) {
                    if (existing.contains(table))
                        damaged();
                    parser.skip();
                    continue;
                }
                if (refilled.contains(table))
                    damaged();
                const std::unique_ptr<TableRows> rows = rowsOf(table);
                parser.expect('[');
                if (!parser.accept(']')) {
                    do
                        rows->addRow(parser);
                    while (parser.accept(','));
                    parser.expect(']');
                }
                rows->finish();
                refilled.insert(table);
                tableDone(table, int(refilled.size()));
            } while (parser.accept(','));
            parser.expect('}');
        }
        more = parser.accept(',');
    }
    parser.expect('}');
    if (parser.peek() != 0)
        damaged();
    if (refilled.size() != restoring.size())
        damaged();
    return int(refilled.size());
}

// The tables of the current schema in reference order that the snapshot holds.
QStringList restoreOrder(const QStringList &current, const QSet<QString> &held)
{
    QStringList order;
    for (const QString &table : current)
        if (held.contains(table))
            order.append(table);
    return order;
}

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
    if (!dialect.isUndefined() && !dialect.isNull() && !acceptsDialect(dialect.toVariant().toString()))
        throw errorWithValues(
            tr_key("This backup was created on a different database engine ({engine}) and cannot be restored here"),
            {{QStringLiteral("engine"), dialect.toVariant().toString()}}, QStringLiteral("BACKUP_DIALECT"));
    if (!plan.parserAfterMeta) {
        plan.tables = seen;
        parser = std::make_unique<JsonPullParser>(open());
        parser->expect('{');
    }
    return plan;
}

bool SnapshotRestorer::acceptsDialect(const QString &dialect)
{
    // Both engines write the same snapshot of the same schema, and every value is checked
    // against this database's columns: a backup of either engine restores on the other.
    return dialect == dialectName(SqlDialect::Sqlite) || dialect == dialectName(SqlDialect::Mysql);
}

QJsonObject SnapshotRestorer::check(const OpenText &open)
{
    std::unique_ptr<JsonPullParser> parser;
    const Plan plan = readPlan(open, parser);
    const QSet<QString> held(plan.tables.cbegin(), plan.tables.cend());
    const SqlDialect dialect = dbDialect();
    const auto shared = QueryBuilder::open();
    const SchemaCatalog catalog = SchemaCatalog::of(*shared, dialect);
    const QStringList current = catalog.referenceOrder();
    const QStringList order = restoreOrder(current, held);
    readTables(*parser, plan.parserAfterMeta, QSet<QString>(order.cbegin(), order.cend()),
               QSet<QString>(current.cbegin(), current.cend()),
               [&](const QString &table) { return std::make_unique<TableRows>(nullptr, dialect, table, catalog.typedColumns(table)); },
               [](const QString &, int) {});
    // What only the schema itself checks (its CHECK lists, unique keys and the references
    // between the file's rows): the rows go into a scratch copy of the schema, which is then
    // thrown away, so a file that import accepts is one that restore accepts.
    ScratchDatabase scratch;
    SnapshotRestorer().restoreInto(scratch.connection(), SqlDialect::Sqlite, open);
    return plan.meta;
}

void SnapshotRestorer::refill(QueuedConnection &connection, SqlDialect dialect, const Plan &plan, JsonPullParser &parser,
                              const BackupProgressCallback &progress, Result &result)
{
    const QSet<QString> held(plan.tables.cbegin(), plan.tables.cend());
    try {
        const SchemaCatalog catalog = SchemaCatalog::of(connection, dialect);
        const QStringList current = catalog.referenceOrder();
        const QStringList order = restoreOrder(current, held);

        // Every row also lands in its random-uuid index: with the small default page cache
        // nearly each insert would evict and re-read a page through the log. A larger cache
        // for the restore only, given back however it ends.
        struct CacheBack
        {
            QueuedConnection *connection = nullptr;
            qint64 size = 0;
            ~CacheBack()
            {
                try {
                    if (connection)
                        connection->execute(QStringLiteral("PRAGMA cache_size = %1").arg(size));
                } catch (...) {
                }
            }
        } cacheBack;
        if (dialect != SqlDialect::Mysql) {
            cacheBack.size = connection.select(QStringLiteral("PRAGMA cache_size")).value(0).value(0).toLongLong();
            connection.execute(QStringLiteral("PRAGMA cache_size = %1").arg(-RestoreCacheKiB));
            cacheBack.connection = &connection;
        }
        const qint64 packetBytes = dialect == SqlDialect::Mysql
                                       ? connection.select(QStringLiteral("SELECT @@max_allowed_packet AS packet"))
                                             .value(0)
                                             .value(0)
                                             .toLongLong()
                                       : 0;
        const QSet<QString> refilling(order.cbegin(), order.cend());
        std::optional<DerivedIndexPause> paused;
        std::optional<ReferenceTally> tally;
        if (dialect != SqlDialect::Mysql)
            paused.emplace(connection, refilling);
        else
            tally.emplace(catalog, order);
        for (auto it = order.crbegin(); it != order.crend(); ++it)
            connection.execute(QStringLiteral("DELETE FROM %1").arg(SchemaCatalog::quoted(*it, dialect)));

        result.tables = readTables(
            parser, plan.parserAfterMeta, refilling, QSet<QString>(current.cbegin(), current.cend()),
            [&](const QString &table) {
                if (tally)
                    tally->begin(table);
                return std::make_unique<TableRows>(&connection, dialect, table, catalog.typedColumns(table), packetBytes,
                                                   tally ? &*tally : nullptr);
            },
            [&](const QString &table, int done) {
                if (tally)
                    tally->end();
                reportProgress(progress, {QStringLiteral("restore"), done, int(order.size()), table, {}});
            });
        if (paused) {
            // An index is sorted in memory up to the page cache's size before it goes through
            // temporary files: with a small cache for the sorting the two never add up.
            connection.execute(QStringLiteral("PRAGMA cache_size = %1").arg(-IndexSortCacheKiB));
            paused->resume();
        }
        const auto broken = brokenReference(connection, dialect, catalog, order, tally ? &*tally : nullptr);
        if (!broken.first.isEmpty())
            throw errorWithValues(tr_key("The backup is inconsistent: rows of table \"{table}\" refer to missing rows "
                                         "of table \"{parent}\""),
                                  {{QStringLiteral("table"), broken.first}, {QStringLiteral("parent"), broken.second}},
                                  QStringLiteral("BACKUP_INCONSISTENT"));
        // The kept summaries are no part of a snapshot: made again from the restored documents.
        productdays::rebuild(connection, dialect);
    } catch (const SqlError &error) {
        // The parser cannot go back: a database failure leaves as an AppError, so that no
        // retry of the transaction runs the body again.
        throw FailureText::carried(error, QStringLiteral("RESTORE_FAILED"));
    }
}

bool SnapshotRestorer::refillThroughScratch(QueuedConnection &connection, const Plan &plan, JsonPullParser &parser,
                                            const BackupProgressCallback &progress, Result &result)
{
    const auto inconsistent = [](const QPair<QString, QString> &broken) {
        if (!broken.first.isEmpty())
            throw errorWithValues(tr_key("The backup is inconsistent: rows of table \"{table}\" refer to missing rows "
                                         "of table \"{parent}\""),
                                  {{QStringLiteral("table"), broken.first}, {QStringLiteral("parent"), broken.second}},
                                  QStringLiteral("BACKUP_INCONSISTENT"));
    };
    const QSet<QString> held(plan.tables.cbegin(), plan.tables.cend());
    try {
        const SchemaCatalog catalog = SchemaCatalog::of(connection, SqlDialect::Sqlite);
        const QStringList current = catalog.referenceOrder();
        const QStringList order = restoreOrder(current, held);
        if (!RefillScratch::suits(connection, order))
            return false;
        RefillScratch scratch(connection, order, plan.meta.value(QStringLiteral("counts")).toObject());
        const QSet<QString> refilling(order.cbegin(), order.cend());
        try {
            result.tables = readTables(
                parser, plan.parserAfterMeta, refilling, QSet<QString>(current.cbegin(), current.cend()),
                [&](const QString &table) {
                    const QList<SchemaColumn> columns = catalog.typedColumns(table);
                    return std::make_unique<TableRows>(scratch.writerFor(table, columns), table, columns);
                },
                [&](const QString &table, int done) {
                    reportProgress(progress, {QStringLiteral("restore"), done, int(order.size()), table, {}});
                });
        } catch (...) {
            // A row written before the one that stopped the reading may have been refused.
            scratch.throwFirstRefusal();
            throw;
        }
        inconsistent(scratch.finish());
        scratch.replace();
    } catch (const SqlError &error) {
        throw FailureText::carried(error, QStringLiteral("RESTORE_FAILED"));
    }
    return true;
}

SnapshotRestorer::Result SnapshotRestorer::restore(const OpenText &open, const BackupProgressCallback &progress)
{
    std::unique_ptr<JsonPullParser> parser;
    const Plan plan = readPlan(open, parser);
    const SqlDialect dialect = dbDialect();

    Result result;
    result.rowCount = plan.meta.value(QStringLiteral("rowCount"));
    if (!result.rowCount.isDouble())
        result.rowCount = QJsonValue();

    // Foreign keys are off for the restore's turn of the queue (SQLite can only change them
    // outside a transaction): the tables are emptied without firing any referential action and
    // refilled in the file's order, and every reference is checked once before COMMIT.
    const auto shared = QueryBuilder::open();
    AccessQueue::Turn turn(shared->queue());
    if (QueryBuilder::inTransaction())
        throw AppError(tr_key("A restore cannot run inside a transaction"), QStringLiteral("RESTORE_NESTED"));
    ForeignKeysOff keysOff(*shared, dialect);
    if (dialect != SqlDialect::Mysql && refillThroughScratch(*shared, plan, *parser, progress, result))
        return result;
    QueryBuilder::transaction([&](QueuedConnection &connection) { refill(connection, dialect, plan, *parser, progress, result); });
    return result;
}

SnapshotRestorer::Result SnapshotRestorer::restoreInto(QueuedConnection &connection, SqlDialect dialect, const OpenText &open,
                                                       const BackupProgressCallback &progress)
{
    std::unique_ptr<JsonPullParser> parser;
    const Plan plan = readPlan(open, parser);
    Result result;
    result.rowCount = plan.meta.value(QStringLiteral("rowCount"));
    if (!result.rowCount.isDouble())
        result.rowCount = QJsonValue();
    ForeignKeysOff keysOff(connection, dialect);
    connection.execute(dialect == SqlDialect::Mysql ? QStringLiteral("START TRANSACTION") : QStringLiteral("BEGIN IMMEDIATE"));
    try {
        refill(connection, dialect, plan, *parser, progress, result);
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            connection.execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    return result;
}
