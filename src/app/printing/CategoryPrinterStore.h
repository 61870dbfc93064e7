#pragma once

#include "app/printing/TicketRouting.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class PageSession;

// The links of product categories to kitchen printers (`category_printers`), per branch: the
// list of the category printers page, its writes, and the active links that tickets are
// routed by. Rows are given as JSON objects with their parsed `category_ids` and the
// `category_names` of the categories that exist.
class CategoryPrinterStore : public QObject
{
    Q_OBJECT
public:
    using PermissionCheck = std::function<bool(const QString &permission)>;
    using BranchSource = std::function<qint64()>;

    struct Form
    {
        QString printerName;
        QList<double> categoryIds;
        bool isActive = true;
    };

    struct Page
    {
        QList<QJsonObject> rows;
        qint64 total = 0;
    };

    explicit CategoryPrinterStore(PageSession &session, QObject *parent = nullptr);
    CategoryPrinterStore(PermissionCheck hasPermission, BranchSource branch, QObject *parent = nullptr);

    // Rows of the active branch, newest first; `search` matched against the printer name,
    // `isActive` 1 or 0 filters.
    Page paginate(qint64 page, qint64 perPage = 10, const QString &search = {}, std::optional<int> isActive = {}) const;
    // Writes the form (printer name trimmed) and returns the row's id. Throws AppError:
    // FORBIDDEN without the right, VALIDATION for a missing printer or categories,
    // TEXT_TOO_LONG for a printer name the server cannot keep, NOT_UNIQUE for a printer
    // twice in a branch (refused by its index); the database's error otherwise.
    qint64 createOrUpdate(const Form &form, std::optional<qint64> existingId = {});
    void destroy(qint64 id);
    std::optional<QJsonObject> findById(qint64 id) const;
    // Whether no other row of the active branch has `value` in `field` (the row being
    // edited left out).
    bool isUnique(const QString &field, const QVariant &value, std::optional<qint64> ignoreId = {}) const;
    // Category ids used by the branch's other rows.
    QSet<double> usedCategoryIds(std::optional<qint64> editingId = {}) const;
    // The active links of the active branch, in the database's order.
    QList<TicketRouting::Mapping> listActive() const;

signals:
    void changed();

private:
    QJsonObject withNames(const QJsonObject &row) const;
    void require(const char *permission) const;

    PermissionCheck m_hasPermission;
    BranchSource m_branch;
};
