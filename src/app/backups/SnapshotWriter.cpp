/*
 * Reads a whole database in one consistent view and streams it out as a single JSON text. write()
 * opens either a SQLite file or a server connection, puts one query function over it for the
 * catalog, the counts and the schema version, then walks the tables in reference order. Rows go
 * cell by cell into a JsonOut, which gathers text and passes it to the sink in large pieces. All
 * reads of one run share the same connection and transaction, so the counts in the meta match the
 * rows that follow.
 */
#include "app/backups/SnapshotWriter.h"

#include "app/backups/SchemaCatalog.h"
#include "app/backups/SnapshotReadConnection.h"
#include "app/core/Clock.h"
#include "app/data/DbDriver.h"
#include "host/sql/SqlConnection.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Compact JSON text gathered in a buffer and handed on in large pieces.
class JsonOut
{
public:
    // The reserve exceeds Flush because the size is tested after an append, so the buffer runs
    // past the limit by the last piece.
    explicit JsonOut(const SnapshotWriter::Sink &sink) : m_sink(sink) { m_buffer.reserve(Flush + 4096); }
    // Text still in the buffer is dropped here, so whoever uses a JsonOut must end with flush().
    ~JsonOut() = default;

    void raw(QByteArrayView text)
    {
        m_buffer.append(text.data(), text.size());
        maybeFlush();
    }
    // Appends without testing the size, as integer() and real() do; a loop made of these alone
    // needs its own maybeFlush().
    void ch(char c) { m_buffer.append(c); }
    void string(const char *utf8, qsizetype length)
    {
        static const char hex[] = "0123456789abcdef";
        m_buffer.append('"');
        // Plain bytes are copied in runs, not one by one: for a"b the run a goes out at the quote,
        // then the escape, and the b after the loop. The unsigned value keeps UTF-8 bytes above
        // 0x7F out of the control range, so they pass unchanged.
        const char *run = utf8;
        for (qsizetype i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_buffer.append(run, utf8 + i - run);
            run = utf8 + i + 1;
            switch (c) {
            case '"': m_buffer.append("\\\""); break;
            case '\\': m_buffer.append("\\\\"); break;
            case '\n': m_buffer.append("\\n"); break;
            case '\r': m_buffer.append("\\r"); break;
            case '\t': m_buffer.append("\\t"); break;
            default: {
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                m_buffer.append(escaped, 6);
            }
            }
        }
        m_buffer.append(run, utf8 + length - run);
        m_buffer.append('"');
        maybeFlush();
    }
    void integer(qint64 value)
    {
        // The longest qint64, -9223372036854775808, takes 20 characters, so the conversion cannot
        // run out of room.
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        m_buffer.append(text, end - text);
    }
    void real(double value)
    {
        // JSON has no notation for infinity or NaN.
        if (!std::isfinite(value)) {
            m_buffer.append("null");
            return;
        }
        char text[40];
        // Without a precision to_chars gives the shortest text that reads back as the same double,
        // at most 24 characters, which leaves room for the two added below. 5.0 prints as 5 and
        // becomes 5.0, while 1e+20 already has its exponent and stays.
        char *end = std::to_chars(text, text + sizeof text, value).ptr;
        // A real that prints like an integer keeps a fraction, so it reads back as a real.
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E' || c == 'n' || c == 'i'; }) == end) {
            *end++ = '.';
            *end++ = '0';
        }
        m_buffer.append(text, end - text);
    }
    void maybeFlush()
    {
        if (m_buffer.size() >= Flush)
            flush();
    }
    void flush()
    {
        if (!m_buffer.isEmpty())
            m_sink(m_buffer);
        // Emptied by resize so that the reserved storage serves the next piece. The sink is handed
        // a view of this buffer, so it must use or copy the bytes before it returns.
        m_buffer.resize(0);
    }

private:
    static constexpr qsizetype Flush = 256 * 1024;
    // Held by value: RowKeys::make() and the SQLite branch of write() pass a lambda, whose
    // temporary std::function is gone once the constructor returns.
    SnapshotWriter::Sink m_sink;
    QByteArray m_buffer;
};

void writeValue(JsonOut &out, sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        out.integer(sqlite3_column_int64(stmt, column));
        break;
    case SQLITE_FLOAT:
        out.real(sqlite3_column_double(stmt, column));
        break;
    case SQLITE_TEXT: {
        // The text is fetched before its length, the order SQLite asks for. Taking the length from
        // sqlite3_column_bytes keeps a text with a zero byte inside it whole.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        out.string(text, sqlite3_column_bytes(stmt, column));
        break;
    }
    case SQLITE_BLOB: {
        // An empty blob comes back as a null pointer with size 0; the loop then does not run and
        // the value is written as [].
        const auto *bytes = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        out.ch('[');
        for (int i = 0; i < size; ++i) {
            if (i)
                out.ch(',');
            out.integer(bytes[i]);
        }
        out.ch(']');
        break;
    }
    default:
        out.raw("null");
    }
}

QJsonValue textOrNull(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

// One server value as the SQLite side writes it: integers, reals with a fraction, text, null,
// bytes as a list of byte values.
void writeVariant(JsonOut &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out.raw("null");
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        out.integer(value.toLongLong());
        break;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::ULong: {
        const qulonglong n = value.toULongLong();
        // Above the signed range the value goes out as a real, since integer() takes a qint64:
        // 9223372036854775807 is still an integer, one more becomes a double.
        if (n > qulonglong(std::numeric_limits<qint64>::max()))
            out.real(double(n));
        else
            out.integer(qint64(n));
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        out.real(value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        out.ch('[');
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (i)
                out.ch(',');
            out.integer(static_cast<unsigned char>(bytes.at(i)));
        }
        out.ch(']');
        break;
    }
    default: {
        if (value.isNull()) {
            out.raw("null");
            break;
        }
        // Whatever type has no case above, texts and dates among them, is written in its string
        // form.
        const QByteArray text = value.toString().toUtf8();
        out.string(text.constData(), text.size());
    }
    }
}

// The rows of a server read, each column's key quoted once per table.
class RowKeys
{
public:
    const QByteArray &at(int i) const { return m_keys.at(i); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    // Called once per instance, while isEmpty() holds, because the keys are appended. Their order
    // is that of the row's columns, so at(i) belongs to the row's value i.
    void make(const QStringList &names)
    {
        for (const QString &column : names) {
            QByteArray key;
            JsonOut keyOut([&](QByteArrayView piece) { key.append(piece.data(), piece.size()); });
            const QByteArray utf8 = column.toUtf8();
            keyOut.string(utf8.constData(), utf8.size());
            keyOut.flush();
            m_keys.append(key + ':');
        }
    }

private:
    QList<QByteArray> m_keys;
};

QList<QStringList> textRows(const SqlRows &rows)
{
    QList<QStringList> texts;
    for (const SqlRow &row : rows) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i)
            cells.append(row.value(i).toString());
        texts.append(std::move(cells));
    }
    return texts;
}

// A server connection of its own holding one consistent read (REPEATABLE READ, the snapshot
// taken at START), so the tills' writes neither wait for the backup nor show up half-way.
class ServerRead
{
public:
    ServerRead() : m_connection(SqlConnection::open(connectionUrl()))
    {
        // The level is set first because it governs transactions begun afterwards, and the server
        // honours WITH CONSISTENT SNAPSHOT at this level.
        m_connection->execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        m_connection->execute(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"));
    }
    ~ServerRead()
    {
        // The transaction has read and changed nothing, so a failed ROLLBACK loses nothing; an
        // exception leaving a destructor would end the program.
        try {
            m_connection->execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
    ServerRead(const ServerRead &) = delete;
    ServerRead &operator=(const ServerRead &) = delete;

    QList<QStringList> texts(const QString &sql, const QStringList &values)
    {
        SqlValues bound;
        for (const QString &value : values)
            bound.append(value);
        return textRows(m_connection->select(sql, bound));
    }

    // Every row of a table, a page at a time in id order where the table has an id, so a
    // large table never sits in memory whole.
    void forEachRow(const QString &table, const QStringList &columns, const std::function<void(const SqlRow &)> &row)
    {
        const QString name = SchemaCatalog::quoted(table, SqlDialect::Mysql);
        if (!columns.contains(QLatin1String("id"))) {
            for (const SqlRow &r : m_connection->select(QStringLiteral("SELECT * FROM %1").arg(name)))
                row(r);
            return;
        }
        // Each page starts after the last id seen instead of at an offset, so later pages cost no
        // more than the first. This relies on ids that are not repeated: an equal id on the far
        // side of a page edge would be passed over.
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE `id` > ? ORDER BY `id` LIMIT %2").arg(name).arg(PageRows);
        QVariant after = qint64(std::numeric_limits<qint64>::min());
        for (;;) {
            const SqlRows page = m_connection->select(sql, {after});
            for (const SqlRow &r : page)
                row(r);
            // A short page is the last one. 4500 rows come as 2000, 2000 and 500; 4000 rows need a
            // third, empty page, which returns here before last() is asked for a row.
            if (page.size() < PageRows)
                return;
            after = page.last().value(QStringLiteral("id"));
        }
    }

private:
    static constexpr int PageRows = 2000;
    std::unique_ptr<SqlConnection> m_connection;
};

} // namespace

SnapshotWriter::SnapshotWriter(QString databasePath, SqlDialect dialect) : m_path(std::move(databasePath)), m_dialect(dialect) {}

QJsonObject SnapshotWriter::write(const Sink &sink, const BackupProgressCallback &progress,
                                  const std::function<void(const QJsonObject &)> &metaReady)
{
    const SqlDialect dialect = m_dialect;
    // One of the two is set, and later code tells the source by testing server. Both are declared
    // ahead of query, whose lambdas refer to them, so they outlive it.
    std::unique_ptr<SnapshotReadConnection> file;
    std::unique_ptr<ServerRead> server;
    SchemaReader::Query query;
    if (dialect == SqlDialect::Mysql) {
        server = std::make_unique<ServerRead>();
        query = [&](const QString &sql, const QStringList &values) { return server->texts(sql, values); };
    } else {
        file = std::make_unique<SnapshotReadConnection>(m_path);
        file->begin();
        // A damaged file is never written over good backups (retention would then delete them).
        file->requireIntact();
        query = [&](const QString &sql, const QStringList &values) { return file->texts(sql, values); };
    }
    const SchemaCatalog catalog(dialect, query);
    const QStringList order = catalog.referenceOrder();

    // Counts first, in the same view as the rows, so the meta leads the text.
    QJsonObject counts;
    qint64 rowCount = 0;
    for (const QString &table : order) {
        // A result without rows falls through value(0) twice to an empty string and counts as 0.
        const qint64 n = query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SchemaCatalog::quoted(table, dialect)), {})
                             .value(0)
                             .value(0)
                             .toLongLong();
        counts.insert(table, n);
        rowCount += n;
    }
    QString schemaVersion;
    // A database without a readable migrations table is still written; its schemaVersion is then
    // null.
    try {
        schemaVersion = query(QStringLiteral("SELECT name FROM migrations ORDER BY id DESC LIMIT 1"), {}).value(0).value(0);
    } catch (const std::exception &) {
    }

    // QJsonObject keeps its keys sorted, so neither this order nor that of counts survives into
    // the text. The reference order therefore travels separately as the tableOrder array.
    QJsonObject meta{
        {QStringLiteral("format"), QLatin1String(Format)},
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("app"), QStringLiteral("quvenda")},
        {QStringLiteral("appVersion"), textOrNull(QCoreApplication::applicationVersion())},
        {QStringLiteral("driver"), dbDriver()},
        {QStringLiteral("dialect"), dialectName(dialect)},
        {QStringLiteral("schemaVersion"), textOrNull(schemaVersion)},
        {QStringLiteral("createdAt"), Clock::current().now().toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("tableOrder"), QJsonArray::fromStringList(order)},
        {QStringLiteral("counts"), counts},
        {QStringLiteral("rowCount"), rowCount},
    };

    // An exception from metaReady stops the run while the sink has received nothing. One thrown
    // later can leave it with a truncated JSON text, as pieces may already have been handed over.
    if (metaReady)
        metaReady(meta);
    JsonOut out(sink);
    out.raw("{\"meta\":");
    out.raw(QJsonDocument(meta).toJson(QJsonDocument::Compact));
    out.raw(",\"tables\":{");
    // Serves both as the comma test, 0 before the first table, and as the number of finished
    // tables reported to progress.
    int done = 0;
    for (const QString &table : order) {
        if (done)
            out.ch(',');
        const QByteArray name = table.toUtf8();
        out.string(name.constData(), name.size());
        out.raw(":[");
        bool firstRow = true;
        // The comma goes before each row but the first, since the number of rows still to come is
        // not known: two rows give [{...},{...}], none gives [].
        const auto openRow = [&] {
            out.ch(firstRow ? '{' : ',');
            if (!firstRow)
                out.ch('{');
            firstRow = false;
        };
        if (server) {
            RowKeys keys;
            server->forEachRow(table, catalog.columns(table), [&](const SqlRow &row) {
                // Made at the first row, where the column names arrive in the same order as the
                // values. A table without rows needs no keys.
                if (keys.isEmpty())
                    keys.make(row.columns());
                openRow();
                for (int i = 0; i < row.size(); ++i) {
                    if (i)
                        out.ch(',');
                    out.raw(keys.at(i));
                    writeVariant(out, row.value(i));
                }
                out.ch('}');
                out.maybeFlush();
            });
        } else {
            QList<QByteArray> keys; // each column's quoted name and colon, made once per table
            file->forEachRow(QStringLiteral("SELECT * FROM %1").arg(SchemaCatalog::quoted(table, SqlDialect::Sqlite)), [&](sqlite3_stmt *stmt) {
                const int columns = sqlite3_column_count(stmt);
                if (keys.isEmpty()) {
                    for (int i = 0; i < columns; ++i) {
                        QByteArray key;
                        JsonOut keyOut([&](QByteArrayView piece) { key.append(piece.data(), piece.size()); });
                        const char *column = sqlite3_column_name(stmt, i);
                        keyOut.string(column, qsizetype(strlen(column)));
                        keyOut.flush();
                        keys.append(key + ':');
                    }
                }
                openRow();
                for (int i = 0; i < columns; ++i) {
                    if (i)
                        out.ch(',');
                    out.raw(keys.at(i));
                    writeValue(out, stmt, i);
                }
                out.ch('}');
                // The last cell may have been a number or a blob, which do not test the buffer
                // size themselves.
                out.maybeFlush();
            });
        }
        out.ch(']');
        ++done;
        reportProgress(progress, {QStringLiteral("snapshot"), done, int(order.size()), table, {}});
    }
    out.raw("}}");
    // Hands on the remainder, which is below the flush size and would otherwise be lost with the
    // buffer.
    out.flush();
    return meta;
}
