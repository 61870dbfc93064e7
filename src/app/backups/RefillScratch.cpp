#include "app/backups/RefillScratch.h"

#include "app/backups/DerivedIndexPause.h"
#include "app/backups/SchemaCatalog.h"
#include "app/backups/SnapshotRestorer.h"
#include "app/core/AppError.h"
#include "app/data/ProductDaySummary.h"
#include "host/sql/SqlService.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

// The database as the file's connection reads it, and a table's own file.
constexpr char Source[] = "restore_source";
constexpr char Part[] = "restore_part";
// The page cache of the file and of each table's file: their rows are appended, their
// indexes sorted; nothing is looked up at random in them.
constexpr int PartCacheKiB = 2 * 1024;
// Tables written at once, each by a thread of its own beside the snapshot's reader.
constexpr int MaxWriters = 8;
// The documents the kept sales summary is made from, read from their own files.
constexpr const char *SummarySources[] = {"sales", "sale_items", "sale_returns", "sale_return_items"};

QString quoted(const QString &name) { return SchemaCatalog::quoted(name, SqlDialect::Sqlite); }

// The database's file, empty for a database without one.
QString fileOf(QueuedConnection &database)
{
    for (const SqlRow &row : database.select(QStringLiteral("PRAGMA database_list")))
        if (row.text(QStringLiteral("name")) == QLatin1String("main"))
            return row.text(QStringLiteral("file"));
    return {};
}

bool isVirtual(const QString &sql) { return sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive); }

SqlRows objectsOf(QueuedConnection &database)
{
    return database.select(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
}

QSet<QString> plainIndexes(QueuedConnection &database, const QString &table)
{
    QSet<QString> names;
    for (const SqlRow &index : database.select(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table))))
        if (index.toInt(QStringLiteral("unique")) == 0 && index.text(QStringLiteral("origin")) == QLatin1String("c"))
            names.insert(index.text(QStringLiteral("name")));
    return names;
}

qint64 pragmaNumber(QueuedConnection &database, const char *name)
{
    return database.select(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))).value(0).toInt(0);
}

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The table's statement without the UNIQUE of its column definitions (each then made as an
// index of its own once the rows are in). Table constraints, named constraints and those
// with a conflict clause stay as they are; quoted names, texts and comments are read over.
QString withoutColumnUniques(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    QString last, beforeLast; // the two significant tokens before
    int depth = 0;
    const qsizetype n = sql.size();
    const auto skipSpace = [&](qsizetype at) {
        while (at < n && sql[at].isSpace())
            ++at;
        return at;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            while (end < n && !(sql[end] == close && !(close != u']' && end + 1 < n && sql[end + 1] == close)))
                end += sql[end] == close ? 2 : 1;
            end = std::min(n, end + 1);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            end = sql.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            out += sql.mid(i, end - i);
            i = end;
            continue;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            end = sql.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            out += sql.mid(i, end - i);
            i = end;
            continue;
        } else if (c.isSpace()) {
            out += c;
            ++i;
            continue;
        } else if (isWordCharacter(c)) {
            while (end < n && isWordCharacter(sql[end]))
                ++end;
            const QString word = sql.mid(i, end - i);
            if (depth == 1 && word.compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0 && last != QLatin1String(",")
                && last != QLatin1String("(") && beforeLast.compare(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive) != 0) {
                const qsizetype next = skipSpace(end);
                const bool conflictClause = sql.mid(next, 2).compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0
                                            && (next + 2 >= n || !isWordCharacter(sql[next + 2]));
                if (!conflictClause) {
                    i = end;
                    continue;
                }
            }
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        }
        const QString token = sql.mid(i, end - i);
        out += token;
        beforeLast = last;
        last = token;
        i = end;
    }
    return out;
}

// How the table's file is made: the unique keys of a table whose rows carry their rowid as
// `id` (the name a refused row is known by) are checked once the rows are in.
TablePartWriter::Schema partSchema(QueuedConnection &database, const QString &table, const QString &sql,
                                   const QHash<QString, QString> &indexSql, const QStringList &pragmas)
{
    TablePartWriter::Schema schema;
    schema.table = table;
    schema.pragmas = pragmas;
    int keys = 0;
    bool idIsRowid = false;
    for (const SqlRow &column : database.select(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)))) {
        if (column.toInt(QStringLiteral("pk")) == 0)
            continue;
        ++keys;
        idIsRowid = column.text(QStringLiteral("name")).compare(QLatin1String("id"), Qt::CaseInsensitive) == 0
                    && column.text(QStringLiteral("type")).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }
    const bool deferring = keys == 1 && idIsRowid && !sql.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
    schema.tableSql = sql;
    schema.createTable = deferring ? withoutColumnUniques(sql) : sql;
    for (const SqlRow &index : database.select(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table)))) {
        const QString name = index.text(QStringLiteral("name"));
        const QString origin = index.text(QStringLiteral("origin"));
        if (index.toInt(QStringLiteral("unique")) == 0) {
            if (origin == QLatin1String("c"))
                schema.after.append(indexSql.value(name));
            continue;
        }
        if (origin == QLatin1String("pk"))
            continue;
        TablePartWriter::UniqueKey key;
        bool plainColumns = index.toInt(QStringLiteral("partial")) == 0;
        for (const SqlRow &column :
             database.select(QStringLiteral("SELECT cid, name, coll, desc FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
                             {name})) {
            plainColumns = plainColumns && column.toInt(QStringLiteral("cid")) >= 0 && column.toInt(QStringLiteral("desc")) == 0;
            key.columns.append({column.text(QStringLiteral("name")), column.text(QStringLiteral("coll"))});
        }
        if (origin == QLatin1String("c"))
            key.sql = indexSql.value(name);
        else
            key.constraintIndex = name;
        if (deferring && plainColumns)
            schema.unique.append(key);
        else if (origin == QLatin1String("c"))
            schema.before.append(key.sql);
    }
    return schema;
}

} // namespace

bool RefillScratch::suits(QueuedConnection &database, const QStringList &tables)
{
    if (tables.isEmpty() || fileOf(database).isEmpty())
        return false;
    const QSet<QString> refilled(tables.cbegin(), tables.cend());
    int found = 0;
    for (const SqlRow &object : objectsOf(database)) {
        const QString name = object.text(QStringLiteral("name"));
        const QString sql = object.text(QStringLiteral("sql"));
        if (object.text(QStringLiteral("type")) != QLatin1String("table"))
            continue;
        if (name.startsWith(QLatin1String("sqlite_stat")))
            return false;
        if (isVirtual(sql) && !refilled.contains(DerivedIndexPause::contentTable(sql)))
            return false;
        if (refilled.contains(name)) {
            if (isVirtual(sql))
                return false;
            ++found;
        }
    }
    return found == tables.size() && DerivedIndexPause::onlySearchTriggers(database, refilled);
}

RefillScratch::RefillScratch(QueuedConnection &database, const QStringList &tables, const QJsonObject &declaredRows)
    : m_database(database), m_refilled(tables.cbegin(), tables.cend()),
      m_dir(QFileInfo(fileOf(database)).absolutePath() + QStringLiteral("/.restore-XXXXXX"))
{
    if (!m_dir.isValid())
        throw AppError(QStringLiteral("No folder for the restore beside the database: %1").arg(m_dir.errorString()),
                       QStringLiteral("RESTORE_FAILED"));
    const QString summary = QString::fromLatin1(productdays::Table);
    const SqlRows objects = objectsOf(database);
    QSet<QString> later;
    QHash<QString, QString> indexSql;
    for (const SqlRow &object : objects) {
        const QString name = object.text(QStringLiteral("name"));
        if (object.text(QStringLiteral("type")) == QLatin1String("index"))
            indexSql.insert(name, object.text(QStringLiteral("sql")));
        if (object.text(QStringLiteral("type")) != QLatin1String("table"))
            continue;
        m_summary = m_summary || name == summary;
        if (name == summary)
            later.unite(plainIndexes(database, name));
    }
    m_maxWriters = std::clamp(QThread::idealThreadCount() - 1, 1, MaxWriters);
    // The largest table's plain indexes are the longest work of any one file: sorted in its
    // own file and then copied, they would hold back the end of the restore; made in this
    // file once its rows are in, they are sorted while other tables go on being read and
    // written, and copied never. (How many rows a table has is only what the backup says;
    // the summary's documents keep theirs, which the summary reads them by.)
    double most = 0;
    for (const QString &table : tables)
        if (const double rows = declaredRows.value(table).toDouble();
            rows > most && std::find(std::begin(SummarySources), std::end(SummarySources), table) == std::end(SummarySources))
            most = rows, m_largest = table;

    m_file = m_dir.filePath(QStringLiteral("restored.db"));
    SqlService &service = SqlService::instance();
    m_key = service.load(QStringLiteral("sqlite:") + m_file);
    m_connection = std::make_unique<QueuedConnection>(m_key, service.hold(m_key), m_queue);
    // The header as the database's (the pages must be of its size to go across whole); no
    // journal and no waiting for the disk: a failure throws the whole file away.
    const QString encoding =
        QStringLiteral("PRAGMA encoding = '%1'").arg(database.select(QStringLiteral("PRAGMA encoding")).value(0).text(0));
    const QStringList settings{QStringLiteral("PRAGMA journal_mode = OFF"), QStringLiteral("PRAGMA synchronous = OFF"),
                               QStringLiteral("PRAGMA foreign_keys = OFF"),
                               QStringLiteral("PRAGMA cache_size = %1").arg(-PartCacheKiB)};
    run(QStringList{QStringLiteral("PRAGMA page_size = %1").arg(pragmaNumber(database, "page_size")),
                    QStringLiteral("PRAGMA auto_vacuum = %1").arg(pragmaNumber(database, "auto_vacuum")), encoding,
                    QStringLiteral("PRAGMA threads = %1").arg(TablePartWriter::SortThreads)}
        + settings);
    m_sourceFile = fileOf(database);
    m_connection->execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(Source)), {m_sourceFile});

    // Every object in the database's order, each by its own statement: the tables and their
    // indexes now (a refilled table's records and index entries come whole from its own
    // file), a virtual table with the tables it makes for itself; the summary's plain indexes
    // once it is made, triggers and views last.
    for (const SqlRow &object : objects) {
        const QString type = object.text(QStringLiteral("type"));
        const QString name = object.text(QStringLiteral("name"));
        const QString sql = object.text(QStringLiteral("sql"));
        if (sql.isEmpty() || name.startsWith(QLatin1String("sqlite_")))
            continue;
        if (type == QLatin1String("table")) {
            if (isVirtual(sql)) {
                m_searchIndexes.append(name);
            } else if (!m_connection->select(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = ?"), {name})
                            .isEmpty()) {
                continue; // made by its virtual table
            } else if (!m_refilled.contains(name) && name != summary) {
                m_kept.append(name);
            } else if (name == summary) {
                m_summarySql = sql;
            } else if (m_refilled.contains(name)) {
                m_parts.insert(name, partSchema(database, name, sql, indexSql, QStringList{encoding} + settings));
            }
            m_connection->execute(sql);
        } else if (type == QLatin1String("index") && later.contains(name)) {
            m_summaryIndexes.append(sql);
        } else if (type == QLatin1String("index") && object.text(QStringLiteral("tbl_name")) == m_largest
                   && m_parts.value(m_largest).after.contains(sql)) {
            m_laterIndexes.append(sql);
            m_parts[m_largest].after.removeOne(sql);
        } else if (type == QLatin1String("index")) {
            m_connection->execute(sql);
        } else {
            m_last.append(sql);
        }
    }
    const SchemaCatalog catalog = SchemaCatalog::of(database, SqlDialect::Sqlite);
    for (const QString &table : catalog.tables())
        if (!catalog.foreignKeys(table).isEmpty())
            m_referring.append(table);
    if (m_summary)
        for (const char *table : SummarySources)
            if (m_refilled.contains(QLatin1String(table)))
                m_summarySources.append(QLatin1String(table));
    m_assembler = std::thread([this] { assembleFinished(); });
}

RefillScratch::~RefillScratch()
{
    // The writers stop first: the last of the summary's tables to finish starts the summary.
    stopAssembling();
    for (const auto &writer : m_writers)
        writer->cancel();
    if (m_summarizer.joinable())
        m_summarizer.join();
    m_writers.clear();
    m_connection.reset();
    if (!m_key.isEmpty())
        SqlService::instance().close(m_key);
}

void RefillScratch::run(const QStringList &statements)
{
    for (const QString &statement : statements)
        m_connection->execute(statement);
}

TablePartWriter &RefillScratch::writerFor(const QString &table, const QList<SchemaColumn> &columns)
{
    for (size_t i = 0; i < m_writers.size(); ++i)
        if (m_writers[i]->failed())
            waitInOrder(i);
    // No more writers at work than the machine has cores to spare beside the reader.
    const auto busy = [&] {
        return std::count_if(m_writers.cbegin(), m_writers.cend(), [](const auto &writer) { return !writer->finished(); });
    };
    for (size_t i = 0; i < m_writers.size() && busy() >= m_maxWriters; ++i)
        m_writers[i]->wait();
    m_writers.push_back(std::make_unique<TablePartWriter>(
        m_dir.filePath(QStringLiteral("part-%1.db").arg(m_writers.size() + 1)), m_parts.value(table), columns,
        [this](TablePartWriter &writer) {
            bool summarize = false;
            {
                std::lock_guard lock(m_assemblyMutex);
                m_ready.push_back(&writer);
                if (m_summarySources.removeOne(writer.table())) {
                    m_summaryFiles.append(writer.file());
                    summarize = m_summarySources.isEmpty();
                }
            }
            m_assemblyChanged.notify_all();
            if (summarize)
                startSummary();
        }));
    return *m_writers.back();
}

void RefillScratch::waitInOrder(size_t last)
{
    for (size_t i = 0; i <= last && i < m_writers.size(); ++i)
        m_writers[i]->wait();
}

void RefillScratch::throwFirstRefusal()
{
    for (const auto &writer : m_writers) {
        try {
            writer->end();
        } catch (...) {
        }
    }
    waitInOrder(m_writers.size());
}

void RefillScratch::assembleFinished()
{
    for (;;) {
        TablePartWriter *writer = nullptr;
        QString index;
        {
            // A finished table first; the largest table's indexes while none is waiting
            // (once all are written, also when that table never came: it stays empty).
            std::unique_lock lock(m_assemblyMutex);
            const auto indexDue = [&] { return !m_laterIndexes.isEmpty() && (m_largestCopied || m_allWritten); };
            m_assemblyChanged.wait(lock, [&] { return m_stopAssembly || m_allWritten || !m_ready.empty() || indexDue(); });
            if (m_stopAssembly)
                return;
            if (!m_ready.empty()) {
                writer = m_ready.front();
                m_ready.pop_front();
            } else if (indexDue()) {
                index = m_laterIndexes.takeFirst();
            } else {
                return;
            }
        }
        try {
            if (writer)
                assemble(*writer);
            else
                m_connection->execute(index);
        } catch (...) {
            std::lock_guard lock(m_assemblyMutex);
            m_assemblyFailure = std::current_exception();
            return;
        }
    }
}

void RefillScratch::stopAssembling()
{
    {
        std::lock_guard lock(m_assemblyMutex);
        m_stopAssembly = true;
    }
    m_assemblyChanged.notify_all();
    if (m_assembler.joinable())
        m_assembler.join();
}

void RefillScratch::assemble(TablePartWriter &writer)
{
    // The file's table is empty and alike in columns, constraints and indexes: SQLite copies
    // the records and the index entries as they are, in their order.
    const QString part = QLatin1String(Part);
    m_connection->execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(part), {writer.file()});
    try {
        // An empty table is left alone: copying nothing would still give it a counter.
        const QString table = quoted(writer.table());
        if (!m_connection->select(QStringLiteral("SELECT 1 FROM %2.%1 LIMIT 1").arg(table, part)).isEmpty())
            m_connection->execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(table, part));
    } catch (...) {
        m_connection->execute(QStringLiteral("DETACH DATABASE %1").arg(part));
        throw;
    }
    m_connection->execute(QStringLiteral("DETACH DATABASE %1").arg(part));
    // The summary's tables are read from their files once all are finished; the rest go.
    std::lock_guard lock(m_assemblyMutex);
    m_largestCopied = m_largestCopied || writer.table() == m_largest;
    if (!m_summaryFiles.contains(writer.file()))
        QFile::remove(writer.file());
}

QPair<QString, QString> RefillScratch::finish()
{
    waitInOrder(m_writers.size());
    // Every writer has handed its finished file over by now: the assembler ends with the last.
    {
        std::lock_guard lock(m_assemblyMutex);
        m_allWritten = true;
    }
    m_assemblyChanged.notify_all();
    if (m_assembler.joinable())
        m_assembler.join();
    if (m_assemblyFailure)
        std::rethrow_exception(m_assemblyFailure);
    m_writers.clear();
    m_connection->execute(QStringLiteral("BEGIN"));
    // The tables the restore keeps, as they are (whole pages of rows: the tables are alike).
    const QString source = QLatin1String(Source);
    for (const QString &table : std::as_const(m_kept))
        m_connection->execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(quoted(table), source));
    for (const QString &index : std::as_const(m_searchIndexes))
        m_connection->execute(QStringLiteral("INSERT INTO main.%1 (%1) VALUES ('rebuild')").arg(quoted(index)));
    m_connection->execute(QStringLiteral("COMMIT"));
    const QPair<QString, QString> broken = checkReferences();
    if (!broken.first.isEmpty())
        return broken;
    if (m_summary) {
        // Without refilled sales the summary has waited for nothing to start.
        bool waiting = false;
        {
            std::lock_guard lock(m_assemblyMutex);
            waiting = !m_summarizer.joinable();
            m_summarySources.clear();
        }
        if (waiting)
            startSummary();
        m_summarizer.join();
        if (m_summaryFailure)
            std::rethrow_exception(m_summaryFailure);
        // Its indexes first: they are copied with the rows as they are.
        run(m_summaryIndexes);
        const QString part = QLatin1String(Part);
        m_connection->execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(part), {m_dir.filePath(QStringLiteral("summary.db"))});
        m_connection->execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1")
                                  .arg(quoted(QString::fromLatin1(productdays::Table)), part));
        m_connection->execute(QStringLiteral("DETACH DATABASE %1").arg(part));
    }
    m_connection->execute(QStringLiteral("BEGIN"));
    run(m_last);
    // A restored row's id is never handed out again, nor one the database had handed out.
    if (!m_database.select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'")).isEmpty()) {
        m_connection->execute(QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, (SELECT s.seq FROM %1.sqlite_sequence s "
                                             "WHERE s.name = main.sqlite_sequence.name)) WHERE name IN (SELECT name FROM "
                                             "%1.sqlite_sequence)")
                                  .arg(source));
        m_connection->execute(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM "
                                             "%1.sqlite_sequence s WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence m "
                                             "WHERE m.name = s.name)")
                                  .arg(source));
    }
    run({QStringLiteral("PRAGMA main.user_version = %1").arg(pragmaNumber(m_database, "user_version")),
         QStringLiteral("PRAGMA main.application_id = %1").arg(pragmaNumber(m_database, "application_id")),
         QStringLiteral("COMMIT"), QStringLiteral("DETACH DATABASE %1").arg(source)});
    return {};
}

QPair<QString, QString> RefillScratch::checkReferences()
{
    SqlService &service = SqlService::instance();
    std::vector<QPair<QString, QString>> broken(size_t(m_referring.size()));
    std::atomic<int> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto check = [&] {
        try {
            AccessQueue queue;
            QueuedConnection reader(m_key, service.hold(m_key), queue);
            reader.execute(QStringLiteral("PRAGMA cache_size = %1").arg(-PartCacheKiB));
            for (int i; (i = next++) < m_referring.size();) {
                const SqlRows found = reader.select(
                    QStringLiteral("SELECT \"table\", parent FROM pragma_foreign_key_check(?, 'main') LIMIT 1"),
                    {m_referring[i]});
                if (!found.isEmpty())
                    broken[size_t(i)] = {found.first().text(QStringLiteral("table")), found.first().text(QStringLiteral("parent"))};
            }
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < std::clamp(int(m_referring.size()), 1, m_maxWriters); ++i)
        readers.emplace_back(check);
    for (std::thread &reader : readers)
        reader.join();
    if (failure)
        std::rethrow_exception(failure);
    for (const auto &pair : broken)
        if (!pair.first.isEmpty())
            return pair;
    return {};
}

void RefillScratch::startSummary()
{
    QStringList files;
    {
        std::lock_guard lock(m_assemblyMutex);
        files = m_summaryFiles;
    }
    m_summarizer = std::thread([this, files] {
        try {
            makeSummary(files);
        } catch (...) {
            m_summaryFailure = std::current_exception();
        }
    });
}

void RefillScratch::makeSummary(const QStringList &sources)
{
    SqlService &service = SqlService::instance();
    const QString key = service.load(QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("summary.db")));
    struct Close
    {
        QString key;
        ~Close() { SqlService::instance().close(key); }
    } close{key};
    AccessQueue queue;
    QueuedConnection summary(key, service.hold(key), queue);
    for (const QString &statement : {QStringLiteral("PRAGMA journal_mode = OFF"), QStringLiteral("PRAGMA synchronous = OFF"),
                                     QStringLiteral("PRAGMA cache_size = %1").arg(-PartCacheKiB), m_summarySql})
        summary.execute(statement);
    // The documents' tables by their own names: the finished files first, then the database
    // for those the restore keeps as they are.
    for (int i = 0; i < sources.size(); ++i)
        summary.execute(QStringLiteral("ATTACH DATABASE ? AS restored_%1").arg(i + 1), {sources[i]});
    summary.execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(Source)), {m_sourceFile});
    summary.execute(QStringLiteral("BEGIN"));
    productdays::rebuild(summary, SqlDialect::Sqlite);
    for (const QString &index : std::as_const(m_summaryIndexes))
        summary.execute(index);
    summary.execute(QStringLiteral("COMMIT"));
}

void RefillScratch::replace()
{
    m_connection.reset();
    SqlService::instance().close(m_key);
    m_key.clear();
    m_database.replaceWithFile(m_file);
}
