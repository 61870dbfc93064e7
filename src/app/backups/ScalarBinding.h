#pragma once

#include "app/backups/JsonScalar.h"
#include "host/sql/SqlRepeatedStatement.h"

#include <QByteArray>

#include <vector>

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

// A parsed row held past its parser's buffer: its `count` values appended to `held`, their
// text and bytes copied from `bytes` to the end of `heldBytes`.
inline void holdScalars(std::vector<JsonScalar> &held, QByteArray &heldBytes, const JsonScalar *values, int count,
                        const QByteArray &bytes)
{
    for (int i = 0; i < count; ++i) {
        JsonScalar value = values[i];
        if (value.kind == JsonScalar::Kind::Text || value.kind == JsonScalar::Kind::Bytes) {
            const qsizetype at = heldBytes.size();
            heldBytes.append(bytes.constData() + value.offset, value.size);
            value.offset = at;
        }
        held.push_back(value);
    }
}
