/*
 * Keeps the chosen permission names twice, as a set for quick lookups and as a list for the order
 * of choosing, and works out each tick from the set on demand. Changes go through setChosen, which
 * updates both together. setSearch rebuilds the shown groups, and headTick and toggleHead work
 * over those alone, so names in groups hidden by the search keep their state.
 */
#include "app/admin/PermissionMatrix.h"

#include "app/rules/Formatting.h"

namespace {

const char *suffix(PermissionMatrix::Kind kind)
{
    switch (kind) {
    case PermissionMatrix::Kind::List: return ".list";
    case PermissionMatrix::Kind::View: return ".view";
    case PermissionMatrix::Kind::Create: return ".create";
    case PermissionMatrix::Kind::Edit: return ".edit";
    case PermissionMatrix::Kind::Delete: return ".delete";
    }
    return "";
}

PermissionMatrix::Tick tickOf(int chosen, int total)
{
    // Nothing out of nothing is None; the comparison below would call 0 of 0 All and tick the head
    // box of a search with no hits.
    if (total == 0 || chosen == 0)
        return PermissionMatrix::Tick::None;
    return chosen == total ? PermissionMatrix::Tick::All : PermissionMatrix::Tick::Some;
}

} // namespace

PermissionMatrix::PermissionMatrix(const QStringList &chosen)
{
    for (const QString &name : chosen)
        setChosen(name, true);
    setSearch({});
}

QString PermissionMatrix::cellName(const PermissionGroup &group, Kind kind)
{
    for (const QString &name : group.names) {
        if (name.endsWith(QLatin1String(suffix(kind))))
            return name;
    }
    return {};
}

QStringList PermissionMatrix::chosen() const
{
    return m_order;
}

void PermissionMatrix::setChosen(const QString &name, bool on)
{
    // Choosing a name twice changes nothing, so the list holds no repeats. A name removed and
    // chosen again moves to the end.
    if (on && !m_chosen.contains(name)) {
        m_chosen.insert(name);
        m_order.append(name);
    } else if (!on && m_chosen.remove(name)) {
        m_order.removeAll(name);
    }
}

PermissionMatrix::Tick PermissionMatrix::groupTick(const PermissionGroup &group) const
{
    int chosen = 0;
    for (const QString &name : group.names)
        chosen += m_chosen.contains(name) ? 1 : 0;
    return tickOf(chosen, int(group.names.size()));
}

void PermissionMatrix::setGroup(const PermissionGroup &group, bool on)
{
    for (const QString &name : group.names)
        setChosen(name, on);
}

void PermissionMatrix::setSearch(const QString &text)
{
    m_search = text;
    const QString wanted = text.trimmed().toLower();
    m_shown.clear();
    for (const PermissionGroup &group : Permissions::groups()) {
        bool shown = wanted.isEmpty() || Permissions::groupLabel(group.key).toLower().contains(wanted)
                     || titleCase(group.key).toLower().contains(wanted);
        for (const QString &name : group.names)
            shown = shown || name.toLower().contains(wanted);
        if (shown)
            m_shown.append(group);
    }
}

PermissionMatrix::Tick PermissionMatrix::headTick() const
{
    int chosen = 0;
    int total = 0;
    for (const PermissionGroup &group : m_shown) {
        for (const QString &name : group.names) {
            ++total;
            chosen += m_chosen.contains(name) ? 1 : 0;
        }
    }
    return tickOf(chosen, total);
}

void PermissionMatrix::toggleHead()
{
    // Read once before the loop, because setGroup changes the tick. Some counts as not all: with 3
    // of 5 chosen the first toggle gives 5, the next 0.
    const bool on = headTick() != Tick::All;
    for (const PermissionGroup &group : m_shown)
        setGroup(group, on);
}
