#pragma once

#include "app/operations/InstallmentMath.h"
#include "app/pos/CartModifier.h"

#include <QList>

// What the line dialog offers for a product (a variant: its parent's): its active modifiers
// by name and its active installment plans by name with their payments (plans without
// payments are left out). Read only.
class LineOptions
{
public:
    static QList<CartModifier> modifiers(qint64 productId, const QVariant &parentId);
    static QList<installment::PlanSnapshot> installmentPlans(qint64 productId, const QVariant &parentId);
};
