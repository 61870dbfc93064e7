#include "app/operations/ExpenseStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/rules/DateRule.h"
#include "app/rules/FigureRule.h"
#include "app/rules/PaymentMethods.h"
#include "app/rules/StoredText.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/StoreRights.h"

#include <cmath>

namespace {

ListStore::Options expenseOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("expenses.list");
    options.table = QStringLiteral("expenses as e");
    options.searchColumns = {QStringLiteral("e.title"), QStringLiteral("e.reference"), QStringLiteral("e.expense_number"),
                             QStringLiteral("s.name"), QStringLiteral("s.business_name")};
    options.nameColumn = QStringLiteral("title");
    options.dateColumn = QStringLiteral("expense_date");
    return options;
}

QVariant textOrNull(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant idOrNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
        return {};
    return value;
}

bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

} // namespace

ExpenseStore::ExpenseStore(PageSession &session, QObject *parent)
    : ListStore(expenseOptions(), parent), m_session(session)
{
}

void ExpenseStore::requirePermission(const char *permission) const
{
    if (!m_session.auth().hasPermission(QLatin1String(permission)))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

QueryBuilder ExpenseStore::baseQuery() const
{
    return QueryBuilder::table(QStringLiteral("expenses as e"))
        .select(QStringLiteral("e.*"), QStringLiteral("s.name AS supplier_name"),
                QStringLiteral("s.business_name AS supplier_business_name"), QStringLiteral("c.name AS category_name"))
        .leftJoin(QStringLiteral("contacts as s"), "s.id", "=", "e.supplier_id")
        .leftJoin(QStringLiteral("expense_categories as c"), "c.id", "=", "e.category_id");
}

void ExpenseStore::applyFilters(QueryBuilder &query) const
{
    ListStore::applyFilters(query);
    if (const QVariant category = filter(QStringLiteral("category_id")); isSet(category))
        query.where(QStringLiteral("e.category_id"), category);
    if (const QVariant method = filter(QStringLiteral("payment_method")); isSet(method))
        query.where(QStringLiteral("e.payment_method"), method);
    if (const QVariant supplier = filter(QStringLiteral("supplier_id")); isSet(supplier))
        query.where(QStringLiteral("e.supplier_id"), supplier);
    if (const std::optional<qint64> branch = m_session.branches().scopedBranchId())
        query.where(QStringLiteral("e.branch_id"), *branch);
}

void ExpenseStore::loadPage()
{
    if (!search().trimmed().isEmpty()) {
        ListStore::loadPage();
        return;
    }
    QueryBuilder page = baseQuery();
    applyFilters(page);
    applyOrder(page);
    const SqlRows shown = page.limit(perPage()).offset((this->page() - 1) * perPage()).get();
    QueryBuilder counted = QueryBuilder::table(QStringLiteral("expenses as e"));
    applyFilters(counted);
    const qint64 all = counted.count();
    rows() = shown;
    setTotal(all);
    emit dataChanged();
}

void ExpenseStore::applyOrder(QueryBuilder &query) const
{
    query.orderByDesc(QStringLiteral("e.expense_date")).orderByDesc(QStringLiteral("e.id"));
}

double ExpenseStore::amountOf(const QVariant &value)
{
    // Left blank it is an expense of 0, as one typed 0; anything else must be a figure.
    return FigureRule::isBlank(value) ? 0.0 : FigureRule::money().require(t(QStringLiteral("Amount")), value);
}

SqlRecord ExpenseStore::fieldsOf(const CheckedMap &form) const
{
    // The title and the amount are what every caller hands over; the rest may be left out.
    // An expense is paid now, by one of the methods that take money (the form offers each of
    // them, whatever the till allows); a method the program does not know is refused.
    const QString method = form.valueOr(QStringLiteral("payment_method")).toString().trimmed();
    const QString paidBy = method.isEmpty() ? QString(PaymentMethods::Cash) : method;
    PaymentMethods::require(PaymentMethods::paying(), paidBy);
    const QVariant title = form.value(QStringLiteral("title")).toString().trimmed();
    const QVariant reference = textOrNull(form.valueOr(QStringLiteral("reference")));
    const QVariant notes = textOrNull(form.valueOr(QStringLiteral("notes")));
    storedtext::requireFits(t(QStringLiteral("Title")), title);
    storedtext::requireFits(t(QStringLiteral("Reference")), reference);
    storedtext::requireFits(t(QStringLiteral("Notes")), notes, storedtext::NOTE_LENGTH);
    const double amount = amountOf(form.value(QStringLiteral("amount")));
    const QString date =
        DateRule::requireDay(t(QStringLiteral("Expense Date")), form.valueOr(QStringLiteral("expense_date")).toString(),
                             stamp::todayLocal());
    return {{"title", title},
            {"category_id", idOrNull(form.valueOr(QStringLiteral("category_id")))},
            {"supplier_id", idOrNull(form.valueOr(QStringLiteral("supplier_id")))},
            {"amount", amount},
            {"payment_method", paidBy},
            {"expense_date", date},
            {"reference", reference},
            {"notes", notes}};
}

qint64 ExpenseStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    const bool editing = id && !id->isNull();
    requirePermission(editing ? "expenses.edit" : "expenses.create");
    SqlRecord record = fieldsOf(form);
    const QString now = stamp::nowLocal();
    record.append({QStringLiteral("updated_at"), now});
    if (editing) {
        QueryBuilder::table(QStringLiteral("expenses")).where(QStringLiteral("id"), *id).update(record);
        replaceCachedRow(*id);
        return id->toLongLong();
    }

    ShiftStore &shifts = m_session.store<ShiftStore>();
    double amount = 0;
    QString method;
    for (const auto &[key, value] : std::as_const(record)) {
        if (key == QLatin1String("amount"))
            amount = value.toDouble();
        else if (key == QLatin1String("payment_method"))
            method = value.toString();
    }
    // Number, row and the shift's increment stand or fall together.
    const qint64 newId = QueryBuilder::transaction([&](QueuedConnection &) {
        SqlRecord created = record;
        created.append({QStringLiteral("expense_number"), numbering::allocateNumber(QStringLiteral("expense"))});
        created.append({QStringLiteral("branch_id"), m_session.branches().currentBranchId()});
        created.append({QStringLiteral("shift_id"), shifts.activeId()});
        created.append({QStringLiteral("created_at"), now});
        const qint64 inserted = QueryBuilder::table(QStringLiteral("expenses")).insert(created).lastInsertId;
        shifts.recordExpense(amount, method);
        return inserted;
    });
    if (const std::optional<SqlRow> row = findWithJoins(newId))
        rows().prepend(*row);
    if (total())
        setTotal(*total() + 1);
    bumpTableKey();
    return newId;
}

void ExpenseStore::destroy(const QVariant &id)
{
    requirePermission("expenses.delete");
    ListStore::destroy(id);
}

std::optional<SqlRow> ExpenseStore::findWithJoins(const QVariant &id) const
{
    // One record of the page: its list, its details, or the form that wrote it.
    StoreRights::requireAny({QStringLiteral("expenses.list"), QStringLiteral("expenses.view"), QStringLiteral("expenses.create"),
                             QStringLiteral("expenses.edit")});
    const SqlRows rows = baseQuery().where(QStringLiteral("e.id"), id).first();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}
