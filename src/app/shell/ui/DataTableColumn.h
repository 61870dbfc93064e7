#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

#include <functional>

// One column of a DataTable: a title, the field it shows (or a function of the row), and
// how it is drawn. `Name` is the first column of a list page: a split button labelled with
// the row's name whose menu holds the row actions. `Active` draws the ActiveState tag.
struct DataTableColumn
{
    enum class Kind { Text, Name, Active, Number };

    QString title;
    QString field;
    Kind kind = Kind::Text;
    std::function<QVariant(const SqlRow &)> value;   // overrides `field` when set
    int width = 0;                                    // 0: stretch by content
    // A Name column with a picture: the row's image file, empty for the placeholder, which
    // shows `avatarText` (the name's initials).
    std::function<QString(const SqlRow &)> avatar;
    std::function<QString(const SqlRow &)> avatarText;
    // A Name column's small tag after the button ("Wholesale"); empty for none.
    std::function<QString(const SqlRow &)> tag;
    // The cell's tooltip when it says more than the cell's text (a warning's meaning).
    std::function<QString(const SqlRow &)> toolTip;

    static DataTableColumn make(const QString &title, const QString &field, Kind kind = Kind::Text)
    {
        DataTableColumn column;
        column.title = title;
        column.field = field;
        column.kind = kind;
        return column;
    }

    QVariant valueOf(const SqlRow &row) const { return value ? value(row) : row.value(field); }
};

// An entry of a row's action menu ("Show Record", "Edit Record", "Delete Record", ...).
struct RowAction
{
    QString id;
    QString label;
    QString icon;                                      // a KitIcons name
    std::function<void(const SqlRow &)> run;
    std::function<bool(const SqlRow &)> enabled;       // the user's permission; empty: always
    bool danger = false;
    // Whether the row offers the entry at all (a rule of the row, not a right); empty: always.
    std::function<bool(const SqlRow &)> visible = {};

    bool isVisibleFor(const SqlRow &row) const { return !visible || visible(row); }
};
