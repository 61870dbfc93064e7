/*
 * Settles foreign keys from the rows themselves while a restore reads them. For each table the
 * calls run begin(), shape() before the first row and whenever the columns change, row() for each
 * row, then end(); verdict() answers once the table has ended. A table's referred columns are
 * gathered into Keys, which later tables look their references up in. Doubt is kept as a cleared
 * `sure` or a null parent, and neither is undone while the table is being read.
 */
#include "app/backups/ReferenceTally.h"

#include "app/backups/SchemaCatalog.h"

#include <algorithm>

// The whole-number keys of one column as read; once its table is done, sorted, or kept as
// one bit a number when they lie close together (ids counted up from 1).
class ReferenceTally::Keys
{
public:
    void add(qint64 value) { m_values.push_back(value); }
    // Sorts, drops duplicates and picks the smaller form. Ids 1 to 1000 have a span of 999, and
    // 999 / 64 = 15 is below 1000, so 16 words replace 1000 numbers. The two ids 1 and 1000000
    // give 15624, above 2, and stay a sorted list.
    void finish()
    {
        if (!std::is_sorted(m_values.begin(), m_values.end()))
            std::sort(m_values.begin(), m_values.end());
        m_values.erase(std::unique(m_values.begin(), m_values.end()), m_values.end());
        if (m_values.empty())
            return;
        m_first = m_values.front();
        // Subtracted as unsigned, since the distance from a negative to a large positive key can
        // pass the range of qint64.
        const quint64 span = quint64(m_values.back()) - quint64(m_first);
        if (span / 64 <= quint64(m_values.size())) {
            m_bits.assign(size_t(span / 64 + 1), 0);
            for (const qint64 value : m_values) {
                const quint64 at = quint64(value) - quint64(m_first);
                m_bits[size_t(at / 64)] |= quint64(1) << (at % 64);
            }
            m_values = {};
        }
        m_values.shrink_to_fit();
    }
    // Needs finish() first: the search relies on sorted values. With a first key of 1, the value
    // 70 lies at 69, which is bit 5 of word 1.
    bool contains(qint64 value) const
    {
        if (m_bits.empty())
            return std::binary_search(m_values.begin(), m_values.end(), value);
        if (value < m_first)
            return false;
        const quint64 at = quint64(value) - quint64(m_first);
        return at / 64 < m_bits.size() && (m_bits[size_t(at / 64)] >> (at % 64) & 1) != 0;
    }

    bool sure = true;   // every row gave the column a whole number other than 0
    bool done = false;  // the table's last row was read

private:
    std::vector<qint64> m_values;
    std::vector<quint64> m_bits;
    qint64 m_first = 0;
};

ReferenceTally::ReferenceTally(const SchemaCatalog &catalog, const QStringList &refilled)
{
    // The whole set is built before the keys are looked at, because a table may refer to one later
    // in the list.
    QSet<QString> refilling;
    for (const QString &table : refilled)
        refilling.insert(table.toLower());
    for (const QString &table : refilled) {
        const QList<ForeignKeyColumn> keys = catalog.foreignKeys(table);
        m_foreignKeys.insert(table.toLower(), keys);
        for (const ForeignKeyColumn &key : keys)
            if (refilling.contains(key.parent.toLower()))
                m_referred[key.parent.toLower()].insert(key.parentColumn.toLower());
    }
}

// Defined here, where Keys is a complete type, as the unique_ptr members need.
ReferenceTally::~ReferenceTally() = default;

QString ReferenceTally::name(const QString &table, const QString &column) { return (table + u'.' + column).toLower(); }

QString ReferenceTally::referenceName(const QString &table, const ForeignKeyColumn &key)
{
    // Names both ends, as in "sale_items.sale_id>sales.id", so two references from one column stay
    // apart.
    return name(table, key.column) + u'>' + name(key.parent, key.parentColumn);
}

void ReferenceTally::begin(const QString &table)
{
    m_table = table;
    m_references.clear();
    m_collecting.clear();
    // Parents are looked up before this table's own key sets are made below, so a table that
    // refers to itself finds none finished and stays unsettled.
    for (const ForeignKeyColumn &key : m_foreignKeys.value(table.toLower())) {
        Reference reference;
        reference.key = key;
        const auto parent = m_keys.find(name(key.parent, key.parentColumn));
        if (parent != m_keys.end() && parent->second->done && parent->second->sure)
            reference.parent = parent->second.get();
        m_references.push_back(reference);
    }
    for (const QString &column : m_referred.value(table.toLower())) {
        auto &keys = m_keys[name(table, column)];
        keys = std::make_unique<Keys>();
        // The raw pointer stays good when m_keys grows: the map moves the unique_ptr at most, not
        // the Keys it owns.
        m_collecting.push_back({keys.get(), column, -1});
    }
}

void ReferenceTally::shape(const QList<QString> &columns)
{
    const auto place = [&](const QString &column) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    for (Reference &reference : m_references) {
        reference.position = place(reference.key.column);
        if (reference.position < 0)
            reference.parent = nullptr; // the rows take the column's default
    }
    for (Collecting &collecting : m_collecting) {
        collecting.position = place(collecting.column);
        // One shape without the column spoils the whole set: the keys those rows get are not known
        // here, so a missing match would prove nothing.
        if (collecting.position < 0)
            collecting.keys->sure = false;
    }
}

void ReferenceTally::row(const std::vector<JsonScalar> &values)
{
    for (const Collecting &collecting : m_collecting) {
        if (collecting.position < 0)
            continue;
        const JsonScalar &value = values[size_t(collecting.position)];
        if (value.kind == JsonScalar::Kind::Integer && value.integer != 0)
            collecting.keys->add(value.integer);
        else
            collecting.keys->sure = false;
    }
    for (Reference &reference : m_references) {
        // Once broken, further rows cannot mend the reference, so the lookup is spared.
        if (!reference.parent || reference.broken)
            continue;
        const JsonScalar &value = values[size_t(reference.position)];
        // A null refers to nothing and keeps the reference whole.
        if (value.kind == JsonScalar::Kind::Null)
            continue;
        if (value.kind != JsonScalar::Kind::Integer)
            reference.parent = nullptr; // compared the server's way, by the server
        else if (!reference.parent->contains(value.integer))
            reference.broken = true;
    }
}

void ReferenceTally::end()
{
    for (const Collecting &collecting : m_collecting) {
        // Sorted only now, after the last row; `done` then lets later tables use the set.
        collecting.keys->finish();
        collecting.keys->done = true;
    }
    for (const Reference &reference : m_references)
        m_done.insert(referenceName(m_table, reference.key), reference);
    m_references.clear();
    m_collecting.clear();
}

ReferenceTally::Verdict ReferenceTally::verdict(const QString &table, const ForeignKeyColumn &key) const
{
    const auto it = m_done.constFind(referenceName(table, key));
    // Also unsettled when the table never reached end(). The parent is asked first, so doubt
    // outweighs a broken row found earlier.
    if (it == m_done.constEnd() || !it->parent)
        return Verdict::Unsettled;
    return it->broken ? Verdict::Broken : Verdict::Kept;
}
