#pragma once

#include "host/sql/SqlRow.h"

#include <QByteArrayView>

// One write statement prepared once and run for many rows (a restore's INSERT), its values
// bound one by one from numbers and UTF-8 bytes instead of a list of QVariants. Positions
// count from 1. Text and blob bytes are read in place: they must stay unchanged until run()
// returns. It belongs to the connection that prepared it and must go before that connection.
class SqlRepeatedStatement
{
public:
    virtual ~SqlRepeatedStatement() = default;
    SqlRepeatedStatement(const SqlRepeatedStatement &) = delete;
    SqlRepeatedStatement &operator=(const SqlRepeatedStatement &) = delete;

    virtual void bindNull(int position) = 0;
    virtual void bindInteger(int position, qint64 value) = 0;
    virtual void bindReal(int position, double value) = 0;
    virtual void bindText(int position, QByteArrayView utf8) = 0;
    virtual void bindBlob(int position, QByteArrayView bytes) = 0;
    // Runs the statement once with the values bound since the last run, which must be all of
    // its positions. Throws SqlError with the engine's text.
    virtual void run() = 0;

protected:
    SqlRepeatedStatement() = default;
};
