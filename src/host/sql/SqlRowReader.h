#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <functional>
#include <optional>

// The current row of a statement being read row by row: valid only during the reader's
// call, and nothing is copied that the reader does not ask for. Values are null, qint64,
// double, QString or QByteArray, as in SqlRow.
class SqlCursorRow
{
public:
    virtual ~SqlCursorRow() = default;
    virtual int size() const = 0;
    virtual QVariant value(int column) const = 0;

    // Read as SqlRow reads them: null, or no such column, gives the fallback. An engine may
    // read the types it hands out in place, without a QVariant, by the same rules.
    virtual qint64 toInt(int column, qint64 fallback = 0) const;
    virtual double toDouble(int column, double fallback = 0.0) const;
    virtual QString text(int column) const;
    // A text cell's UTF-8 bytes where the engine holds them as such, valid until the next
    // row; nothing for any other cell, or where the engine cannot say.
    virtual std::optional<QByteArrayView> utf8(int column) const;

protected:
    SqlCursorRow() = default;
    SqlCursorRow(const SqlCursorRow &) = default;
    SqlCursorRow &operator=(const SqlCursorRow &) = default;
};

// Called once a row, in the statement's order; returning false stops the statement there.
// The reader must not use the database itself: the statement still holds the connection.
using SqlRowReader = std::function<bool(const SqlCursorRow &row)>;
