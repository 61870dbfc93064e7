#pragma once

#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// Column names of one result set, shared by all of its rows.
struct SqlRowShape
{
    // `statement` is the text the rows came from, named when a read misses a column.
    explicit SqlRowShape(QStringList names, QString statement = {});
    // Index of a column, -1 when absent; a repeated name finds its last column.
    int find(QStringView column) const;
    int find(const QString &column) const; // the same, without copying the name for the hash

    QStringList names;
    QHash<QString, int> indexOf; // only for wide rows; narrow ones are scanned
    QString statement;
};

// One result row: column name to value. Values are null, qint64, double, QString or
// QByteArray, as SQLite stored them.
class SqlRow
{
public:
    SqlRow() = default;
    SqlRow(std::shared_ptr<const SqlRowShape> shape, QVector<QVariant> values)
        : m_shape(std::move(shape)), m_values(std::move(values))
    {
    }

    bool contains(const QString &column) const { return m_shape && m_shape->find(column) >= 0; }
    // The value of a column; an invalid QVariant when the row has no such column. With checked
    // reads on (test and debug builds), reading a column the row does not have is a fault in
    // the caller: a misspelt name would otherwise read as null or 0 without a word.
    QVariant value(const QString &column) const;
    // A column some of the statements a reader serves do not select: absent reads as an
    // invalid value (or an empty text), never as a fault.
    QVariant optional(const QString &column) const;
    QString optionalText(const QString &column) const;
    QVariant value(int index) const { return m_values.value(index); }
    bool isNull(const QString &column) const { return value(column).isNull(); }

    qint64 toInt(const QString &column, qint64 fallback = 0) const { return intOf(cell(column), fallback); }
    double toDouble(const QString &column, double fallback = 0.0) const { return doubleOf(cell(column), fallback); }
    QString text(const QString &column) const { return textOf(cell(column)); }
    // The same readers by position, for rows whose select list the caller wrote.
    qint64 toInt(int index, qint64 fallback = 0) const { return intOf(cellAt(index), fallback); }
    double toDouble(int index, double fallback = 0.0) const { return doubleOf(cellAt(index), fallback); }
    QString text(int index) const { return textOf(cellAt(index)); }
    bool toBool(const QString &column) const { return toInt(column) != 0; }

    QStringList columns() const { return m_shape ? m_shape->names : QStringList{}; }
    // The statement the row came from; empty for a row built in code.
    QString statement() const { return m_shape ? m_shape->statement : QString(); }

    // Checked reads: on in debug builds and wherever QUVENDA_CHECKED_ROWS is set to anything
    // but "0" (CTest sets it for every test); off in a shop's release build, where a missing
    // column keeps reading as null.
    static bool checkedReads();
    static void setCheckedReads(bool on);
    // What a checked read that misses calls; the default ends the process with the column,
    // the row's columns and the statement. Tests of the check put a recorder in its place.
    using MissHandler = void (*)(const QString &column, const SqlRowShape *shape);
    static MissHandler setMissHandler(MissHandler handler);
    // Hands a miss to the handler: for other checked readers (CheckedMap) that report as rows do.
    static void reportMiss(const QString &column, const SqlRowShape *shape);
    int size() const { return int(m_values.size()); }
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // A value read as a number or a text: null or absent gives the fallback.
    static qint64 intOf(const QVariant *value, qint64 fallback);
    static double doubleOf(const QVariant *value, double fallback);
    static QString textOf(const QVariant *value);

private:
    // The value of a column in place, or null when the row has no such column.
    const QVariant *cell(const QString &column) const;
    const QVariant *cellIfAny(const QString &column) const;
    const QVariant *cellAt(int index) const;

    std::shared_ptr<const SqlRowShape> m_shape;
    QVector<QVariant> m_values;
};

// A shared pointer and a list, neither pointing into itself: a result list grows by moving
// its rows' bytes rather than constructing each row anew.
Q_DECLARE_TYPEINFO(SqlRow, Q_RELOCATABLE_TYPE);

using SqlRows = QVector<SqlRow>;
using SqlValues = QVariantList;

// What a write statement reports back.
struct SqlExecResult
{
    qint64 rowsAffected = 0;
    qint64 lastInsertId = 0;
};
