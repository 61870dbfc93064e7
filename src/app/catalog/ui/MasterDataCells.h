#pragma once

#include "app/catalog/MasterDataEntity.h"
#include "host/sql/SqlRow.h"

#include <QColor>
#include <QString>

// How master-data values read on lists and in details: yes/no, rates, durations, prices,
// value lists and times, "-" when empty.
class MasterDataCells
{
public:
    static QString text(MasterDataColumn::Kind kind, const QString &field, const SqlRow &row);
    static QString durationText(const QVariant &value, const QString &type);
    static QString durationTypeLabel(const QString &type);
    static QColor yesNoTone(const QVariant &value);
};
