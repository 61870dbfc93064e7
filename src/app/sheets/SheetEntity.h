#pragma once

#include "app/sheets/SheetColumn.h"

#include <QList>
#include <QString>

// A list that can be exported, templated and imported: its key, its label (a message key,
// also the file base name and sheet title), the contact type for contact lists, and its
// columns in sheet order.
struct SheetEntity
{
    QString key;
    QString label;
    QString contactType; // empty for products
    QList<SheetColumn> columns;

    bool isProducts() const { return key == QLatin1String("products"); }
};
