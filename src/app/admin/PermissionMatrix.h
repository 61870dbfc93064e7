#pragma once

#include "app/shell/Permissions.h"

#include <QList>
#include <QSet>
#include <QStringList>

// The working state of the roles editor: the chosen permission names and the groups of the
// catalogue that the search shows. One row per group, one cell per kind (list, view,
// create, edit, delete) the group has; members of other kinds (pos.use, offers.assign) go
// only with their group's box.
class PermissionMatrix
{
public:
    enum class Kind { List, View, Create, Edit, Delete };
    enum class Tick { None, Some, All };
    static constexpr int KindCount = 5;

    explicit PermissionMatrix(const QStringList &chosen = {});

    // "users.list" for the USERS group's List cell, or empty when the group has no such cell.
    static QString cellName(const PermissionGroup &group, Kind kind);

    QStringList chosen() const;
    bool isChosen(const QString &name) const { return m_chosen.contains(name); }
    void setChosen(const QString &name, bool on);

    // Ticked when every member is chosen, half-ticked when some are.
    Tick groupTick(const PermissionGroup &group) const;
    // Adds every member (no repeats) or removes them all.
    void setGroup(const PermissionGroup &group, bool on);

    // The search: groups whose translated caption, untranslated title-case caption or one of
    // whose names holds the trimmed text, case-insensitively. Empty text: every group.
    void setSearch(const QString &text);
    QString search() const { return m_search; }
    const QList<PermissionGroup> &shownGroups() const { return m_shown; }

    // Over the shown groups: ticked when all their members are chosen, half when some.
    Tick headTick() const;
    // Removes every member of the shown groups when all were chosen, else adds them all.
    void toggleHead();

private:
    QSet<QString> m_chosen;
    QStringList m_order;
    QString m_search;
    QList<PermissionGroup> m_shown;
};
