#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One field of a master-data form: how it is edited, written and checked.
struct MasterDataField
{
    enum class Kind {
        Text,      // trimmed text, empty stored as null
        LongText,  // a text area, same rule
        Number,    // a number >= 0, invalid stored as 0
        Active,    // "Active" / "Not Active", stored 1 or 0
        YesNo,     // "Yes" / "No", stored 1 or 0
        Duration,  // "Years" / "Months" / "Days"
        Values,    // the value rows of a variation attribute, written by syncValues
    };
    QString name;
    Kind kind = Kind::Text;
    QString label;          // empty: the title-cased name
    bool required = false;
    QVariant defaultValue;
    int decimals = 2;
    QString hint;
};

// One list column of a master-data page.
struct MasterDataColumn
{
    enum class Kind { Name, Text, Active, YesNoTag, Percent, Duration, Money, Values, Updated, Created };
    QString title;
    QString field;
    Kind kind = Kind::Text;
};

// Everything that makes one master-data entity: its table, route, rights, form and columns.
// The generic store, dialog and list page serve every entity from its descriptor.
struct MasterDataEntity
{
    QString key;             // "category"
    QString table;           // "categories"
    QString route;           // "categories.index"
    QString permissionGroup; // "categories"
    QString title;           // "Categories"
    QStringList searchColumns{QStringLiteral("name")};
    bool dateFilter = true;
    bool deletesProductLinks = false;  // modifier: product links go first
    QList<MasterDataField> fields;
    QList<MasterDataColumn> columns;

    QString permission(const QString &action) const { return permissionGroup + QLatin1Char('.') + action; }
    const MasterDataField *field(const QString &name) const;
    bool hasValues() const;

    // The seven entities, in menu order; byKey throws for an unknown key.
    static const QList<MasterDataEntity> &all();
    static const MasterDataEntity &byKey(const QString &key);
};
