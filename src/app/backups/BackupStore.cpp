/*
 * Backs the backups page by running slow operations on the thread pool and keeping the page's
 * list, paging and progress on the store's own thread. create(), importFile() and restore() go
 * through run(), which sends progress back as queued calls and reports the outcome once the worker
 * has finished. Listing and deleting run directly in the caller's thread, and their exceptions
 * reach the caller. Paging and search setters only store values; the list changes at the next
 * paginate().
 */
#include "app/backups/BackupStore.h"

#include "app/core/AppError.h"
#include "app/rules/FailureText.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

#include <memory>

// The check keeps a pointer to the session's AuthStore, so the session must outlive this store.
BackupStore::BackupStore(PageSession &session, QObject *parent)
    : BackupStore([auth = &session.auth()](const QString &permission) { return auth->hasPermission(permission); }, parent)
{
}

BackupStore::BackupStore(BackupOperations::PermissionCheck can, QObject *parent)
    : QObject(parent), m_operations(std::move(can))
{
}

void BackupStore::setPage(int page, int first)
{
    // Pages count from 1 and the first row from 0; lower values are raised to these.
    m_page = qMax(1, page);
    m_first = qMax(0, first);
}

void BackupStore::setSearch(const QString &search) { m_search = search; }

void BackupStore::resetTableData()
{
    m_page = 1;
    m_first = 0;
    m_perPage = 10;
}

void BackupStore::resetFilters() { m_search.clear(); }

void BackupStore::paginate()
{
    m_operations.require("backups.list");
    // m_all keeps the full listing, while m_total counts the matches of the search, so the page
    // count follows the filter.
    m_all = m_operations.listBackups();
    const QString needle = m_search.trimmed().toLower();
    QList<BackupRecord> matched;
    for (const BackupRecord &record : std::as_const(m_all))
        if (needle.isEmpty() || record.name.toLower().contains(needle))
            matched.append(record);
    m_total = int(matched.size());
    // Page 3 with 10 rows a page takes mid(20, 10), the matches 21 to 30; a page past the end
    // gives an empty list.
    m_data = matched.mid((m_page - 1) * m_perPage, m_perPage);
    emit changed();
}

// Starts work on a pool thread and calls done on the store's thread, with an empty error on
// success. An empty mode leaves m_progress alone, which is how an import runs without a progress
// bar.
void BackupStore::run(const QString &mode, std::function<void(const BackupProgressCallback &)> work, Done done)
{
    QPointer<BackupStore> self(this);
    if (!mode.isEmpty())
        m_progress.start(mode, mode == QLatin1String("create") ? BackupOperations::createSteps() : BackupOperations::restoreSteps());
    emit progressChanged();
    const BackupProgressCallback progress = [self](const BackupProgress &event) {
        // The worker calls this, so the event is copied and queued to the store's thread, where
        // m_progress is changed. The active check drops an event that arrives after the state was
        // reset.
        QMetaObject::invokeMethod(self, [self, event] {
            if (self && self->m_progress.active) {
                self->m_progress.follow(event);
                emit self->progressChanged();
            }
        }, Qt::QueuedConnection);
    };
    // Shared by the worker, which writes it, and the finished handler, which reads it only after
    // the worker has ended, so it needs no lock.
    auto failure = std::make_shared<std::pair<QString, QString>>();
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, failure, done, mode] {
        watcher->deleteLater();
        if (!mode.isEmpty()) {
            // Cleared before done is called, so that done may start another create or restore
            // without being told the store is busy.
            m_progress = BackupProgressState();
            emit progressChanged();
        }
        done(failure->first, failure->second);
    });
    // The watcher is connected before it gets its future, so even work that ends at once is
    // reported.
    watcher->setFuture(QtConcurrent::run([work, progress, failure] {
        try {
            work(progress);
        } catch (const AppError &error) {
            *failure = {error.message(), error.code()};
        } catch (const std::exception &error) {
            // A database's own refusal is told by its kind, in the user's language.
            *failure = {FailureText::forUser(error), QString()};
        }
    }));
}

void BackupStore::create(Done done)
{
    // m_progress.active serves as the lock between create and restore; a refused call still gets
    // its answer through done, immediately.
    if (m_progress.active) {
        done(QStringLiteral("Another backup operation is in progress"), QStringLiteral("BACKUP_BUSY"));
        return;
    }
    // The worker fills this record and the finished handler copies it into m_lastSaved, so that
    // member is touched on the store's thread alone.
    auto saved = std::make_shared<BackupRecord>();
    run(QStringLiteral("create"), [this, saved](const BackupProgressCallback &progress) {
        *saved = m_operations.createBackup(progress);
    }, [this, saved, done](const QString &error, const QString &code) {
        if (error.isEmpty()) {
            m_lastSaved = *saved;
            resetTableData();
            // The backup is already saved here, so a listing that fails, for instance for want of
            // the list permission, must not turn success into an error.
            try {
                paginate();
            } catch (const std::exception &) {
            }
            ++m_tableKey;
        }
        done(error, code);
    });
}

void BackupStore::importFile(const QByteArray &bytes, const QString &fileName, const QString &passphrase, Done done)
{
    // An import has no steps to show, so this flag stands for its progress; it is cleared on
    // success and failure alike.
    m_importing = true;
    emit changed();
    auto saved = std::make_shared<BackupRecord>();
    run({}, [this, saved, bytes, fileName, passphrase](const BackupProgressCallback &) {
        *saved = m_operations.importBackup(bytes, fileName, passphrase);
    }, [this, saved, done](const QString &error, const QString &code) {
        m_importing = false;
        if (error.isEmpty()) {
            m_lastSaved = *saved;
            resetTableData();
            try {
                paginate();
            } catch (const std::exception &) {
            }
            ++m_tableKey;
        }
        emit changed();
        done(error, code);
    });
}

void BackupStore::restore(const QString &name, const QString &passphrase, Done done)
{
    if (m_progress.active) {
        done(QStringLiteral("Another backup operation is in progress"), QStringLiteral("BACKUP_BUSY"));
        return;
    }
    run(QStringLiteral("restore"), [this, name, passphrase](const BackupProgressCallback &progress) {
        m_operations.restoreBackup(name, progress, passphrase);
    }, std::move(done));
}

void BackupStore::refreshAfterDelete()
{
    paginate();
    // Deleting the last row of the last page leaves that page empty: with 11 files and page 2
    // open, deleting the eleventh moves to page 1 with m_first 0. At most one page is stepped
    // back.
    if (m_data.isEmpty() && m_page > 1) {
        --m_page;
        m_first = (m_page - 1) * m_perPage;
        paginate();
    }
    ++m_tableKey;
    // paginate() has already emitted this, but before m_tableKey changed, so it is emitted again.
    emit changed();
}

bool BackupStore::destroy(const QString &name)
{
    const bool removed = m_operations.deleteBackup(name);
    refreshAfterDelete();
    return removed;
}

BackupOperations::DeleteOutcome BackupStore::destroyMany(const QStringList &names)
{
    const auto outcome = m_operations.deleteBackups(names);
    refreshAfterDelete();
    return outcome;
}
