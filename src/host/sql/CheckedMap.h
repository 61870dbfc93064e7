#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

// Named values read the way SqlRow reads its columns: a dialog's field values handed to its
// store, or a row handed on to a reader that reads it by name. Reading a name the map does
// not hold is a fault in the caller (a misspelt key would otherwise read as empty without a
// word): with SqlRow's checked reads on (test and debug builds) it goes to SqlRow's miss
// handler, which stops the process naming the key and the keys held; in a shop's release
// build it reads as an invalid value. A value some callers leave out is read through has()
// or valueOr(), which never report.
class CheckedMap
{
public:
    CheckedMap() = default;
    // `origin` names where the values came from ("the product form", a statement), for the
    // report of a miss.
    CheckedMap(QVariantMap values, QString origin = {}) : m_values(std::move(values)), m_origin(std::move(origin)) {}
    CheckedMap(std::initializer_list<std::pair<QString, QVariant>> values) : m_values(values) {}
    // A row's columns, still checked: a read the row would have refused is refused here too.
    static CheckedMap fromRow(const SqlRow &row);

    bool has(const QString &key) const { return m_values.contains(key); }
    QVariant value(const QString &key) const;
    QString text(const QString &key) const { return value(key).toString(); }
    // A value the caller may leave out: `fallback` when absent, never a fault.
    QVariant valueOr(const QString &key, const QVariant &fallback = {}) const { return m_values.value(key, fallback); }

    void insert(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    void remove(const QString &key) { m_values.remove(key); }
    // Every value, for writers that take whatever the form holds.
    const QVariantMap &values() const { return m_values; }
    const QString &origin() const { return m_origin; }

private:
    QVariantMap m_values;
    QString m_origin;
};
