/*
 * Presents a PermissionMatrix to Qt's table views: column 0 is the group's summary box, and each
 * later column is one kind of permission. The matrix holds the chosen names and the search, while
 * this class turns its ticks into check states and the user's ticks into calls on it. A change of
 * rows goes through a model reset, a change of ticks through dataChanged. chosenChanged follows a
 * change to the chosen names, but a search alone does not emit it.
 */
#include "app/admin/ui/PermissionMatrixModel.h"

#include "app/i18n/Translator.h"

namespace {

Qt::CheckState stateOf(PermissionMatrix::Tick tick)
{
    switch (tick) {
    case PermissionMatrix::Tick::All: return Qt::Checked;
    case PermissionMatrix::Tick::Some: return Qt::PartiallyChecked;
    case PermissionMatrix::Tick::None: break;
    }
    return Qt::Unchecked;
}

} // namespace

PermissionMatrixModel::PermissionMatrixModel(QObject *parent) : QAbstractTableModel(parent) {}

// Replaces the whole selection. The search is carried over by hand because the new matrix starts
// without it, and the signal waits until the reset has ended so that listeners read a consistent
// model.
void PermissionMatrixModel::setChosen(const QStringList &names)
{
    beginResetModel();
    const QString search = m_matrix.search();
    m_matrix = PermissionMatrix(names);
    m_matrix.setSearch(search);
    endResetModel();
    emit chosenChanged();
}

void PermissionMatrixModel::setSearch(const QString &text)
{
    beginResetModel();
    m_matrix.setSearch(text);
    endResetModel();
}

void PermissionMatrixModel::toggleHead()
{
    m_matrix.toggleHead();
    changed();
}

void PermissionMatrixModel::changed()
{
    // With no rows shown, the last row would be -1 and give an invalid index, so only
    // chosenChanged is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::CheckStateRole});
    emit chosenChanged();
}

int PermissionMatrixModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent gets 0 here and in columnCount().
    return parent.isValid() ? 0 : int(m_matrix.shownGroups().size());
}

int PermissionMatrixModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + PermissionMatrix::KindCount;
}

QVariant PermissionMatrixModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PermissionGroup &group = m_matrix.shownGroups().at(index.row());
    if (index.column() == 0) {
        if (role == Qt::DisplayRole)
            return Permissions::groupLabel(group.key);
        if (role == Qt::CheckStateRole)
            return stateOf(m_matrix.groupTick(group));
        return {};
    }
    // Column 0 is the group, so kinds are shifted by one: column 3 is Kind(2). An empty name means
    // the group has no such permission, and returning nothing for it leaves the cell without a
    // box.
    const QString name = PermissionMatrix::cellName(group, PermissionMatrix::Kind(index.column() - 1));
    if (name.isEmpty())
        return {};
    if (role == Qt::CheckStateRole)
        return m_matrix.isChosen(name) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole)
        return name;
    return {};
}

bool PermissionMatrixModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (m_readOnly || role != Qt::CheckStateRole || !index.isValid())
        return false;
    const PermissionGroup &group = m_matrix.shownGroups().at(index.row());
    // Any state but Unchecked, which is 0, counts as on.
    const bool on = value.toInt() != Qt::Unchecked;
    if (index.column() == 0) {
        // A half-ticked box becomes ticked: every member joins.
        m_matrix.setGroup(group, m_matrix.groupTick(group) != PermissionMatrix::Tick::All);
        Q_UNUSED(on);
    } else {
        const QString name = PermissionMatrix::cellName(group, PermissionMatrix::Kind(index.column() - 1));
        if (name.isEmpty())
            return false;
        m_matrix.setChosen(name, on);
    }
    // The whole row is announced because a cell changes the group's box, and the group's box
    // changes the cells.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1), {Qt::CheckStateRole});
    emit chosenChanged();
    return true;
}

Qt::ItemFlags PermissionMatrixModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const PermissionGroup &group = m_matrix.shownGroups().at(index.row());
    const bool hasCell = index.column() == 0 || !PermissionMatrix::cellName(group, PermissionMatrix::Kind(index.column() - 1)).isEmpty();
    // A missing cell stays enabled but cannot be ticked, like every cell of a read-only matrix.
    if (!hasCell)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!m_readOnly)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant PermissionMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must follow the columns: the group, then the kinds in enum order. A new kind needs
    // its caption here and a higher bound below, or its header stays blank.
    static const char *captions[] = {"Permission", "Table", "Record", "Create", "Edit", "Delete"};
    return section >= 0 && section < 6 ? t(QLatin1String(captions[section])) : QVariant();
}
