#include "app/data/DocumentNumbers.h"

#include "app/core/AppError.h"
#include "app/data/DbDriver.h"
#include "app/data/QueryBuilder.h"
#include "app/data/TakenNumber.h"
#include "app/data/UniqueRefusal.h"
#include "host/sql/SqlError.h"

#include <QJsonValue>

#include <atomic>
#include <cmath>


namespace numbering {

namespace {

std::atomic<const NumberSettings *> installedSettings{nullptr};

struct NumberedColumn
{
    const char *table;
    const char *column;
};

// Kinds with a numbered column; "purchase" has none (purchases show their id).
const QHash<QString, NumberedColumn> &numberedColumns()
{
    static const QHash<QString, NumberedColumn> columns{
        {QStringLiteral("invoice"), {"sales", "invoice_number"}},
        {QStringLiteral("sales_return"), {"sale_returns", "return_number"}},
        {QStringLiteral("purchase_return"), {"purchase_returns", "return_number"}},
        {QStringLiteral("expense"), {"expenses", "expense_number"}},
        {QStringLiteral("shift"), {"shifts", "shift_number"}},
        {QStringLiteral("voucher"), {"vouchers", "voucher_number"}},
    };
    return columns;
}

QString format(const char *kind, const QVariant &number)
{
    return numberPrefix(QLatin1String(kind)) + padNumber(number);
}

void requireTransaction()
{
    if (!QueryBuilder::inTransaction())
        throw AppError(QStringLiteral("A document number can only be taken inside the writer's transaction"),
                       QStringLiteral("NOT_IN_TRANSACTION"));
}

// A server runs the tills' transactions side by side: a plain read of the largest number
// would hand two tills the same one. The locking read waits for the other till's commit and
// then sees its number. The names come from the fixed table above, never from a caller.
qint64 lockedLargest(const QString &table, const QString &column, const QString &contactType)
{
    QString sql = QStringLiteral("SELECT MAX(`%1`) AS largest FROM `%2`").arg(column, table);
    SqlValues values;
    if (!contactType.isNull()) {
        sql += QStringLiteral(" WHERE `type` = ?");
        values.append(contactType);
    }
    sql += QStringLiteral(" FOR UPDATE");
    const SqlRows rows = QueryBuilder::open()->select(sql, values);
    return rows.isEmpty() ? 0 : rows.first().toInt(QStringLiteral("largest"));
}

} // namespace

const QHash<QString, QString> &DEFAULT_NUMBER_PREFIXES()
{
    static const QHash<QString, QString> prefixes{
        {QStringLiteral("invoice"), QStringLiteral("INV-")},  {QStringLiteral("sales_return"), QStringLiteral("SRN-")},
        {QStringLiteral("purchase"), QStringLiteral("PUR-")}, {QStringLiteral("purchase_return"), QStringLiteral("PRN-")},
        {QStringLiteral("customer"), QStringLiteral("CUS-")}, {QStringLiteral("supplier"), QStringLiteral("SUP-")},
        {QStringLiteral("delivery"), QStringLiteral("DLV-")}, {QStringLiteral("marketer"), QStringLiteral("MKR-")},
        {QStringLiteral("partner"), QStringLiteral("PTR-")},  {QStringLiteral("expense"), QStringLiteral("EXP-")},
        {QStringLiteral("shift"), QStringLiteral("SFT-")},    {QStringLiteral("voucher"), QStringLiteral("VCH-")},
    };
    return prefixes;
}

void setNumberSettings(const NumberSettings *settings)
{
    installedSettings.store(settings);
}

QString numberPrefix(const QString &kind)
{
    if (const NumberSettings *settings = installedSettings.load()) {
        try {
            const QJsonValue stored = settings->numberPrefixes().value(kind);
            if (stored.isString())
                return stored.toString(); // "" counts: that kind is shown without prefix
            if (!stored.isNull() && !stored.isUndefined())
                return stored.toVariant().toString();
        } catch (...) {
            // Unreadable settings: the defaults below.
        }
    }
    return DEFAULT_NUMBER_PREFIXES().value(kind);
}

int numberPadWidth()
{
    if (const NumberSettings *settings = installedSettings.load()) {
        try {
            const std::optional<double> pad = settings->numberPadStart();
            if (pad && std::isfinite(*pad))
                return int(std::max(0.0, std::floor(*pad)));
        } catch (...) {
        }
    }
    return DEFAULT_NUMBER_PAD;
}

QString padNumber(const QVariant &number)
{
    if (!number.isValid() || number.isNull())
        return QString();
    QString text;
    switch (number.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = number.toDouble();
        text = value == std::floor(value) && std::fabs(value) < 1e15 ? QString::number(qint64(value))
                                                                      : QString::number(value);
        break;
    }
    default:
        text = number.toString();
    }
    if (text.isEmpty())
        return QString();
    const int width = numberPadWidth();
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}

QString formatInvoiceNumber(const QVariant &number) { return format("invoice", number); }
QString formatSaleReturnNumber(const QVariant &number) { return format("sales_return", number); }
QString formatPurchaseNumber(const QVariant &number) { return format("purchase", number); }
QString formatPurchaseReturnNumber(const QVariant &number) { return format("purchase_return", number); }
QString formatCustomerNumber(const QVariant &number) { return format("customer", number); }
QString formatSupplierNumber(const QVariant &number) { return format("supplier", number); }
QString formatDeliveryNumber(const QVariant &number) { return format("delivery", number); }
QString formatMarketerNumber(const QVariant &number) { return format("marketer", number); }
QString formatPartnerNumber(const QVariant &number) { return format("partner", number); }
QString formatExpenseNumber(const QVariant &number) { return format("expense", number); }
QString formatShiftNumber(const QVariant &number) { return format("shift", number); }
QString formatVoucherNumber(const QVariant &number) { return format("voucher", number); }

QString formatContactNumber(const QString &contactType, const QVariant &number)
{
    return numberPrefix(contactType) + padNumber(number);
}

QString purchaseReference(const QVariant &supplierInvoiceNumber, const QVariant &purchaseId)
{
    const QString typed = supplierInvoiceNumber.isNull() ? QString() : supplierInvoiceNumber.toString();
    return typed.isEmpty() ? formatPurchaseNumber(purchaseId) : typed;
}

qint64 allocateNumber(const QString &kind)
{
    const auto found = numberedColumns().constFind(kind);
    if (found == numberedColumns().constEnd())
        throw AppError(QStringLiteral("No numbered column for %1").arg(kind), QStringLiteral("UNKNOWN_NUMBER_KIND"));
    requireTransaction();
    const QString column = QLatin1String(found->column);
    if (dbDialect() == SqlDialect::Mysql)
        return lockedLargest(QLatin1String(found->table), column, {}) + 1;
    return QueryBuilder::table(QLatin1String(found->table)).max(column).toLongLong() + 1;
}

qint64 allocateContactNumber(const QString &contactType)
{
    requireTransaction();
    if (dbDialect() == SqlDialect::Mysql)
        return lockedLargest(QStringLiteral("contacts"), QStringLiteral("contact_number"), contactType) + 1;
    return QueryBuilder::table(QStringLiteral("contacts"))
               .where(QStringLiteral("type"), contactType)
               .max(QStringLiteral("contact_number"))
               .toLongLong() +
           1;
}

bool isTakenNumber(const SqlError &error)
{
    const QStringList names = uniqueRefusalColumns(error);
    for (const QString &name : std::as_const(names)) {
        if (name == QLatin1String("contact_number"))
            return true;
        for (const NumberedColumn &numbered : numberedColumns())
            if (name == QLatin1String(numbered.column))
                return true;
    }
    return false;
}

} // namespace numbering
