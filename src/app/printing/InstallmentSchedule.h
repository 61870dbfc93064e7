#pragma once

#include "app/printing/PrintedLine.h"
#include "app/printing/PrintedSale.h"

#include <QList>
#include <QString>

#include <functional>

// The installment schedule printed under a sale's totals: one block per line sold on
// installments; "" when no line has installments.
class InstallmentSchedule
{
public:
    using Label = std::function<QString(const QString &key)>;

    static QString html(const PrintedSale &sale, const QList<PrintedLine> &items, const QString &currency, int digits,
                        const Label &label);
};
