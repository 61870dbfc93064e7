#pragma once

#include "app/admin/PermissionMatrix.h"

#include <QAbstractTableModel>

// The roles editor's matrix as a table: one row per shown group, the group's box with its
// caption, then the List, Record, Create, Edit and Delete cells the group has.
class PermissionMatrixModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PermissionMatrixModel(QObject *parent = nullptr);

    PermissionMatrix &matrix() { return m_matrix; }
    const PermissionMatrix &matrix() const { return m_matrix; }
    void setChosen(const QStringList &names);
    void setSearch(const QString &text);
    void toggleHead();
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void chosenChanged();

private:
    void changed();

    PermissionMatrix m_matrix;
    bool m_readOnly = false;
};
