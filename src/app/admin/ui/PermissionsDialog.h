#pragma once

#include <QDialog>

class PermissionMatrixView;
class QLabel;
class QPushButton;
class RoleStore;

// "Edit Permissions" of one role: the matrix over a copy of the role's names, refused while
// nothing is chosen, saved through the role store in one step.
class PermissionsDialog : public QDialog
{
    Q_OBJECT
public:
    PermissionsDialog(RoleStore &store, qint64 roleId, const QString &roleName, QWidget *parent = nullptr);

    PermissionMatrixView *matrix() const { return m_matrix; }
    QLabel *errorLabel() const { return m_error; }
    // What Save does.
    void submit();

signals:
    void saved();

private:
    bool validate();

    RoleStore &m_store;
    qint64 m_roleId;
    PermissionMatrixView *m_matrix;
    QLabel *m_error;
    QPushButton *m_save;
};
