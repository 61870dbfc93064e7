#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

// Where the numbering settings come from (the settings store). Either getter may throw;
// numbering then falls back to the defaults.
class NumberSettings
{
public:
    virtual ~NumberSettings() = default;
    // `number_prefixes`: kind to prefix, laid over the defaults by the store.
    virtual QJsonObject numberPrefixes() const = 0;
    // `number_pad_start`; nullopt when it is not a finite number.
    virtual std::optional<double> numberPadStart() const = 0;
};

// Document and contact numbers: allocation as the largest stored number plus one, and the
// shown form "INV-00042" made of the kind's prefix and the number padded with zeros.
namespace numbering {

inline constexpr int DEFAULT_NUMBER_PAD = 5;
const QHash<QString, QString> &DEFAULT_NUMBER_PREFIXES();

// Installs the settings source (not owned); nullptr means defaults only.
void setNumberSettings(const NumberSettings *settings);

QString numberPrefix(const QString &kind);
int numberPadWidth();
// "" for a missing number (null, invalid or empty text); otherwise zero-padded, never cut.
QString padNumber(const QVariant &number);

QString formatInvoiceNumber(const QVariant &number);
QString formatSaleReturnNumber(const QVariant &number);
QString formatPurchaseNumber(const QVariant &number);
QString formatPurchaseReturnNumber(const QVariant &number);
QString formatCustomerNumber(const QVariant &number);
QString formatSupplierNumber(const QVariant &number);
QString formatDeliveryNumber(const QVariant &number);
QString formatMarketerNumber(const QVariant &number);
QString formatPartnerNumber(const QVariant &number);
QString formatExpenseNumber(const QVariant &number);
QString formatShiftNumber(const QVariant &number);
QString formatVoucherNumber(const QVariant &number);
// A contact's number by its type ("customer", "supplier" ...).
QString formatContactNumber(const QString &contactType, const QVariant &number);

// A purchase is shown by the supplier's invoice number as typed, else by its id.
QString purchaseReference(const QVariant &supplierInvoiceNumber, const QVariant &purchaseId);

// The next number of a kind: the largest stored one plus one, over all branches (contacts:
// within `contactType`). Must run inside the writer's transaction, so that no other writer
// can take the same number between this read and the insert; throws otherwise.
qint64 allocateNumber(const QString &kind);
qint64 allocateContactNumber(const QString &contactType);

} // namespace numbering
