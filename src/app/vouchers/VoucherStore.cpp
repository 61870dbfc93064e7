/*
 * Lists vouchers page by page and carries out their writes. A write checks the user's right, runs
 * the voucher operation and its cash movement on the open shift in one transaction, then reloads
 * the shift if it moved and rereads the single row into the cached page. The page query is built
 * from the contact join, the branch scope, the filters and the order; the count query takes the
 * same scope and filters. The active shift's id is read before the transaction starts, so a new
 * voucher and its cash go to the same shift.
 */
#include "app/vouchers/VoucherStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/VoucherStatus.h"
#include "app/i18n/Translator.h"
#include "app/shell/StoreRights.h"
#include "app/operations/ShiftLedger.h"
#include "app/operations/ShiftStore.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/rules/FigureRule.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <QJsonObject>

namespace {

ListStore::Options voucherOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("vouchers.list");
    options.table = QStringLiteral("vouchers as v");
    options.searchColumns = {QStringLiteral("v.voucher_number"), QStringLiteral("v.reference"), QStringLiteral("v.notes"),
                             QStringLiteral("c.name"),           QStringLiteral("c.business_name"), QStringLiteral("c.mobile"),
                             QStringLiteral("c.phone")};
    options.nameColumn = QStringLiteral("voucher_number");
    options.dateColumn = QStringLiteral("v.voucher_date");
    return options;
}

bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().trimmed().isEmpty();
}

// An id of 0 means "none" here, as does text that does not parse as a number, since toLongLong
// gives 0 for it.
bool hasId(const QVariant &id)
{
    return id.isValid() && !id.isNull() && id.toLongLong() != 0;
}

} // namespace

VoucherStore::VoucherStore(PageSession &session, QObject *parent)
    : ListStore(voucherOptions(), parent), m_session(session)
{
}

// The left join keeps a voucher in the list when its contact row is missing; the three contact
// fields are then null.
QueryBuilder VoucherStore::baseQuery() const
{
    return QueryBuilder::table(options().table)
        .select(QStringLiteral("v.*"), QStringLiteral("c.name AS contact_name"),
                QStringLiteral("c.business_name AS contact_business_name"), QStringLiteral("c.type AS contact_type"))
        .leftJoin(QStringLiteral("contacts as c"), "c.id", "=", "v.contact_id");
}

// With no scoped branch the query is left as it is and covers the vouchers of every branch.
void VoucherStore::applyScope(QueryBuilder &query) const
{
    if (const std::optional<qint64> branch = m_session.branches().scopedBranchId())
        query.where(QStringLiteral("v.branch_id"), *branch);
}

// A type, status or method outside the known values adds no condition, so an unset or unknown
// choice shows all rows instead of none.
void VoucherStore::applyFilters(QueryBuilder &query) const
{
    ListStore::applyFilters(query);
    const QString type = filter(QStringLiteral("type")).toString();
    if (type == QLatin1String("receipt") || type == QLatin1String("payment"))
        query.where(QStringLiteral("v.type"), type);
    const QString status = filter(QStringLiteral("status")).toString();
    if (voucherStatusOf(status))
        query.where(QStringLiteral("v.status"), status);
    const QString method = filter(QStringLiteral("payment_method")).toString();
    if (method == QLatin1String("cash") || method == QLatin1String("card") || method == QLatin1String("transfer"))
        query.where(QStringLiteral("v.payment_method"), method);
    if (const QVariant contact = filter(QStringLiteral("contact_id")); isSet(contact))
        query.where(QStringLiteral("v.contact_id"), contact);
}

void VoucherStore::applyOrder(QueryBuilder &query) const
{
    // Vouchers of the same date are ordered by id, which keeps their order fixed; without it a row
    // could repeat or go missing between two pages.
    query.orderByDesc(QStringLiteral("v.voucher_date")).orderByDesc(QStringLiteral("v.id"));
}

void VoucherStore::loadPage()
{
    QueryBuilder query = baseQuery();
    applyScope(query);
    applyFilters(query);
    applyOrder(query);
    // Pages count from 1: with 20 rows a page, page 3 skips (3 - 1) * 20 = 40 rows.
    rows() = query.limit(perPage()).offset((page() - 1) * perPage()).get();
    // The contact is found by its id, so its join never changes the count: the count reads
    // the vouchers alone, unless a search names the contact's columns.
    QueryBuilder counted = search().trimmed().isEmpty() ? QueryBuilder::table(options().table) : baseQuery();
    applyScope(counted);
    applyFilters(counted);
    setTotal(counted.count());
    emit dataChanged();
}

void VoucherStore::requirePermission(const QString &permission) const
{
    if (!m_session.auth().hasPermission(permission))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

VoucherResult VoucherStore::save(const VoucherInput &input, const std::optional<SqlRow> &existing)
{
    // The presence of `existing` alone decides between edit and create, for the right asked here
    // and for the branch taken in the transaction.
    requirePermission(existing ? QStringLiteral("vouchers.edit") : QStringLiteral("vouchers.create"));
    VoucherInput typed = input;
    // Checked before rounding: a NaN or 1e300 must not reach the rounding as a figure.
    FigureRule::money(FigureRule::Sign::Positive).require(t("Amount"), input.amount);
    typed.amount = m_session.settings().round(input.amount);
    // An edited voucher keeps the method it was recorded with, switched off since or not.
    const QString kept = existing ? existing->text("payment_method") : QString();
    typed.paymentMethod =
        PaymentMethods::require(PaymentMethods::enabledPaying(m_session.settings()), input.paymentMethod, kept).toString();
    ShiftStore &shifts = m_session.store<ShiftStore>();
    const QVariant shiftId = shifts.activeId();
    const bool shiftOpen = hasId(shiftId);
    bool touchedShift = false;
    const VoucherResult result = QueryBuilder::transaction([&](QueuedConnection &) {
        const QString now = stamp::nowLocal();
        if (!existing) {
            const QJsonObject user = m_session.auth().user();
            const PaymentCashier cashier{m_session.branches().currentBranchId(), user.value("id").toVariant(),
                                         user.value("name").toVariant(), shiftOpen ? shiftId : QVariant()};
            const VoucherResult created = vouchers::createVoucher(typed, cashier);
            // The effect uses the rounded amount and the accepted method, the same figures the
            // voucher was created with, so shift and voucher agree. A card or transfer voucher has
            // no cash effect and leaves the shift untouched.
            const ShiftTotals effect = vouchers::voucherCashEffect(typed.type, typed.paymentMethod, typed.amount);
            if (shiftOpen && !effect.isZero()) {
                shiftledger::applyTotals(shiftId, effect, now);
                touchedShift = true;
            }
            return created;
        }
        // The old effect from the voucher as stored, read inside the transaction.
        const SqlRow stored = vouchers::storedVoucher(existing->value("id"));
        const VoucherResult updated = vouchers::updateVoucher(stored, typed, m_session.branches().currentBranchId());
        // Only the open shift moves; a closed shift keeps the figures it was closed with.
        if (shiftOpen && stored.toInt("shift_id") == shiftId.toLongLong()) {
            // New effect minus old effect, so the shift moves only by the difference. A cash
            // receipt edited from 100 to 150 adds 50 to cash in; switched from cash to card at 100
            // it gives 0 - 100 and takes the 100 back out.
            const ShiftTotals delta =
                vouchers::voucherCashEffect(typed.type, typed.paymentMethod, typed.amount) -
                vouchers::voucherCashEffect(stored.text("type"), stored.text("payment_method"),
                                            num::fromValue(stored.value("amount")));
            if (!delta.isZero()) {
                shiftledger::applyTotals(shiftId, delta, now);
                touchedShift = true;
            }
        }
        return updated;
    });
    // Reached only when the transaction block returned normally; a throw inside it skips both the
    // shift reload and the row refresh, leaving the cached page as it was.
    if (touchedShift)
        shifts.loadActiveShift();
    refreshRow(result.id, !existing);
    return result;
}

void VoucherStore::cancel(const SqlRow &voucher, const QString &reason)
{
    requirePermission(QStringLiteral("vouchers.delete"));
    ShiftStore &shifts = m_session.store<ShiftStore>();
    const QVariant shiftId = shifts.activeId();
    bool touchedShift = false;
    QueryBuilder::transaction([&](QueuedConnection &) {
        // The caller's row may be outdated, so the amount, method and shift to undo come from the
        // stored row. It is read before the cancellation runs.
        const SqlRow stored = vouchers::storedVoucher(voucher.value("id"));
        vouchers::cancelVoucher(stored, reason.trimmed());
        if (hasId(shiftId) && stored.toInt("shift_id") == shiftId.toLongLong()) {
            // The negated effect takes back what the voucher put into the shift: a cash payment of
            // 80 had added 80 to cash out, and now adds -80.
            const ShiftTotals effect = -vouchers::voucherCashEffect(stored.text("type"), stored.text("payment_method"),
                                                                    num::fromValue(stored.value("amount")));
            if (!effect.isZero()) {
                shiftledger::applyTotals(shiftId, effect, stamp::nowLocal());
                touchedShift = true;
            }
        }
    });
    if (touchedShift)
        shifts.loadActiveShift();
    refreshRow(voucher.toInt("id"), false);
}

void VoucherStore::refreshRow(qint64 id, bool creating)
{
    // Looked up by id alone, without the branch scope or the list's filters. A row that cannot be
    // found leaves the list and the total unchanged and sends no signal.
    const std::optional<SqlRow> row = findWithJoins(id);
    if (!row)
        return;
    SqlRows &list = rows();
    if (creating) {
        // The page is not trimmed, so it can hold one row more than perPage until the next load.
        list.prepend(*row);
        // A total that has not been set yet stays unset; a known one goes up by one, from 41 to 42
        // for example.
        if (total())
            setTotal(*total() + 1);
    } else {
        // An edited voucher that is not on the cached page replaces nothing. A replaced row keeps
        // its position even if its date changed, as the order is applied only by loadPage.
        for (SqlRow &cached : list)
            if (cached.toInt("id") == id)
                cached = *row;
    }
    emit dataChanged();
}

// Throws when the user holds none of the four rights; an unknown id gives an empty optional
// instead.
std::optional<SqlRow> VoucherStore::findWithJoins(const QVariant &id) const
{
    // One record of the page: its list, its details, or the form that wrote it.
    StoreRights::requireAny({QStringLiteral("vouchers.list"), QStringLiteral("vouchers.view"), QStringLiteral("vouchers.create"),
                             QStringLiteral("vouchers.edit")});
    QueryBuilder query = baseQuery();
    const SqlRows rows = query.where(QStringLiteral("v.id"), id).get();
    return rows.isEmpty() ? std::nullopt : std::optional<SqlRow>(rows.first());
}

OpenSummary VoucherStore::openSummary(DocumentKind kind, const QVariant &contactId)
{
    return vouchers::contactOpenSummary(kind, contactId);
}

QList<SettledDocument> VoucherStore::allocations(const QVariant &voucherId)
{
    return vouchers::voucherAllocations(voucherId);
}
