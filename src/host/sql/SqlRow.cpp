#include "host/sql/SqlRow.h"
#include "host/sql/SqlRowReader.h"
#include "host/sql/WholeNumber.h"

#include <QJsonValue>

#include <atomic>

namespace {

// Below this width a scan beats hashing the column name on every read.
constexpr int kScanLimit = 16;

// The last column of that name in a narrow row, -1 when absent.
inline int scan(const QStringList &names, QStringView column)
{
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        // Column names are short: comparing in place beats the out-of-line comparison, and
        // most names already differ in length.
        const QString &name = names.at(i);
        if (name.size() != column.size())
            continue;
        const QChar *a = name.constData();
        const QChar *b = column.data();
        qsizetype n = 0;
        while (n < column.size() && a[n] == b[n])
            ++n;
        if (n == column.size())
            return int(i);
    }
    return -1;
}

} // namespace

SqlRowShape::SqlRowShape(QStringList columnNames, QString statementText)
    : names(std::move(columnNames)), statement(std::move(statementText))
{
    if (names.size() <= kScanLimit)
        return;
    indexOf.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        indexOf.insert(names.at(i), i); // a repeated name keeps its last column, as a record would
}

int SqlRowShape::find(QStringView column) const
{
    if (names.size() > kScanLimit)
        return indexOf.value(column.toString(), -1);
    return scan(names, column);
}

int SqlRowShape::find(const QString &column) const
{
    if (names.size() > kScanLimit)
        return indexOf.value(column, -1);
    return scan(names, column);
}

namespace {

// The meta type id of a held value, read without QVariant's out-of-line metaType(); 0 for an
// invalid variant (and for a custom type not yet registered, which then takes the general path).
int heldType(const QVariant &value)
{
    const QtPrivate::QMetaTypeInterface *type = value.data_ptr().typeInterface();
    return type ? type->typeId.loadRelaxed() : 0;
}

} // namespace

namespace {

bool checkedByDefault()
{
#ifdef NDEBUG
    const QByteArray flag = qgetenv("QUVENDA_CHECKED_ROWS");
    return !flag.isEmpty() && flag != "0";
#else
    return qgetenv("QUVENDA_CHECKED_ROWS") != "0";
#endif
}

std::atomic<bool> &checked()
{
    static std::atomic<bool> on{checkedByDefault()};
    return on;
}

[[noreturn]] void failRead(const QString &column, const SqlRowShape *shape)
{
    qFatal("A read of \"%s\", which the row or map does not have (names held: %s; from: %s)", qPrintable(column),
           shape ? qPrintable(shape->names.join(QLatin1String(", "))) : "none",
           shape && !shape->statement.isEmpty() ? qPrintable(shape->statement) : "a row built in code");
}

std::atomic<SqlRow::MissHandler> &missHandler()
{
    static std::atomic<SqlRow::MissHandler> handler{&failRead};
    return handler;
}

} // namespace

bool SqlRow::checkedReads() { return checked().load(std::memory_order_relaxed); }

void SqlRow::setCheckedReads(bool on) { checked().store(on, std::memory_order_relaxed); }

SqlRow::MissHandler SqlRow::setMissHandler(MissHandler handler)
{
    return missHandler().exchange(handler ? handler : &failRead);
}

void SqlRow::reportMiss(const QString &column, const SqlRowShape *shape)
{
    missHandler().load()(column, shape);
}

const QVariant *SqlRow::cellIfAny(const QString &column) const
{
    if (!m_shape)
        return nullptr;
    const int index = m_shape->find(column);
    return index < 0 || index >= m_values.size() ? nullptr : &m_values.at(index);
}

const QVariant *SqlRow::cell(const QString &column) const
{
    const QVariant *found = cellIfAny(column);
    // A row with no shape at all is the empty row a failed look-up hands back, and a row
    // shorter than its shape has nothing past its end: both read as absent by design. Only a
    // name the statement never selected is a fault.
    if (!found && m_shape && checkedReads() && m_shape->find(column) < 0)
        missHandler().load()(column, m_shape.get());
    return found;
}

QVariant SqlRow::optional(const QString &column) const
{
    const QVariant *v = cellIfAny(column);
    return v ? *v : QVariant();
}

QString SqlRow::optionalText(const QString &column) const { return textOf(cellIfAny(column)); }

const QVariant *SqlRow::cellAt(int index) const
{
    return index < 0 || index >= m_values.size() ? nullptr : &m_values.at(index);
}

QVariant SqlRow::value(const QString &column) const
{
    const QVariant *v = cell(column);
    return v ? *v : QVariant();
}

// The readers below take the types SQLite hands out straight from the row; any other value
// goes through QVariant's own conversions, as before.
qint64 SqlRow::intOf(const QVariant *v, qint64 fallback)
{
    if (!v)
        return fallback;
    if (!v->data_ptr().is_null && heldType(*v) == QMetaType::LongLong)
        return *static_cast<const qlonglong *>(v->constData());
    if (v->isNull())
        return fallback;
    // A real past the 64-bit range has no integer to convert to.
    if (!v->data_ptr().is_null && heldType(*v) == QMetaType::Double
        && !wholenumber::fits(*static_cast<const double *>(v->constData())))
        return fallback;
    bool ok = false;
    const qint64 n = v->toLongLong(&ok);
    if (ok)
        return n;
    const double d = v->toDouble(&ok);
    return ok ? wholenumber::of(d).value_or(fallback) : fallback;
}

double SqlRow::doubleOf(const QVariant *v, double fallback)
{
    if (!v)
        return fallback;
    if (!v->data_ptr().is_null) {
        switch (heldType(*v)) {
        case QMetaType::Double:
            return *static_cast<const double *>(v->constData());
        case QMetaType::LongLong:
            return double(*static_cast<const qlonglong *>(v->constData()));
        default:
            break;
        }
    }
    if (v->isNull())
        return fallback;
    bool ok = false;
    const double d = v->toDouble(&ok);
    return ok ? d : fallback;
}

QString SqlRow::textOf(const QVariant *v)
{
    if (!v)
        return QString();
    if (!v->data_ptr().is_null && heldType(*v) == QMetaType::QString)
        return *static_cast<const QString *>(v->constData());
    return v->isNull() ? QString() : v->toString();
}

qint64 SqlCursorRow::toInt(int column, qint64 fallback) const
{
    const QVariant held = value(column);
    return SqlRow::intOf(&held, fallback);
}

double SqlCursorRow::toDouble(int column, double fallback) const
{
    const QVariant held = value(column);
    return SqlRow::doubleOf(&held, fallback);
}

QString SqlCursorRow::text(int column) const
{
    const QVariant held = value(column);
    return SqlRow::textOf(&held);
}

std::optional<QByteArrayView> SqlCursorRow::utf8(int) const
{
    return std::nullopt;
}

QVariantMap SqlRow::toMap() const
{
    QVariantMap map;
    if (!m_shape)
        return map;
    for (int i = 0; i < m_values.size(); ++i)
        map.insert(m_shape->names.at(i), m_values.at(i));
    return map;
}

QJsonObject SqlRow::toJson() const
{
    QJsonObject object;
    if (!m_shape)
        return object;
    for (int i = 0; i < m_values.size(); ++i)
        object.insert(m_shape->names.at(i), QJsonValue::fromVariant(m_values.at(i)));
    return object;
}
