#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A fingerprint of every table of the open database (the migration bookkeeping aside): a
// hash per table over its rows, in any order. A refused write leaves every fingerprint as it
// was, so a test reads QCOMPARE(TableChecksums::take().changedSince(before), QStringList()).
class TableChecksums
{
public:
    static TableChecksums take();
    // The tables whose rows differ from `earlier`'s, by name.
    QStringList changedSince(const TableChecksums &earlier) const;

private:
    QHash<QString, QByteArray> m_tables;
};
