#include "app/data/RenderedTextCache.h"

#include <algorithm>
#include <vector>

namespace {

using Condition = QueryShape::Condition;
using Conditions = QueryShape::Conditions;

constexpr std::size_t kRenderedPerThread = 32;

} // namespace

struct RenderedTextCache::Rendered
{
    RenderedTextCache::Kind kind;
    QueryShape shape; // values are ignored when shapes are compared
    QStringList recordKeys;
    QString sql;
    int pins = 0; // statements running with this text; a pinned text is not pushed out
};

namespace {

using Rendered = RenderedTextCache::Rendered;

std::vector<std::unique_ptr<Rendered>> &renderedTexts()
{
    static thread_local std::vector<std::unique_ptr<Rendered>> texts;
    return texts;
}

// Names mostly come from the same literals call after call, and a kept shape shares their
// data: equal data pointers settle a comparison without reading the texts.
Q_ALWAYS_INLINE bool same(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

Q_ALWAYS_INLINE bool same(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!same(a.at(i), b.at(i)))
            return false;
    return true;
}

bool sameConditions(const Conditions &a, const Conditions &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Condition &x = a.at(i);
        const Condition &y = b.at(i);
        if (x.nested || y.nested) {
            if (!x.nested || !y.nested || !sameConditions(*x.nested, *y.nested))
                return false;
            continue;
        }
        if (x.nullValue != y.nullValue || x.listValue != y.listValue || x.escaped != y.escaped ||
            x.list.size() != y.list.size() || !same(x.column, y.column) || !same(x.op, y.op) || !same(x.type, y.type))
            return false;
    }
    return true;
}

bool sameOrders(const QList<QPair<QString, QString>> &a, const QList<QPair<QString, QString>> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!same(a.at(i).first, b.at(i).first) || !same(a.at(i).second, b.at(i).second))
            return false;
    }
    return true;
}

bool sameShape(const QueryShape &a, const QueryShape &b)
{
    if (a.dialect != b.dialect || bool(a.limit) != bool(b.limit) || bool(a.offset) != bool(b.offset) ||
        a.joins.size() != b.joins.size() || !same(a.table, b.table) || !same(a.columns, b.columns) ||
        !same(a.groups, b.groups) || !sameOrders(a.orders, b.orders) || !same(a.codePointColumns, b.codePointColumns) ||
        !same(a.unindexedColumns, b.unindexedColumns))
        return false;
    for (qsizetype i = 0; i < a.joins.size(); ++i) {
        const QueryShape::Join &x = a.joins.at(i);
        const QueryShape::Join &y = b.joins.at(i);
        if (x.type != y.type || x.table != y.table || x.first != y.first || x.op != y.op || x.second != y.second)
            return false;
    }
    return sameConditions(a.wheres, b.wheres);
}

// A kept shape must not hold on to large values; what the comparison reads survives: the
// null and list flags, and a list's size.
void forgetValues(Conditions &conditions)
{
    for (Condition &condition : conditions) {
        if (condition.nested) {
            auto copy = std::make_shared<Conditions>(*condition.nested);
            forgetValues(*copy);
            condition.nested = std::move(copy);
            continue;
        }
        condition.value = QVariant();
        condition.list = QVariantList(condition.list.size(), QVariant(true));
    }
}

Q_ALWAYS_INLINE bool sameKeys(const QStringList &keys, SqlFields record)
{
    if (keys.size() != qsizetype(record.size()))
        return false;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (!same(keys.at(k), record[std::size_t(k)].first))
            return false;
    }
    return true;
}

// Writes are kept by their record's keys as well; reads have none.
constexpr bool isWrite(RenderedTextCache::Kind kind)
{
    return kind == RenderedTextCache::Kind::Insert || kind == RenderedTextCache::Kind::Update;
}

} // namespace

const QString *RenderedTextCache::find(Kind kind, const QueryShape &shape, SqlFields record)
{
    const Rendered *entry = findEntry(kind, shape, record);
    return entry ? &entry->sql : nullptr;
}

RenderedTextCache::Rendered *RenderedTextCache::findEntry(Kind kind, const QueryShape &shape, SqlFields record)
{
    auto &texts = renderedTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Rendered &entry = *texts[i];
        if (entry.kind != kind)
            continue;
        if (isWrite(kind) && !sameKeys(entry.recordKeys, record))
            continue;
        // An insert's text names only the table and the record's keys.
        if (kind == Kind::Insert ? shape.dialect != entry.shape.dialect || !same(shape.table, entry.shape.table)
                                 : !sameShape(shape, entry.shape))
            continue;
        if (i > 0) // keep the hottest texts at the front
            std::rotate(texts.begin(), texts.begin() + qsizetype(i), texts.begin() + qsizetype(i) + 1);
        return texts.front().get();
    }
    return nullptr;
}

RenderedTextCache::Pinned::Pinned(Kind kind, const QueryShape &shape, SqlFields record)
    : m_entry(findEntry(kind, shape, record))
{
    if (m_entry)
        ++m_entry->pins;
}

RenderedTextCache::Pinned::~Pinned()
{
    if (m_entry)
        --m_entry->pins;
}

const QString &RenderedTextCache::Pinned::sql() const
{
    return m_entry->sql;
}

void RenderedTextCache::keep(Kind kind, const QueryShape &shape, SqlFields record, const QString &sql)
{
    QStringList keys;
    if (isWrite(kind)) {
        keys.reserve(qsizetype(record.size()));
        for (const auto &field : record)
            keys.append(field.first);
    }
    auto entry = std::make_unique<Rendered>(Rendered{kind, shape, keys, sql});
    forgetValues(entry->shape.wheres);
    // The texts compared already fix how many values they bind.
    entry->shape.columnValues.clear();
    for (QueryShape::Join &join : entry->shape.joins)
        join.values.clear();
    auto &texts = renderedTexts();
    if (texts.size() >= kRenderedPerThread) {
        // The least recently used text that no running statement holds goes.
        const auto unpinned = std::find_if(texts.rbegin(), texts.rend(), [](const auto &kept) { return kept->pins == 0; });
        if (unpinned != texts.rend())
            texts.erase(std::next(unpinned).base());
    }
    texts.insert(texts.begin(), std::move(entry));
}
