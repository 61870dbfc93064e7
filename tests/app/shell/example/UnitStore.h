#pragma once

#include "app/shell/ListStore.h"

// The list store of the units table: a business subsystem's store in its smallest form.
class UnitStore : public ListStore
{
    Q_OBJECT

public:
    explicit UnitStore(QObject *parent = nullptr)
        : ListStore({.table = QStringLiteral("units"), .searchColumns = {QStringLiteral("name"), QStringLiteral("short_name")},
                   .listRight = QStringLiteral("units.list")},
                    parent)
    {
    }
};
