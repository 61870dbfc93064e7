#pragma once

#include <QSet>
#include <QWidget>

class BackupProgressDialog;
class BackupStore;
class PageSession;
class Paginator;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct RouteLocation;

// The backups page: the stored backup files with their size and age, and the toolbar to
// create, upload, download, restore and delete them. Long work shows the progress dialog.
class BackupsPage : public QWidget
{
    Q_OBJECT
public:
    BackupsPage(PageSession &session, QWidget *parent = nullptr);

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    BackupStore &store() const { return m_store; }
    QTableWidget *table() const { return m_table; }
    const QSet<QString> &selection() const { return m_selected; }
    void setSelection(const QSet<QString> &names);
    // Lists again (what opening the page does).
    void reload();

    void createBackup();
    void uploadFile(const QString &path);
    void restore(const QString &name, const QString &passphrase = {});
    void deleteOne(const QString &name);
    void deleteSelected();

private:
    void build();
    void refreshRows();
    void refreshToolbar();
    void showProgress();
    void download(const QString &name);
    void choosePassphrase();
    void askPassphrase(const std::function<void(const QString &)> &then);

    PageSession &m_session;
    BackupStore &m_store;
    QSet<QString> m_selected;
    QLabel *m_passphraseWarning = nullptr;
    QLabel *m_selectedLabel = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_deleteSelected = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_passphrase = nullptr;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_table = nullptr;
    Paginator *m_paginator = nullptr;
    QLabel *m_empty = nullptr;
    BackupProgressDialog *m_progress = nullptr;
};
