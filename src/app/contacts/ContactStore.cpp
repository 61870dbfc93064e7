/*
 * Lists, writes, imports and deletes the contacts of one type, which setContactType must set
 * before the other operations are called. The operations that read or change contacts check the
 * type first and, except for isUnique, then the permission built from it. Single saves and
 * imported rows both pass through composeRecord, so they obey the same checks, and the caller adds
 * balance, number and creation time for a new contact. Writes run in transactions; the list state
 * is brought up to date after them, and changed() tells the views.
 */
#include "app/contacts/ContactStore.h"
#include "app/rules/StoredText.h"

#include "app/contacts/CommissionLedger.h"
#include "app/contacts/ContactRules.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SlicedImport.h"
#include "app/data/SqlNames.h"
#include "app/payments/ContactBalance.h"
#include "app/shell/AuthStore.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/rules/StoredFigures.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

#include <QJsonObject>

namespace {

std::optional<SqlRow> contactOfType(const QVariant &id, const QString &type)
{
    // The type is part of the condition, so the id of a contact of another type finds nothing.
    const SqlRows rows = QueryBuilder::table(QStringLiteral("contacts")).where("id", id).where("type", type).first();
    return rows.isEmpty() ? std::nullopt : std::optional<SqlRow>(rows.first());
}

const QStringList &textFields()
{
    // composeRecord writes each of these columns and checks its length; the name is handled apart
    // because it is required.
    static const QStringList fields{"business_name", "email",   "phone",    "mobile",     "address_line_1",
                                    "address_line_2", "city",   "state",    "country",    "zip_code",
                                    "tax_number",     "vat_number"};
    return fields;
}

QVariant textOrNull(const QVariant &value)
{
    // Blank texts are stored as null, so a column does not mix empty texts and nulls. The text is
    // not trimmed here: a single space is kept as it is.
    if (!value.isValid() || value.isNull())
        return {};
    const QString text = value.toString();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A truthy form or sheet value: 1, "1", true, "true", "yes".
bool truthy(const QVariant &value)
{
    // Any text other than "0", "false", "no" or a blank counts as true, whatever its case: "No" is
    // false, "x" is true.
    const QString text = value.toString().trimmed().toLower();
    return !text.isEmpty() && text != QLatin1String("0") && text != QLatin1String("false") &&
           text != QLatin1String("no");
}

QString errorReason(const std::exception &error)
{
    return FailureText::forUser(error);
}

} // namespace

ContactStore::ContactStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session) {}

void ContactStore::setContactType(const QString &type)
{
    static const QStringList types{"customer", "supplier", "delivery", "marketer", "partner"};
    // An unknown type throws before m_type is assigned, so the store keeps the type it had. The
    // list state is not reset by a change of type.
    if (!types.contains(type))
        throw AppError(QStringLiteral("Unknown contact type: ") + type, QStringLiteral("UNKNOWN_CONTACT_TYPE"));
    m_type = type;
}

void ContactStore::requireType() const
{
    if (m_type.isEmpty())
        throw AppError(QStringLiteral("No contact type set"), QStringLiteral("NO_CONTACT_TYPE"));
}

void ContactStore::requirePermission(const char *action) const
{
    // Type "delivery" with action "edit" asks for "deliveries.edit". requireType has to run first,
    // because an empty type would ask for "s.edit".
    const QString permission = contactrules::permissionPrefix(m_type) + QLatin1Char('.') + QLatin1String(action);
    if (!m_session.auth().hasPermission(permission))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

void ContactStore::resetTableData()
{
    m_list.resetTableData();
}

void ContactStore::resetFilters()
{
    m_list.resetFilters();
}

void ContactStore::paginate()
{
    requireType();
    requirePermission("list");
    // The alias "c" is handed to the commission SQL below, so its balance column refers to the
    // contact of the same row; only marketers and partners get that column.
    QStringList columns{QStringLiteral("c.*")};
    if (m_type == QLatin1String("marketer"))
        columns << commission::marketerCommissionBalanceSql(QStringLiteral("c"));
    else if (m_type == QLatin1String("partner"))
        columns << commission::partnerCommissionBalanceSql(QStringLiteral("c"));
    QueryBuilder query = QueryBuilder::table(QStringLiteral("contacts as c")).select(columns).where("c.type", m_type);
    const QString search = m_list.search.trimmed();
    if (!search.isEmpty()) {
        query.group([&](QueryBuilder &group) {
            // The contact number must equal the search text, while both names match by LIKE. The
            // group keeps these alternatives within the type condition.
            group.where("c.contact_number", search).orLike("c.name", search).orLike("c.business_name", search);
        });
    }
    // A negative filter value means no restriction by state.
    if (m_list.activeFilter() >= 0)
        query.where("c.is_active", m_list.activeFilter());
    // Both ends of the range are included, and without a range the creation time is not tested.
    if (const std::optional<DateRange> range = dateRangeFilter(m_list.dateRange)) {
        query.where("c.created_at", ">=", range->from);
        query.where("c.created_at", "<=", range->to);
    }
    query.orderByDesc("c.id");
    const SqlPage page = query.paginate(m_list.perPage, m_list.page);
    m_list.data = page.rows;
    m_list.total = page.total;
    emit changed();
}

SqlRecord ContactStore::composeRecord(const CheckedMap &form, const QString &now) const
{
    // Only the name is handed over by every caller: a quick create and a sheet's row leave
    // the other columns out, read as blank.
    // The form, the quick creates and the import share these checks: a name, texts that fit
    // their columns, and figures by the rules the import's sheet columns use too.
    const QVariant name = textOrNull(form.value("name").toString().trimmed());
    const QString nameTitle = storedtext::columnTitle(QStringLiteral("name"));
    if (name.isNull())
        throw errorWithValues(tr_key("validate.required"), {{QStringLiteral("field"), messageValue(tr_key("Name"))}},
                              QStringLiteral("VALIDATION"), QJsonObject{{QStringLiteral("field"), QStringLiteral("name")}});
    storedtext::requireFits(nameTitle, name);
    SqlRecord record{{"type", m_type}, {"name", name}};
    // Each column is written even when the form leaves it out, and then as null. An update must
    // therefore pass the full form, or it clears what is missing.
    for (const QString &field : textFields()) {
        record.append({field, textOrNull(form.valueOr(field))});
        // Checks the value just appended, so the text tested is the one that will be stored.
        storedtext::requireFits(storedtext::columnTitle(field), record.last().second, storedtext::lengthOf(field));
    }
    // Reads a figure by its column's rule and throws when the value breaks it. The sibling
    // supplies another column's value where the rule depends on it.
    const auto figure = [&](const char *column, const StoredFigures::Sibling &sibling = {}) {
        return StoredFigures::require(QStringLiteral("contacts"), QLatin1String(column),
                                      form.valueOr(QLatin1String(column)), 0, sibling);
    };
    record.append({"credit_limit", figure("credit_limit")});
    record.append({"opening_balance", figure("opening_balance")});
    if (contactrules::isCommissionType(m_type)) {
        // Anything but "amount", a blank included, becomes "percent".
        const QString commissionType = form.valueOr("commission_type").toString() == QLatin1String("amount")
                                           ? QStringLiteral("amount")
                                           : QStringLiteral("percent");
        record.append({"commission_type", commissionType});
        // The sibling hands over the commission type chosen above and not the form's raw text, so
        // the value is checked against the type that will be stored.
        record.append({"commission_value", figure("commission_value", [&](const char *) { return commissionType; })});
    }
    if (m_type == QLatin1String("customer"))
        record.append({"is_wholesale", truthy(form.valueOr("is_wholesale")) ? 1 : 0});
    const QVariant active = form.valueOr("is_active");
    // A blank state means active, so a sheet without this column imports active contacts; "no" or
    // "0" gives 0.
    record.append({"is_active", !active.isValid() || active.isNull() || active.toString().isEmpty() ? 1
                                : truthy(active)                                                   ? 1
                                                                                                   : 0});
    record.append({"updated_at", now});
    return record;
}

double ContactStore::openingOf(const SqlRecord &record)
{
    // The record is a list of column and value pairs, so the column is searched for; 0 when it is
    // absent.
    for (const auto &column : record)
        if (column.first == QLatin1String("opening_balance"))
            return column.second.toDouble();
    return 0;
}

qint64 ContactStore::createOrUpdate(const CheckedMap &form, const std::optional<SqlRow> &existing)
{
    requireType();
    requirePermission(existing ? "edit" : "create");
    const QString now = stamp::nowLocal();
    // Composed before the transaction opens, so a form that fails its checks never starts one.
    SqlRecord record = composeRecord(form, now);
    const double opening = openingOf(record);
    const qint64 id = QueryBuilder::transaction([&](QueuedConnection &) -> qint64 {
        if (existing) {
            const QVariant contactId = existing->value("id");
            // Reads the stored opening balance afresh instead of trusting `existing`, which may be
            // out of date, and before the update overwrites it. The type condition here also
            // covers the update below, which goes by id alone.
            const SqlRows stored = QueryBuilder::table(QStringLiteral("contacts"))
                                       .select("opening_balance")
                                       .where("id", contactId)
                                       .where("type", m_type)
                                       .first();
            if (stored.isEmpty())
                throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
            QueryBuilder::table(QStringLiteral("contacts")).where("id", contactId).update(record);
            // With an opening balance changed from 100 to 150, the difference of 50 is applied to
            // the balance, so what documents and payments have added to it stays. The composed
            // record itself holds no balance.
            balance::adjustContactBalance(contactId, opening - num::fromValue(stored.first().value("opening_balance")));
            return contactId.toLongLong();
        }
        // A new contact has no movements yet, so its balance starts at the opening balance.
        record.append({"balance", opening});
        record.append({"contact_number", numbering::allocateContactNumber(m_type)});
        record.append({"created_at", now});
        return QueryBuilder::table(QStringLiteral("contacts")).insert(record).lastInsertId;
    });
    // Reads the row back after the transaction, so the list shows what was stored, including the
    // number and columns the record did not set.
    if (const std::optional<SqlRow> row = contactOfType(id, m_type)) {
        if (existing)
            m_list.replaceRow(*row);
        else
            m_list.prependRow(*row);
    }
    emit changed();
    return id;
}

ContactImportResult ContactStore::bulkImport(const QList<QVariantMap> &rows, bool reloadList)
{
    requireType();
    requirePermission("create");
    ContactImportResult result;
    // One time for the whole import: all its rows carry the same creation and update time. The row
    // function refers to it, so it must outlive the run.
    const QString now = stamp::nowLocal();
    // Slices of their own transactions, one savepoint per row: a bad row goes alone, and each
    // slice numbers its rows on from the largest number written so far.
    result = slicedimport::run<ContactImportResult>(rows, [&] {
        return [this, &now, number = numbering::allocateContactNumber(m_type)](const QVariantMap &row,
                                                                            ContactImportResult &tally) mutable {
            try {
                // The record is composed inside the row's own transaction, so a failed check and a
                // failed insert end in the same catch.
                QueryBuilder::transaction([&](QueuedConnection &) {
                    SqlRecord record = composeRecord(row, now);
                    record.append({"balance", openingOf(record)});
                    record.append({"contact_number", number});
                    record.append({"created_at", now});
                    QueryBuilder::table(QStringLiteral("contacts")).insert(record);
                });
                // Reached only once the row's transaction has succeeded. Starting from 41, a good,
                // a bad and a good row take 41, nothing and 42.
                ++number;
                ++tally.inserted;
            } catch (const std::exception &error) {
                // Catching here keeps one bad row from ending the slice; the sheet's row number
                // goes with the reason so that the user can find it.
                tally.skipped.append({row.value("__rowNumber").toInt(), errorReason(error)});
            }
        };
    });
    if (result.inserted > 0 && reloadList)
        paginate();
    return result;
}

void ContactStore::destroy(const QVariant &id)
{
    requireType();
    requirePermission("delete");
    // The type condition keeps this store from deleting a contact of another type by its id.
    QueryBuilder::table(QStringLiteral("contacts")).where("id", id).where("type", m_type).destroy();
    m_list.removeRow(id);
    emit changed();
}

bool ContactStore::isUnique(const QString &field, const QVariant &value, const QString &keyColumn,
                            const QVariant &currentValue) const
{
    requireType();
    // A column name cannot be bound as a value and becomes part of the SQL, so it must be a plain
    // identifier.
    sqlnames::requireIdentifier(field);
    QueryBuilder query = QueryBuilder::table(QStringLiteral("contacts")).where("type", m_type).where(field, value);
    // The key column only switches the exclusion on; the comparison is on `field` itself. With "A"
    // both entered and current, no row can equal "A" and differ from it, so the test passes.
    if (!keyColumn.isEmpty() && currentValue.isValid() && !currentValue.isNull())
        query.where(field, "<>", currentValue);
    return !query.exists();
}

std::optional<SqlRow> ContactStore::find(const QVariant &id) const
{
    // The record of the type's page: its right, and a contact of another type is not found.
    requireType();
    requirePermission("view");
    return contactOfType(id, m_type);
}
