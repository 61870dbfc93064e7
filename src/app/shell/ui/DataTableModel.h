#pragma once

#include "app/shell/ui/DataTableColumn.h"

#include <QAbstractTableModel>

// The rows of the current page as a table model; no sorting of its own, the rows keep the
// store's order.
class DataTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int RawRole = Qt::UserRole + 2;
    // A Name column's picture: the image path ("" for the placeholder), null without one.
    static constexpr int AvatarRole = Qt::UserRole + 3;
    static constexpr int AvatarTextRole = Qt::UserRole + 4;
    // A Name column's tag text, empty for none.
    static constexpr int TagRole = Qt::UserRole + 5;

    explicit DataTableModel(QObject *parent = nullptr);

    void setColumns(const QList<DataTableColumn> &columns);
    const QList<DataTableColumn> &columns() const { return m_columns; }
    void setRows(const SqlRows &rows);
    const SqlRows &rows() const { return m_rows; }
    const SqlRow &row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString displayText(const QVariant &value, DataTableColumn::Kind kind);

private:
    QList<DataTableColumn> m_columns;
    SqlRows m_rows;
};
