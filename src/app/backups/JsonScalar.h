#pragma once

#include <QtGlobal>

// One value of a row as the pull parser reads it, without a QVariant: a number in place, text
// (as UTF-8) or a list of byte values as a range of the caller's byte buffer.
struct JsonScalar
{
    enum class Kind { Null, Integer, Real, Text, Bytes };

    Kind kind = Kind::Null;
    qint64 integer = 0; // also true (1) and false (0)
    double real = 0;
    qsizetype offset = 0; // Text and Bytes: where they start in the buffer
    qsizetype size = 0;
};
