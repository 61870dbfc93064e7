#pragma once

#include "app/rules/FigureRule.h"

#include <QString>
#include <QVariant>

// One spreadsheet column of an entity: the record field it fills, its title (a message
// key), how a cell is read (a number by the figure rule of its kind), and for links the table, the list field exported in its place
// and whether a missing name is created.
struct SheetColumn
{
    enum class Type { Text, Number, Bool, Link };

    QString field;
    QString header;
    Type type = Type::Text;
    bool required = false;
    QVariant defaultValue;
    QString linkTable;
    QString exportFrom;
    bool createIfMissing = false;
    bool numericRate = false; // a link also found by its rate ("15", "15 %")
    FigureRule figure = FigureRule::money(); // what a number cell must be

    QString exportField() const { return exportFrom.isEmpty() ? field : exportFrom; }
};
