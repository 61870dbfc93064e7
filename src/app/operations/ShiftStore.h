#pragma once

#include "app/data/PurchaseStatus.h"
#include "app/operations/ListState.h"
#include "app/operations/ShiftSummary.h"
#include "app/operations/ShiftTotals.h"
#include "host/sql/SqlRow.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

class PageSession;

// The shifts page form.
struct ShiftForm
{
    QVariant startTime; // QDateTime or text; empty means now
    QVariant endTime;   // empty keeps the shift open
    QVariant userId;
    QVariant openingBalance;
    QString notes;
};

struct ShiftListState : ListState
{
    QVariant status; // null, "open" or "closed"
    QVariant userId; // null or a cashier
};

// The signed-in user's open shift in the active branch and every write to `shifts`.
// Totals are written by the database as increments; the copy held here is read back after
// the write is committed (inside a caller's transaction it is read back on the next access
// after that transaction ends, so a rolled-back document leaves no trace here either).
class ShiftStore : public QObject
{
    Q_OBJECT
public:
    ShiftStore(PageSession &session, QObject *parent = nullptr);

    // The open shift with cashier_name, or nullopt.
    const std::optional<SqlRow> &active() const;
    QVariant activeId() const;

    std::optional<SqlRow> loadActiveShift();
    SqlRow start(const QVariant &openingBalance);
    // `notes` and `closingCash` are applied only when given; an empty counted cash stores none.
    std::optional<SqlRow> closeActive(const std::optional<QString> &notes = std::nullopt,
                                      const std::optional<QVariant> &closingCash = std::nullopt);

    // Adds a delta to the open shift; nothing without one.
    void applyTotals(const ShiftTotals &delta);
    // A completed sale: total sales += grand total; the method's total += the grand total for
    // card and transfer, and for cash the part received at checkout (paid, at most the total).
    void recordSale(double grandTotal, double paidAmount, const QString &paymentMethod);
    void recordSaleRefund(double grandTotal, const QString &paymentMethod);
    void recordExpense(double amount, const QString &paymentMethod);
    // Total purchases += grand total whatever the status; a received cash purchase also hands
    // over what was paid of it (cash out, at most the total). Drafts and cancelled ones pay
    // nothing out of the drawer.
    void recordPurchase(double grandTotal, double paidAmount = 0, const QString &paymentMethod = {},
                        PurchaseStatus status = PurchaseStatus::Draft);
    // Purchase refunds += grand total; a cash refund comes back into the drawer (cash in).
    void recordPurchaseRefund(double grandTotal, const QString &paymentMethod = {});

    static ShiftTotals summarize(const QVariant &shiftId);
    static ShiftSummary summary(const SqlRow &shift);
    // The figures closing the open shift now would store: every total summed again from the
    // documents, the running cash in kept. Empty without an open shift.
    std::optional<ShiftSummary> closingSummary() const;

    // The gate: answers true at once with `allow_shift` off or a shift open; otherwise shows
    // the prompt and answers every waiting caller when it is settled (start: true,
    // cancelPrompt: false).
    void requireActive(std::function<void(bool)> answer);
    void cancelPrompt();
    bool promptVisible() const { return m_promptVisible; }

    // --- the shifts page ----------------------------------------------------------------
    ShiftListState &list() { return m_list; }
    void resetTableData();
    void resetFilters();
    void paginate();
    qint64 createOrUpdate(const ShiftForm &form, const std::optional<SqlRow> &existing = std::nullopt);
    void destroy(const QVariant &id);
    std::optional<SqlRow> findWithJoins(const QVariant &id) const;
    const SqlRows &cashiers() const { return m_cashiers; }
    void loadCashiers();

signals:
    void activeChanged();
    void promptVisibleChanged(bool visible);
    void listChanged();

private:
    void refreshActive() const;
    void markStale();
    void settleGate(bool answer);
    void setPromptVisible(bool visible);
    void requirePermission(const char *permission) const;

    PageSession &m_session;
    mutable std::optional<SqlRow> m_active;
    mutable bool m_stale = false;
    bool m_promptVisible = false;
    QList<std::function<void(bool)>> m_waiting;
    SqlRows m_cashiers;
    ShiftListState m_list;
};
