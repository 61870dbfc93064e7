#include "app/backups/ServerRowBatches.h"

#include "app/backups/ScalarBinding.h"
#include "app/data/QueuedConnection.h"
#include "host/sql/SqlError.h"
#include "host/sql/SqlRepeatedStatement.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int MaxBatchRows = 100;
constexpr int MaxPlaceholders = 65535;
constexpr qsizetype ValueOverhead = 16; // a bound value's header in the packet, at most
constexpr int WaitingBatches = 2;

} // namespace

// Rows held for one statement: their values in row order, text and bytes in `bytes`.
struct ServerRowBatches::Batch
{
    std::vector<JsonScalar> values;
    QByteArray bytes;
    std::vector<qint64> rowNumbers;
    int rows = 0;
};

ServerRowBatches::ServerRowBatches(QueuedConnection &connection, qint64 packetBytes, Refused refused)
    : m_connection(connection), m_budget(qsizetype(packetBytes / 2)), m_refused(std::move(refused)),
      m_held(std::make_shared<Batch>()), m_writer(WaitingBatches)
{
}

ServerRowBatches::~ServerRowBatches() = default;

void ServerRowBatches::reshape(int columns, const QString &head, int idColumn)
{
    flush();
    m_writer.wait();
    m_full.reset();
    m_single.reset();
    m_columns = columns;
    m_head = head;
    m_idColumn = idColumn;
    m_maxRows = std::max(1, std::min(MaxBatchRows, MaxPlaceholders / std::max(1, columns)));
}

bool ServerRowBatches::add(const std::vector<JsonScalar> &values, const QByteArray &bytes, qint64 rowNumber)
{
    qsizetype rowBytes = 0;
    for (int i = 0; i < m_columns; ++i)
        rowBytes += values[size_t(i)].size + ValueOverhead;
    Batch &held = *m_held;
    const qsizetype heldBytes = held.bytes.size() + qsizetype(held.rows) * m_columns * ValueOverhead;
    if (held.rows > 0 && (held.rows == m_maxRows || heldBytes + rowBytes > m_budget))
        flush();
    if (rowBytes > m_budget)
        return false; // a row near the packet's size goes alone, as it always did
    Batch &batch = *m_held;
    holdScalars(batch.values, batch.bytes, values.data(), m_columns, bytes);
    batch.rowNumbers.push_back(rowNumber);
    ++batch.rows;
    return true;
}

void ServerRowBatches::finish()
{
    flush();
    m_writer.wait();
}

void ServerRowBatches::flush()
{
    if (m_held->rows == 0)
        return;
    std::shared_ptr<Batch> batch = std::exchange(m_held, std::make_shared<Batch>());
    m_held->values.reserve(batch->values.size());
    m_held->bytes.reserve(batch->bytes.size());
    m_held->rowNumbers.reserve(batch->rowNumbers.size());
    m_writer.post([this, batch] { write(*batch); });
}

// On the writer's thread.
void ServerRowBatches::write(Batch &batch)
{
    const auto singleRow = [&]() -> SqlRepeatedStatement & {
        if (!m_single)
            m_single = m_connection.prepareRepeatedForHolder(sql(1));
        return *m_single;
    };
    SqlRepeatedStatement *statement = nullptr;
    std::unique_ptr<SqlRepeatedStatement> partial;
    if (batch.rows == 1) {
        statement = &singleRow();
    } else if (batch.rows == m_maxRows) {
        if (!m_full)
            m_full = m_connection.prepareRepeatedForHolder(sql(m_maxRows));
        statement = m_full.get();
    } else {
        partial = m_connection.prepareRepeatedForHolder(sql(batch.rows));
        statement = partial.get();
    }
    for (size_t i = 0; i < batch.values.size(); ++i)
        bindScalar(*statement, int(i) + 1, batch.values[i], batch.bytes);
    try {
        m_connection.runRepeatedForHolder(*statement);
    } catch (const SqlError &error) {
        // A deadlock has undone the whole transaction, the rows before too: a row written
        // now would be kept on its own, outside any transaction.
        if (error.isDeadlock())
            throw;
        // The server undid the whole statement: the rows go again one by one, so that the
        // one refused is named as a row on its own would be.
        SqlRepeatedStatement &single = singleRow();
        for (int row = 0; row < batch.rows; ++row) {
            for (int i = 0; i < m_columns; ++i)
                bindScalar(single, i + 1, batch.values[size_t(row * m_columns + i)], batch.bytes);
            try {
                m_connection.runRepeatedForHolder(single);
            } catch (const SqlError &refusal) {
                m_refused(refusal, label(batch, row));
            }
        }
        throw;
    }
}

QString ServerRowBatches::sql(int rows) const
{
    QStringList tuple(m_columns, QStringLiteral("?"));
    return m_head + QStringList(rows, u'(' + tuple.join(u',') + u')').join(u',');
}

// A held row's id for messages, else its place in the table.
QString ServerRowBatches::label(const Batch &batch, int row) const
{
    if (m_idColumn >= 0) {
        const JsonScalar &id = batch.values[size_t(row * m_columns + m_idColumn)];
        if (id.kind == JsonScalar::Kind::Integer)
            return QString::number(id.integer);
        if (id.kind == JsonScalar::Kind::Text && id.size <= 64)
            return QString::fromUtf8(batch.bytes.constData() + id.offset, id.size);
    }
    return u'#' + QString::number(batch.rowNumbers[size_t(row)]);
}
