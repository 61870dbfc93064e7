#pragma once

#include "host/sql/SqlRow.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

class AuthStore;
class LocalStorage;
class SettingStore;

// The branch form of the branches page.
struct BranchForm
{
    QString name;
    QString code;
    QString address;
    QString phone;
    bool isActive = true;
};

// List state of the branches page (the shared list pattern).
struct BranchListState
{
    int tableKey = 0;
    int page = 1;
    int first = 0;
    int perPage = 10;
    std::optional<qint64> total;
    SqlRows data;
    bool hasSearch = true;
    QString search;         // null: no keyword
    QVariant isActive;      // null, 1 or 0
    QVariantList dateRange; // empty, or one or two dates
};

// The branches the signed-in user may work in, the active branch (remembered on the device
// under `activeBranchId`, kept at sign-out) and the branches list of the branches page.
class BranchStore : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ActiveBranchIdKey = "activeBranchId";
    static constexpr qint64 MainBranchId = 1;
    static constexpr int StockBatchSize = 500;

    BranchStore(LocalStorage &storage, AuthStore &auth, SettingStore &settings, QObject *parent = nullptr);

    // The active branch for every branch-scoped write and query: 1 when none.
    qint64 currentBranchId() const;
    // The active branch while `allow_branches` is on, else none (lists are not filtered).
    std::optional<qint64> scopedBranchId() const;

    const SqlRows &assigned() const { return m_assigned; }
    std::optional<qint64> activeId() const { return m_activeId; }
    // The assigned row of the active branch, or an empty row.
    SqlRow active() const;
    QString activeName() const;
    bool canSwitch() const { return m_assigned.size() > 1; }

    // reloadAssigned, then ensureActive.
    void loadForUser();
    void reloadAssigned();
    // Stored choice when assigned, else the user's default branch when assigned, else the
    // first by name, else 1.
    void ensureActive();
    // Never fails: the active id and the stored key always change; the user's default
    // branch, the settings layer and the listeners' reloads swallow their own errors.
    void setActive(const QVariant &branchId, bool persistDefault = true);
    // Sign-out: nothing assigned, no active branch (the stored key stays).
    void reset();

    // --- the branches page ------------------------------------------------------------
    BranchListState &list() { return m_list; }
    const BranchListState &list() const { return m_list; }
    void resetTableData();
    void resetFilters();
    // Needs branches.list.
    void paginate();
    SqlRows listActive() const;
    // True when no branch has `field` = `value`, leaving out the row whose `idField`
    // holds `idValue` (the one being edited).
    bool isUnique(const QString &field, const QVariant &value, const QString &idField = {},
                  const QVariant &idValue = {}) const;

    // Creates (no `existing` row) or updates a branch; returns its id. Needs
    // branches.create / branches.edit; a name, code or phone longer than the server keeps
    // is refused (TEXT_TOO_LONG) before the write.
    qint64 createOrUpdate(const BranchForm &form, const std::optional<SqlRow> &existing = std::nullopt);
    // Offers every product that some branch offers in `branchId` too, 500 rows a batch.
    void stockExistingProducts(qint64 branchId, const QString &createdAt);
    // Whether any table of the schema still has rows of the branch (documents, scales,
    // printers, messages, ...); the link tables that go with the branch do not count.
    bool hasHistory(qint64 branchId) const;
    // Throws AppError BRANCH_DEFAULT for the main branch and BRANCH_IN_USE while it has
    // history; otherwise deletes it and its link rows in one transaction. Needs
    // branches.delete.
    void destroy(qint64 branchId);

signals:
    void changed();
    // The active branch changed (the shift store reloads the open shift on it).
    void activeChanged(qint64 branchId);

private:
    void requirePermission(const char *permission) const;
    void reloadAssignedForAdmin();

    LocalStorage &m_storage;
    AuthStore &m_auth;
    SettingStore &m_settings;
    SqlRows m_assigned;
    std::optional<qint64> m_activeId;
    BranchListState m_list;
};

// The current page session's active branch (1 without a session).
qint64 currentBranchId();
// The current page session's list scope (none without a session).
std::optional<qint64> scopedBranchId();
