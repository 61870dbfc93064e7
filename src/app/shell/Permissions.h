#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One group of the permission catalogue: its key ("DAILY_SALES_REPORT") and its names in
// order ("reports.daily_sales").
struct PermissionGroup
{
    QString key;
    QStringList names;
};

// The catalogue of every permission name of the system, grouped by area, in the order the
// roles editor lists them. An administrator holds every name without any being stored.
class Permissions
{
public:
    static const QList<PermissionGroup> &groups();
    // Every name of the catalogue.
    static const QSet<QString> &all();
    static bool isKnown(const QString &name) { return all().contains(name); }
    // The group's label in the current language: the translation of its key in title-case
    // words ("DAILY_SALES_REPORT" -> t("Daily Sales Report")).
    static QString groupLabel(const QString &groupKey);
};
