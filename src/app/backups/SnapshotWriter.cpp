#include "app/backups/SnapshotWriter.h"

#include "app/backups/SchemaCatalog.h"
#include "app/backups/SnapshotReadConnection.h"
#include "app/data/DbDriver.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace {

// Compact JSON text gathered in a buffer and handed on in large pieces.
class JsonOut
{
public:
    explicit JsonOut(const SnapshotWriter::Sink &sink) : m_sink(sink) { m_buffer.reserve(Flush + 4096); }
    ~JsonOut() = default;

    void raw(QByteArrayView text)
    {
        m_buffer.append(text.data(), text.size());
        maybeFlush();
    }
    void ch(char c) { m_buffer.append(c); }
    void string(const char *utf8, qsizetype length)
    {
        static const char hex[] = "0123456789abcdef";
        m_buffer.append('"');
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
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        m_buffer.append(text, end - text);
    }
    void real(double value)
    {
        if (!std::isfinite(value)) {
            m_buffer.append("null");
            return;
        }
        char text[40];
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
        m_buffer.resize(0);
    }

private:
    static constexpr qsizetype Flush = 256 * 1024;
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
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        out.string(text, sqlite3_column_bytes(stmt, column));
        break;
    }
    case SQLITE_BLOB: {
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

} // namespace

SnapshotWriter::SnapshotWriter(QString databasePath) : m_path(std::move(databasePath)) {}

QJsonObject SnapshotWriter::write(const Sink &sink, const BackupProgressCallback &progress,
                                  const std::function<void(const QJsonObject &)> &metaReady)
{
    SnapshotReadConnection db(m_path);
    db.begin();
    // The snapshot is always of this build's SQLite file.
    const SchemaCatalog catalog(SchemaReader(
        SqlDialect::Sqlite, [&](const QString &sql, const QStringList &values) { return db.texts(sql, values); }));
    const QStringList order = catalog.referenceOrder();

    // Counts first, in the same view as the rows, so the meta leads the text.
    QJsonObject counts;
    qint64 rowCount = 0;
    for (const QString &table : order) {
        const qint64 n = db.texts(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SchemaCatalog::quoted(table))).value(0).value(0).toLongLong();
        counts.insert(table, n);
        rowCount += n;
    }
    QString schemaVersion;
    try {
        schemaVersion = db.texts(QStringLiteral("SELECT name FROM migrations ORDER BY id DESC LIMIT 1")).value(0).value(0);
    } catch (const std::exception &) {
    }

    QJsonObject meta{
        {QStringLiteral("format"), QLatin1String(Format)},
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("app"), QStringLiteral("quvenda")},
        {QStringLiteral("appVersion"), textOrNull(QCoreApplication::applicationVersion())},
        {QStringLiteral("driver"), dbDriver()},
        {QStringLiteral("dialect"), dialectName(dbDialect())},
        {QStringLiteral("schemaVersion"), textOrNull(schemaVersion)},
        {QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("tableOrder"), QJsonArray::fromStringList(order)},
        {QStringLiteral("counts"), counts},
        {QStringLiteral("rowCount"), rowCount},
    };

    if (metaReady)
        metaReady(meta);
    JsonOut out(sink);
    out.raw("{\"meta\":");
    out.raw(QJsonDocument(meta).toJson(QJsonDocument::Compact));
    out.raw(",\"tables\":{");
    int done = 0;
    for (const QString &table : order) {
        if (done)
            out.ch(',');
        const QByteArray name = table.toUtf8();
        out.string(name.constData(), name.size());
        out.raw(":[");
        QList<QByteArray> keys; // each column's quoted name and colon, made once per table
        bool firstRow = true;
        db.forEachRow(QStringLiteral("SELECT * FROM %1").arg(SchemaCatalog::quoted(table)), [&](sqlite3_stmt *stmt) {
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
            out.ch(firstRow ? '{' : ',');
            if (!firstRow)
                out.ch('{');
            firstRow = false;
            for (int i = 0; i < columns; ++i) {
                if (i)
                    out.ch(',');
                out.raw(keys.at(i));
                writeValue(out, stmt, i);
            }
            out.ch('}');
            out.maybeFlush();
        });
        out.ch(']');
        ++done;
        reportProgress(progress, {QStringLiteral("snapshot"), done, int(order.size()), table, {}});
    }
    out.raw("}}");
    out.flush();
    return meta;
}
