/*
 * Maps a declared column type to a coarse kind, then decides whether a parsed JSON value may go
 * into such a column. MySQL types are matched by exact base name, SQLite types by substring in a
 * fixed order. The kind chosen by kindOf() drives the switch in accepts(), so a change in the
 * mapping also changes which backup rows are refused.
 */
#include "app/backups/SchemaColumn.h"

#include <QStringList>

#include <cmath>

SchemaColumn::Kind SchemaColumn::kindOf(SqlDialect dialect, const QString &declaredType)
{
    const QString type = declaredType.trimmed().toUpper();
    if (dialect == SqlDialect::Mysql) {
        static const QStringList integers{"TINYINT", "SMALLINT", "MEDIUMINT", "INT", "INTEGER", "BIGINT", "BIT", "BOOL", "BOOLEAN", "YEAR"};
        static const QStringList reals{"DOUBLE", "FLOAT", "REAL", "DECIMAL", "NUMERIC", "DEC", "FIXED"};
        static const QStringList dates{"DATE", "DATETIME", "TIMESTAMP", "TIME"};
        static const QStringList blobs{"BLOB", "TINYBLOB", "MEDIUMBLOB", "LONGBLOB", "BINARY", "VARBINARY"};
        // Cuts length and attributes: "DECIMAL(10,2) UNSIGNED" gives "DECIMAL", and "INT UNSIGNED"
        // gives "INT".
        const QString base = type.section(u'(', 0, 0).section(u' ', 0, 0);
        if (integers.contains(base))
            return Kind::Integer;
        if (reals.contains(base))
            return Kind::Real;
        if (dates.contains(base))
            return Kind::Date;
        if (blobs.contains(base))
            return Kind::Blob;
        return type.isEmpty() ? Kind::Any : Kind::Text;
    }
    if (type.isEmpty())
        return Kind::Any;
    // The order of these tests matters, since the first substring found wins: even "POINT" counts
    // as Integer because it contains INT.
    if (type.contains(QLatin1String("INT")))
        return Kind::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return Kind::Text;
    if (type.contains(QLatin1String("BLOB")))
        return Kind::Blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
        return Kind::Real;
    // Without this test DATETIME would fall through to Real, and accepts() would refuse its text
    // values.
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return Kind::Date;
    if (type.contains(QLatin1String("BOOL")))
        return Kind::Integer;
    return Kind::Real; // NUMERIC, DECIMAL(10,2) and the like
}

bool SchemaColumn::accepts(const JsonScalar &value) const
{
    using V = JsonScalar::Kind;
    // NULL is settled before the kind, so even an Any column refuses it when notNull is set.
    if (value.kind == V::Null)
        return !notNull;
    switch (kind) {
    case Kind::Any:
        return true;
    case Kind::Integer:
        // 3.0 passes and 3.5 does not; the 9.2e18 bound stays below 2^63 (about 9.223e18), so the
        // number fits a signed 64-bit integer.
        return value.kind == V::Integer
               || (value.kind == V::Real && std::isfinite(value.real) && value.real == std::trunc(value.real)
                   && std::fabs(value.real) < 9.2e18);
    case Kind::Real:
        return value.kind == V::Integer || value.kind == V::Real;
    case Kind::Text:
        return value.kind == V::Text;
    case Kind::Date:
        return value.kind == V::Text || value.kind == V::Integer || value.kind == V::Real;
    case Kind::Blob:
        return value.kind == V::Bytes || value.kind == V::Text;
    }
    return false;
}
