#pragma once

#include <QWidget>

class PermissionMatrixModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;

// The permission matrix with its search box and head box ("Permission", over the shown
// groups); read-only in the details dialog. The header row stays while the rows scroll.
class PermissionMatrixView : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionMatrixView(bool readOnly, QWidget *parent = nullptr);

    PermissionMatrixModel *model() const { return m_model; }
    QLineEdit *searchBox() const { return m_search; }
    QCheckBox *headBox() const { return m_head; }
    QTableView *view() const { return m_view; }
    QLabel *emptyLabel() const { return m_empty; }

private:
    void refreshHead();

    PermissionMatrixModel *m_model;
    QLineEdit *m_search = nullptr;
    QCheckBox *m_head = nullptr;
    QTableView *m_view;
    QLabel *m_empty;
};
