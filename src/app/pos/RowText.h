#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

// Reading a text that a row may hold in more than one column (a unit's short or full name,
// a variant's own picture or its parent's).
class RowText
{
public:
    // The first of `values` that holds a non-empty text; empty when none does.
    static QString first(std::initializer_list<QVariant> values);
};
