#pragma once

#include "app/backups/JsonScalar.h"
#include "host/sql/SqlRepeatedStatement.h"

#include <QByteArray>

// A parsed value bound at `position`: numbers as they are, text and bytes in place in
// `bytes`, which must stay unchanged until the statement has run.
inline void bindScalar(SqlRepeatedStatement &statement, int position, const JsonScalar &value, const QByteArray &bytes)
{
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
        statement.bindText(position, QByteArrayView(bytes.constData() + value.offset, value.size));
        break;
    case JsonScalar::Kind::Bytes:
        statement.bindBlob(position, QByteArrayView(bytes.constData() + value.offset, value.size));
        break;
    }
}
