/*
 * Keeps the signed-in user's open shift in step with its database row, books money movements on
 * it, closes it with freshly summed figures and serves the shifts page. The record methods turn a
 * document into a ShiftTotals delta; applyTotals writes it and marks m_active stale, and active()
 * re-reads the row once no transaction is running. Actions that need an open shift wait in
 * m_waiting until start or cancelPrompt settles them. start, closeActive and the page's own writes
 * also patch m_list and emit listChanged, so both views stay current.
 */
#include "app/operations/ShiftStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/ShiftStatus.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftLedger.h"
#include "app/rules/DateRule.h"
#include "app/rules/FigureRule.h"
#include "app/rules/Formatting.h"
#include "app/rules/StoredText.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/StoreRights.h"

namespace {

// The left join keeps a shift whose user row is gone; its cashier_name is then null. Both tables
// carry an id, so callers must qualify columns with s. or u.
QueryBuilder shiftsWithCashier()
{
    return QueryBuilder::table(QStringLiteral("shifts as s"))
        .select(QStringLiteral("s.*"), QStringLiteral("u.name AS cashier_name"))
        .leftJoin(QStringLiteral("users as u"), "u.id", "=", "s.user_id");
}

std::optional<SqlRow> shiftWithCashier(const QVariant &id)
{
    const SqlRows rows = shiftsWithCashier().where("s.id", id).first();
    return rows.isEmpty() ? std::nullopt : std::optional<SqlRow>(rows.first());
}

// The drawer's opening float: blank is nothing, anything else must be a figure.
QVariant openingFigure(const QVariant &value)
{
    return FigureRule::isBlank(value) ? 0.0 : FigureRule::money().require(t(QStringLiteral("Opening Balance")), value);
}

// Text of nothing but spaces is stored as NULL.
QVariant textOrNull(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

// A form time as stored, or empty.
// A typed time as stored, empty when none was given. One that is no real time in the years the
// rule allows is refused by name: it never silently becomes now, nor leaves a shift open.
QString formTime(const QVariant &value, const QString &field)
{
    QDateTime parsed;
    if (value.metaType().id() == QMetaType::QDateTime) {
        parsed = value.toDateTime();
    } else {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        parsed = parseDateTime(text);
    }
    // Text that doesn't parse goes on unchanged, so that the rule below refuses it under the
    // field's name.
    const QString stored = parsed.isValid() ? stamp::localDateTime(parsed) : value.toString();
    return DateRule::requireDateTime(field, stored, {});
}

} // namespace

ShiftStore::ShiftStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session)
{
    connect(&session.branches(), &BranchStore::activeChanged, this, [this] {
        try {
            loadActiveShift();
        } catch (...) {
            // A branch switch must not fail on the shift; the indicator reloads it later.
        }
    });
}

// Reads the row again when a write has made the copy stale, which is why m_active and m_stale are
// mutable. Inside a transaction the last copy is returned as it is, since uncommitted figures
// could still be rolled back. The reference is to m_active itself: its content changes with the
// next refresh, load, start or close.
const std::optional<SqlRow> &ShiftStore::active() const
{
    if (m_stale && !QueryBuilder::inTransaction())
        refreshActive();
    return m_active;
}

QVariant ShiftStore::activeId() const
{
    const auto &shift = active();
    return shift ? shift->value("id") : QVariant();
}

// Looks the held shift up by its id, not by user and branch, and drops it when the row is gone or
// no longer open. No signal is emitted here; callers that need one send it themselves.
void ShiftStore::refreshActive() const
{
    if (!m_active)
        return;
    try {
        const SqlRows rows = shiftsWithCashier().where("s.id", m_active->value("id")).first();
        const bool open = !rows.isEmpty() && rows.first().text("status") == storedText(ShiftStatus::Open);
        m_active = open ? std::optional<SqlRow>(rows.first()) : std::nullopt;
        // Cleared only after the read has succeeded; a failed query leaves the flag set and so
        // leads to another try.
        m_stale = false;
    } catch (...) {
        // Keep the last copy; the next access tries again.
    }
}

// Outside a transaction the copy is refreshed before the signal, so listeners read the new totals.
// Inside one only the flag is set: no read, no signal, and active() catches up later.
void ShiftStore::markStale()
{
    m_stale = true;
    if (!QueryBuilder::inTransaction()) {
        refreshActive();
        emit activeChanged();
    }
}

// Searches afresh by user and current branch, unlike refreshActive, so it also finds a shift
// opened elsewhere. If several are open the latest start wins, and the highest id among equal
// starts. Without a signed-in user the copy is emptied. activeChanged is emitted even when the
// result is the same shift.
std::optional<SqlRow> ShiftStore::loadActiveShift()
{
    const std::optional<qint64> userId = m_session.auth().userId();
    if (!userId) {
        m_active.reset();
    } else {
        const SqlRows rows = shiftsWithCashier()
                                 .where("s.status", QString(storedText(ShiftStatus::Open)))
                                 .where("s.user_id", *userId)
                                 .where("s.branch_id", m_session.branches().currentBranchId())
                                 .orderByDesc("s.start_time")
                                 .orderByDesc("s.id")
                                 .first();
        m_active = rows.isEmpty() ? std::nullopt : std::optional<SqlRow>(rows.first());
    }
    m_stale = false;
    emit activeChanged();
    return m_active;
}

// Opens a shift for the signed-in user in the current branch and answers the callers waiting at
// the gate with true. The number is allocated in the same transaction as the insert, and a bad
// opening figure throws there before any row is written.
SqlRow ShiftStore::start(const QVariant &openingBalance)
{
    const std::optional<qint64> userId = m_session.auth().userId();
    if (!userId)
        throw AppError(QStringLiteral("Unauthenticated"), QStringLiteral("UNAUTHENTICATED"));
    const qint64 branchId = m_session.branches().currentBranchId();
    const qint64 id = QueryBuilder::transaction([&](QueuedConnection &) {
        const QString now = stamp::nowLocal();
        return QueryBuilder::table(QStringLiteral("shifts"))
            .insert({{"branch_id", branchId},
                     {"shift_number", numbering::allocateNumber(QStringLiteral("shift"))},
                     {"user_id", *userId},
                     {"start_time", now},
                     {"end_time", QVariant()},
                     {"opening_balance", openingFigure(openingBalance)},
                     {"status", QString(storedText(ShiftStatus::Open))},
                     {"notes", QVariant()},
                     {"created_at", now},
                     {"updated_at", now}})
            .lastInsertId;
    });
    // Read back through the join, because the inserted values lack cashier_name.
    const SqlRow row = *shiftWithCashier(id);
    m_active = row;
    m_stale = false;
    m_list.prependRow(row);
    emit activeChanged();
    emit listChanged();
    setPromptVisible(false);
    // Comes last: the waiting callbacks may call active() at once and must find the new shift
    // there.
    settleGate(true);
    return row;
}

// Returns nullopt without writing when no shift is open. Otherwise it sums the totals again from
// the ledger, stores them with the end time and the closed status, and returns the row as stored.
std::optional<SqlRow> ShiftStore::closeActive(const std::optional<QString> &notes,
                                              const std::optional<QVariant> &closingCash)
{
    const QVariant id = activeId();
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    // Both inputs are checked before the transaction starts, so a refused note or figure leaves
    // the shift open and untouched.
    if (notes)
        storedtext::requireFits(t(QStringLiteral("Notes")), notes->trimmed(), storedtext::NOTE_LENGTH);
    if (closingCash && !FigureRule::isBlank(*closingCash))
        FigureRule::money().require(t(QStringLiteral("Counted Cash")), *closingCash);
    QueryBuilder::transaction([&](QueuedConnection &) {
        // Summed inside the transaction that closes the shift, so the stored totals belong to the
        // moment of closing and replace the running increments.
        const ShiftTotals totals = shiftledger::summarize(id);
        const QString now = stamp::nowLocal();
        SqlRecord record;
        const QStringList &columns = ShiftTotals::columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i) != QLatin1String("cash_in")) // the running value is kept
                record.append({columns.at(i), totals.value(i)});
        record.append({"net_sales", totals.netSales()});
        record.append({"net_purchases", totals.netPurchases()});
        record.append({"end_time", now});
        record.append({"status", QString(storedText(ShiftStatus::Closed))});
        record.append({"updated_at", now});
        // An omitted note keeps the stored one, while a given but blank note clears it to NULL.
        if (notes)
            record.append({"notes", textOrNull(*notes)});
        if (closingCash) {
            const QVariant counted = *closingCash;
            // A blank count is stored as NULL, meaning not counted; a typed 0 is a real count and
            // is stored as 0.
            const bool empty = !counted.isValid() || counted.isNull() || counted.toString().trimmed().isEmpty();
            record.append({"closing_cash", empty ? QVariant() : QVariant(num::fromValue(counted))});
        }
        QueryBuilder::table(QStringLiteral("shifts")).where("id", id).update(record);
    });
    const std::optional<SqlRow> closed = shiftWithCashier(id);
    if (closed)
        m_list.replaceRow(*closed);
    m_active.reset();
    m_stale = false;
    ++m_list.tableKey;
    emit activeChanged();
    emit listChanged();
    return closed;
}

// Does nothing for a zero delta or without an open shift, so documents can be recorded whether or
// not shifts are in use.
void ShiftStore::applyTotals(const ShiftTotals &delta)
{
    const QVariant id = activeId();
    if (!id.isValid() || id.isNull() || delta.isZero())
        return;
    shiftledger::applyTotals(id, delta, stamp::nowLocal());
    markStale();
}

// The charged part is held between 0 and the grand total. For a total of 100, paying 120 counts
// 100 (the change is not income), paying 30 counts 30 and a negative payment counts 0. A method
// other than cash, card or transfer adds to total sales alone.
void ShiftStore::recordSale(double grandTotal, double paidAmount, const QString &paymentMethod)
{
    ShiftTotals delta;
    delta.totalSales = grandTotal;
    // Each method counts what was charged at checkout; the rest on account arrives later
    // as payments of its own.
    const double charged = std::min(grandTotal, std::max(0.0, paidAmount));
    if (paymentMethod == QLatin1String("cash"))
        delta.cashSalesTotal = charged;
    else if (paymentMethod == QLatin1String("card"))
        delta.cardSalesTotal = charged;
    else if (paymentMethod == QLatin1String("transfer"))
        delta.transferSalesTotal = charged;
    applyTotals(delta);
}

// A cash refund goes to cash out and leaves the cash sales total alone. After a cash sale of 100
// and a refund of 40, cash sales stay 100 and cash out is 40, so the drawer gains 60.
void ShiftStore::recordSaleRefund(double grandTotal, const QString &paymentMethod)
{
    ShiftTotals delta;
    delta.totalSalesRefunds = grandTotal;
    if (paymentMethod == QLatin1String("cash"))
        delta.cashOut = grandTotal;
    applyTotals(delta);
}

void ShiftStore::recordExpense(double amount, const QString &paymentMethod)
{
    ShiftTotals delta;
    delta.totalExpenses = amount;
    if (paymentMethod == QLatin1String("cash"))
        delta.cashOut = amount;
    applyTotals(delta);
}

// With the default arguments only total purchases grows, because a draft takes nothing from the
// drawer. A received cash purchase of 80 with 100 paid counts 80 as cash out.
void ShiftStore::recordPurchase(double grandTotal, double paidAmount, const QString &paymentMethod,
                                PurchaseStatus status)
{
    ShiftTotals delta;
    delta.totalPurchases = grandTotal;
    if (status == PurchaseStatus::Received && paymentMethod == QLatin1String("cash"))
        delta.cashOut = std::min(grandTotal, std::max(0.0, paidAmount));
    applyTotals(delta);
}

void ShiftStore::recordPurchaseRefund(double grandTotal, const QString &paymentMethod)
{
    ShiftTotals delta;
    delta.totalPurchasesRefunds = grandTotal;
    if (paymentMethod == QLatin1String("cash"))
        delta.cashIn = grandTotal;
    applyTotals(delta);
}

ShiftTotals ShiftStore::summarize(const QVariant &shiftId)
{
    // Any shift's totals: the shift details' right (the till closes its own through closingSummary).
    StoreRights::require(QStringLiteral("shifts.view"));
    return shiftledger::summarize(shiftId);
}

ShiftSummary ShiftStore::summary(const SqlRow &shift)
{
    return ShiftSummary::of(shift);
}

// Must follow the same rule as closeActive, which leaves cash_in out of its update: the re-summed
// cash in is overwritten with the running value. If the two differed, the dialog would show
// another expected cash than the one stored.
std::optional<ShiftSummary> ShiftStore::closingSummary() const
{
    const std::optional<SqlRow> &shift = active();
    if (!shift)
        return std::nullopt;
    const ShiftSummary running = ShiftSummary::of(*shift);
    ShiftTotals resummed = shiftledger::summarize(shift->value("id"));
    resummed.cashIn = running.totals.cashIn;
    return running.withTotals(resummed);
}

// Settings are loaded first, as allowShift decides whether a shift is needed at all. The held copy
// is tried before the database search, and only when both find nothing is the answer queued and
// the prompt shown. A caller must therefore expect its answer either during this call or later.
void ShiftStore::requireActive(std::function<void(bool)> answer)
{
    m_session.settings().load();
    if (!m_session.settings().allowShift() || active() || loadActiveShift()) {
        answer(true);
        return;
    }
    m_waiting.append(std::move(answer));
    setPromptVisible(true);
}

void ShiftStore::cancelPrompt()
{
    setPromptVisible(false);
    settleGate(false);
}

// The queue is emptied before the first callback runs. A callback that calls requireActive appends
// to the fresh list, so the loop neither changes under its own feet nor answers the newcomer.
void ShiftStore::settleGate(bool answer)
{
    // Answers may open new gates; those wait for the next prompt.
    const QList<std::function<void(bool)>> waiting = std::exchange(m_waiting, {});
    for (const auto &callback : waiting)
        callback(answer);
}

// Emits only on a real change, so a second waiting caller does not announce the prompt again.
void ShiftStore::setPromptVisible(bool visible)
{
    if (m_promptVisible == visible)
        return;
    m_promptVisible = visible;
    emit promptVisibleChanged(visible);
}

void ShiftStore::requirePermission(const char *permission) const
{
    if (!m_session.auth().hasPermission(QLatin1String(permission)))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

void ShiftStore::resetTableData()
{
    m_list.resetTableData();
}

// Status and cashier belong to this list alone, so they are cleared here beside the shared
// filters.
void ShiftStore::resetFilters()
{
    m_list.resetFilters();
    m_list.status = QVariant();
    m_list.userId = QVariant();
}

void ShiftStore::paginate()
{
    requirePermission("shifts.list");
    QueryBuilder query = shiftsWithCashier();
    if (!m_list.search.trimmed().isEmpty()) {
        const QString search = m_list.search.trimmed();
        // Grouped so that the OR terms stay together; ungrouped, a match on the notes could get
        // past the status, cashier, branch and date conditions.
        query.group([&](QueryBuilder &group) {
            group.like("s.shift_number", search).orLike("s.notes", search).orLike("u.name", search);
        });
    }
    const QString status = m_list.status.toString();
    // A text that is no known status sets no filter, so the list then shows both open and closed
    // shifts.
    if (shiftStatusOf(status))
        query.where("s.status", status);
    if (m_list.userId.isValid() && !m_list.userId.isNull() && !m_list.userId.toString().isEmpty())
        query.where("s.user_id", m_list.userId);
    // Without a scoped branch no condition is added and shifts of all branches are listed.
    if (const std::optional<qint64> branch = m_session.branches().scopedBranchId())
        query.where("s.branch_id", *branch);
    if (const std::optional<DateRange> range = dateRangeFilter(m_list.dateRange)) {
        query.where("s.start_time", ">=", range->from);
        query.where("s.start_time", "<=", range->to);
    }
    // The id settles equal start times, which keeps the order of rows fixed from one page to the
    // next.
    query.orderByDesc("s.start_time").orderByDesc("s.id");
    const SqlPage page = query.paginate(m_list.perPage, m_list.page);
    m_list.data = page.rows;
    m_list.total = page.total;
    emit listChanged();
}

// Inserts a shift, or updates the existing one, from the page form. The status follows from the
// end time: blank means open, given means closed, so clearing the end time of a closed shift opens
// it again. Equal start and end stamps are accepted; an end of 21:59:59 against a start of
// 22:00:00 on the same day is refused.
qint64 ShiftStore::createOrUpdate(const ShiftForm &form, const std::optional<SqlRow> &existing)
{
    requirePermission(existing ? "shifts.edit" : "shifts.create");
    storedtext::requireFits(t(QStringLiteral("Notes")), form.notes.trimmed(), storedtext::NOTE_LENGTH);
    const QString now = stamp::nowLocal();
    const QString startTime = formTime(form.startTime, t(QStringLiteral("Start Time")));
    const QString endTime = formTime(form.endTime, t(QStringLiteral("End Time")));
    // Both stamps are "yyyy-MM-dd HH:mm:ss": their text order is their time order.
    if (!endTime.isEmpty() && endTime < (startTime.isEmpty() ? now : startTime))
        throw AppError(QString::fromLatin1(tr_key("End time must be after start time")), QStringLiteral("VALIDATION"));
    SqlRecord record{{"start_time", startTime.isEmpty() ? now : startTime},
                     {"end_time", endTime.isEmpty() ? QVariant() : QVariant(endTime)},
                     {"user_id", form.userId},
                     {"opening_balance", openingFigure(form.openingBalance)},
                     {"status", QString(storedText(endTime.isEmpty() ? ShiftStatus::Open : ShiftStatus::Closed))},
                     {"notes", textOrNull(form.notes)},
                     {"updated_at", now}};
    const qint64 id = QueryBuilder::transaction([&](QueuedConnection &) -> qint64 {
        if (existing) {
            QueryBuilder::table(QStringLiteral("shifts")).where("id", existing->value("id")).update(record);
            return existing->toInt("id");
        }
        // Number, branch and creation time are set on insert only; an edit neither renumbers a
        // shift nor moves it to another branch.
        record.append({"shift_number", numbering::allocateNumber(QStringLiteral("shift"))});
        record.append({"branch_id", m_session.branches().currentBranchId()});
        record.append({"created_at", now});
        return QueryBuilder::table(QStringLiteral("shifts")).insert(record).lastInsertId;
    });
    if (const std::optional<SqlRow> row = shiftWithCashier(id)) {
        if (existing) {
            m_list.replaceRow(*row);
        } else {
            m_list.prependRow(*row);
        }
    }
    emit listChanged();
    // The edit may have opened, closed or reassigned the signed-in user's own shift, so the active
    // one is searched again.
    loadActiveShift();
    return id;
}

void ShiftStore::destroy(const QVariant &id)
{
    requirePermission("shifts.delete");
    QueryBuilder::table(QStringLiteral("shifts")).where("id", id).destroy();
    m_list.removeRow(id);
    emit listChanged();
    // The deleted row may have been the active shift; the search then finds another open one or
    // none.
    loadActiveShift();
}

std::optional<SqlRow> ShiftStore::findWithJoins(const QVariant &id) const
{
    // Any cashier's shift with its cash: the shifts page's record. The till reads its own
    // shift through active().
    requirePermission("shifts.view");
    return shiftWithCashier(id);
}

// Fills the cashier choices with active users only, by name. Listeners learn of it through
// listChanged, the same signal as for the rows.
void ShiftStore::loadCashiers()
{
    requirePermission("shifts.list");
    m_cashiers = QueryBuilder::table(QStringLiteral("users"))
                     .select(QStringLiteral("id"), QStringLiteral("name"))
                     .where("is_active", 1)
                     .orderByAsc("name")
                     .get();
    emit listChanged();
}
