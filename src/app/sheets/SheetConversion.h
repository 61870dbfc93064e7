#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

struct SheetRowIssue
{
    int rowNumber = 0;
    QString reason;
};

struct SheetRowWarning
{
    int rowNumber = 0;
    QString message;
};

struct SheetCreatedLink
{
    QString table;
    QString name;
};

// A sheet turned into records for the entity's store (each with "__rowNumber"), the rows
// that failed, the warnings of the rows kept and the link rows created on the way.
struct SheetConversion
{
    QList<QVariantMap> records;
    QList<SheetRowIssue> issues;
    QList<SheetRowWarning> warnings;
    QList<SheetCreatedLink> created;
};
