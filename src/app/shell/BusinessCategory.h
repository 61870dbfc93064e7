#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// One business preset of the welcome page: the feature switches (`system`, written in this
// order) and the receipt layout (`invoice_design` and partial `invoice_options`) it writes.
struct BusinessCategory
{
    QString key;   // restaurant, supermarket, electronics, general
    QString name;  // message key of its card
    bool isActive = true;
    QList<QPair<QString, QVariant>> system;
    QString invoiceDesign;          // empty: left as it is
    QJsonObject invoiceOptions;     // fields, info, columns, totals; empty: left as they are
};
