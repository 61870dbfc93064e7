#pragma once

#include "app/sheets/SheetEntity.h"

#include <QStringList>

// The entity maps: "products" and the five contact lists ("customers", "suppliers",
// "deliveries", "marketers", "partners").
class SheetEntities
{
public:
    // Throws AppError "Unknown import/export entity: <key>" for any other key.
    static const SheetEntity &find(const QString &key);
    static QStringList keys();
};
