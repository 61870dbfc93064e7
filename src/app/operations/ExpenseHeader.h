#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

// An expense as the screens read it: the row of the expenses list (ExpenseStore), typed. The
// list's rows carry the category's and the supplier's names; a row from elsewhere may not, and
// then they are empty.
struct ExpenseHeader
{
    qint64 id = 0;
    QVariant number; // expense_number: null until one is given
    QString title;
    QString categoryName;
    QString supplierName;
    QString supplierBusinessName;
    double amount = 0;
    QString paymentMethod;
    QString expenseDate; // "yyyy-MM-dd", as stored
    QString reference;
    QString notes;
    QString createdAt; // stored date-times: empty when none
    QString updatedAt;

    static ExpenseHeader of(const SqlRow &row);
};
