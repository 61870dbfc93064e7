#pragma once

#include <QDialog>

class BackupStore;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The modal progress of a create or restore: the current step, the table being handled, a
// bar and the list of steps. It cannot be closed by the user; it follows the store.
class BackupProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BackupProgressDialog(BackupStore &store, QWidget *parent = nullptr);

    void refresh();
    int percent() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    BackupStore &m_store;
    QLabel *m_title;
    QLabel *m_icon;
    QLabel *m_step;
    QLabel *m_detail;
    QProgressBar *m_bar;
    QVBoxLayout *m_steps;
    QLabel *m_warning;
};
