/*
 * Serves one page of rows to the view by running each column's functions on the row at the moment
 * a role is asked for; no cell result is stored. setColumns() and setRows() replace their list
 * whole inside a model reset, so indexes and selections held by a view do not survive either call.
 * The custom roles carry what the delegate needs beyond text: the kind, the raw value, the picture
 * and the tag.
 */
#include "app/shell/ui/DataTableModel.h"

#include "app/core/Numbers.h"
#include "app/shell/ui/ActiveState.h"

DataTableModel::DataTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataTableModel::setColumns(const QList<DataTableColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void DataTableModel::setRows(const SqlRows &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int DataTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DataTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Active comes before the null check, so a null state still gets ActiveState's label, while other
// kinds show nothing for null. The result may start with an invisible direction mark; use RawRole
// to compare or compute.
QString DataTableModel::displayText(const QVariant &value, DataTableColumn::Kind kind)
{
    if (kind == DataTableColumn::Kind::Active)
        return ActiveState::label(value);
    if (value.isNull() || !value.isValid())
        return {};
    const QString text = kind == DataTableColumn::Kind::Number || value.metaType().id() == QMetaType::Double
                             ? num::shortest(num::fromValue(value))
                             : value.toString();
    // Dates, codes and numbers keep their left-to-right order inside right-to-left tables.
    return text.isRightToLeft() || text.isEmpty() ? text : QStringLiteral("\u200E") + text;
}

QVariant DataTableModel::data(const QModelIndex &index, int role) const
{
    // An index beyond the current lists gets an empty answer instead of an out-of-range read.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const DataTableColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::ToolTipRole:
        if (column.toolTip) {
            // An empty tip falls through to the cell's own text.
            const QString tip = column.toolTip(m_rows.at(index.row()));
            if (!tip.isEmpty())
                return tip;
        }
        return displayText(column.valueOf(m_rows.at(index.row())), column.kind);
    case Qt::DisplayRole:
        return displayText(column.valueOf(m_rows.at(index.row())), column.kind);
    case TagRole:
        return column.tag ? column.tag(m_rows.at(index.row())) : QString();
    case RawRole:
        return column.valueOf(m_rows.at(index.row()));
    case KindRole:
        return int(column.kind);
    case AvatarRole:
        // An invalid variant means the column has no picture; an empty string means a picture
        // without a file.
        return column.avatar ? QVariant(column.avatar(m_rows.at(index.row()))) : QVariant();
    case AvatarTextRole:
        return column.avatarText ? QVariant(column.avatarText(m_rows.at(index.row()))) : QVariant();
    case Qt::TextAlignmentRole:
        return column.kind == DataTableColumn::Kind::Number ? int(Qt::AlignCenter) : int(Qt::AlignVCenter | Qt::AlignLeading);
    default:
        return {};
    }
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | Qt::AlignLeading);
    return {};
}
