#pragma once

#include "app/backups/BackupOperations.h"
#include "app/backups/BackupProgressState.h"
#include "app/backups/BackupRecord.h"

#include <QObject>

#include <functional>
#include <optional>

class PageSession;

// The store behind the backups page: the listed files with paging and search, the upload
// flag and the progress of a create or restore. Creates and restores run on the thread pool;
// their progress and outcome come back on the store's thread, so the page keeps animating.
class BackupStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QString &error, const QString &code)>;

    BackupStore(PageSession &session, QObject *parent = nullptr);
    // Without a session (tests): rights from `can`.
    explicit BackupStore(BackupOperations::PermissionCheck can, QObject *parent = nullptr);

    int tableKey() const { return m_tableKey; }
    int page() const { return m_page; }
    int first() const { return m_first; }
    int perPage() const { return m_perPage; }
    std::optional<int> total() const { return m_total; }
    const QList<BackupRecord> &data() const { return m_data; }
    const QList<BackupRecord> &all() const { return m_all; }
    QString search() const { return m_search; }
    bool importing() const { return m_importing; }
    const BackupProgressState &progress() const { return m_progress; }
    bool busy() const { return m_progress.active; }

    void setPage(int page, int first);
    void setSearch(const QString &search);
    void resetTableData();
    void resetFilters();
    void paginate();

    // `done` gets an empty error on success; the saved record is `lastSaved()`.
    void create(Done done);
    void importFile(const QByteArray &bytes, const QString &fileName, const QString &passphrase, Done done);
    void restore(const QString &name, const QString &passphrase, Done done);
    bool destroy(const QString &name);
    BackupOperations::DeleteOutcome destroyMany(const QStringList &names);
    QByteArray read(const QString &name) const { return m_operations.readBackup(name); }
    // A copy for the user (the exports folder, shown in the file manager, on the desktop).
    std::optional<QString> download(const QString &name) const { return m_operations.downloadBackup(name); }
    const BackupRecord &lastSaved() const { return m_lastSaved; }

signals:
    void changed();
    void progressChanged();

private:
    void run(const QString &mode, std::function<void(const BackupProgressCallback &)> work, Done done);
    void refreshAfterDelete();

    BackupOperations m_operations;
    int m_tableKey = 0;
    int m_page = 1;
    int m_first = 0;
    int m_perPage = 10;
    std::optional<int> m_total;
    QList<BackupRecord> m_data;
    QList<BackupRecord> m_all;
    QString m_search;
    bool m_importing = false;
    BackupProgressState m_progress;
    BackupRecord m_lastSaved;
};
