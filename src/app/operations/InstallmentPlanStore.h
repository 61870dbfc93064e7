#pragma once

#include "app/data/QueryBuilder.h"
#include "app/operations/InstallmentMath.h"
#include "app/operations/ListState.h"
#include "host/sql/SqlRow.h"

#include <QObject>
#include <QVariantList>

#include <optional>

class PageSession;

struct InstallmentPlanForm
{
    QString name;
    QVariant downPaymentPercent;
    QVariant interestPercent;
    QString notes;
    bool isActive = true;
    QList<installment::PlanItem> payments;
};


// Installment plans with their schedule items and the products they are offered for.
// Every list row carries products_count, payments_count and shares_total.
class InstallmentPlanStore : public QObject
{
    Q_OBJECT
public:
    InstallmentPlanStore(PageSession &session, QObject *parent = nullptr);

    ListState &list() { return m_list; }
    void resetTableData();
    void resetFilters();
    void paginate();
    SqlRows listActive() const;

    // Saves the plan and its items in one transaction; returns the plan's id.
    qint64 createOrUpdate(const InstallmentPlanForm &form, const std::optional<SqlRow> &existing = std::nullopt);
    // Replaces the plan's items with those whose share is above 0, numbered 0, 1, 2 ...
    // Needs installment_plans.edit.
    static void syncPayments(const QVariant &planId, const QList<installment::PlanItem> &payments, const QString &now);
    static QList<installment::PlanItem> loadPayments(const QVariant &planId);
    // Contracts of past sales keep the plan's name and figures, without the reference.
    void destroy(const QVariant &id);
    bool isUnique(const QString &field, const QVariant &value, const QString &exceptField = {},
                  const QVariant &exceptValue = {}) const;
    static std::optional<SqlRow> findWithCounts(const QVariant &id);
    // The plans aliased "p" with products_count, payments_count and shares_total.
    static QueryBuilder plansWithCounts();
    void refreshRow(const QVariant &id);

    static SqlRows loadAssignedProducts(const QVariant &planId);
    static QList<qint64> loadAssignedProductIds(const QVariant &planId);
    void syncPlanProducts(const QVariant &planId, const QVariantList &productIds);

signals:
    void changed();

private:
    // Throws the plan form's first refusal (planrules::validate), translated.
    static void requireValid(const InstallmentPlanForm &form);
    void requirePermission(const char *permission) const;
    static void writePayments(const QVariant &planId, const QList<installment::PlanItem> &payments, const QString &now);

    PageSession &m_session;
    ListState m_list;
};
