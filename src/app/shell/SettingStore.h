#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "app/rules/PaymentSwitches.h"
#include "app/rules/SettingKeys.h"
#include "app/shell/KeyboardShortcuts.h"

#include <functional>
#include <memory>
#include <optional>

class SettingNumberSettings;

// The shop's settings: the `settings` rows for the installation with the `branch_settings`
// rows of the active branch laid over the per-branch keys. Loaded once per page session;
// every getter answers from memory and applies its key's own validation and default. All
// writes go through `set`, which needs the right to edit that setting.
//
// Values in memory are cast by key: numbers as double, booleans as bool, anything else as
// the stored QString; a key whose default is "none" holds an invalid QVariant.
class SettingStore : public QObject, public PaymentSwitches
{
    Q_OBJECT
public:
    using PermissionCheck = std::function<bool(const QString &permission)>;

    // `hasPermission` answers for the signed-in user (the auth store's hasPermission).
    explicit SettingStore(PermissionCheck hasPermission, QObject *parent = nullptr);
    ~SettingStore() override;

    // --- loading and layering ---------------------------------------------------------
    // Reads every `settings` row unless already loaded (`force` reads again), then layers
    // the branch when one is set. Database errors propagate.
    void load(bool force = false);
    bool isLoaded() const { return m_loaded; }
    // Makes `branchId` the layered branch and re-reads its per-branch rows (loads first
    // when nothing is loaded).
    void applyBranch(qint64 branchId);
    std::optional<qint64> branchId() const { return m_branchId; }

    // --- writing ----------------------------------------------------------------------
    // Writes one setting: per-branch keys to `branch_settings` of the layered branch (1
    // when none), others to `settings`; then updates memory. Throws AppError "FORBIDDEN"
    // without the right, and the database's error on failure (memory unchanged).
    void set(const QString &key, const QVariant &value);
    // Writes several settings as one: the rights of every key are checked before anything is
    // written, the rows go in one transaction in the given order, and memory changes (with
    // one `changed()`) only after COMMIT. A failure leaves every row and reading as it was.
    void setMany(const QList<QPair<QString, QVariant>> &entries);
    // Writes an onboarding preset ({key, system: {...}, invoice: {invoice_design,
    // invoice_options}}) and marks the shop as set up. Stops at the first failure.
    void applyBusinessCategory(const QJsonObject &preset);

    // --- reading ----------------------------------------------------------------------
    // The effective value of any key as cast (layered keys from the branch).
    QVariant value(const QString &key) const;
    QVariant globalValue(const QString &key) const;
    QHash<QString, QVariant> values() const { return m_values; }

    // Rounds a money amount to roundingDigits() decimals, halves up on the double itself
    // (2.675 -> 2.68, 1.005 -> 1, -2.5 -> -2 at 0 digits). Not a number -> 0.
    double round(const QVariant &value) const;

    int roundingDigits() const;
    QString currency() const;
    QString invoiceDesign() const;
    QString storeName() const;
    QString logo() const;
    QString taxNumber() const;
    QString commercialRegister() const;
    QString address() const;
    QString phone() const;
    QString mobile() const;
    QJsonObject invoiceOptions() const;
    QJsonObject labelOptions() const;
    QString catalogDesign() const;
    QJsonObject catalogOptionsRaw() const;
    QJsonObject catalogOptions() const;
    QJsonObject numberPrefixes() const;
    int numberPadStart() const;
    ShortcutBindings keyboardShortcuts() const;
    bool allowShift() const;
    QString defaultProductType() const;
    QString variationDisplay() const;
    bool allowCategory() const;
    bool allowUnits() const;
    bool allowBrand() const;
    bool allowVariationAttribute() const;
    bool allowWarranty() const;
    bool allowModifier() const;
    bool allowTables() const;
    bool allowBranches() const;
    bool allowBarcode() const;
    bool allowSku() const;
    bool allowBarcodeScan() const;
    bool allowStock() const;
    bool allowExpiry() const;
    bool allowPaymentCash() const override;
    bool allowPaymentCard() const override;
    bool allowPaymentTransfer() const override;
    bool allowPaymentDeferred() const override;
    bool allowTax() const;
    std::optional<double> defaultTaxRateId() const;
    int priceIncludesTax() const;
    bool allowDigitalScale() const;
    bool allowCategoryPrinter() const;
    bool allowDelivery() const;
    bool allowMarketers() const;
    bool allowRepresentatives() const;
    QString mapProvider() const;
    QString googleMapsApiKey() const;
    bool allowPartners() const;
    bool allowEditInvoiceDate() const;
    bool allowLastCustomerPrice() const;
    bool allowPosCreateProduct() const;
    bool allowWholesalePrice() const;
    bool allowInstallmentPlans() const;
    double fractionStep() const;
    bool allowWhatsapp() const;
    bool whatsappAutoSend() const;
    QString whatsappCountryCode() const;
    QString whatsappMessage() const;
    QString whatsappBrowserPath() const;
    bool allowBackups() const;
    bool autoBackup() const;
    QString backupSchedule() const;
    QString backupTime() const;
    int backupRetentionDaily() const;
    int backupRetentionWeekly() const;
    int backupRetentionMonthly() const;
    int backupRetention() const;
    int backupRetryAttempts() const;
    bool isOnboarded() const;
    QString businessCategory() const;

signals:
    // Any value changed (load, layering, set).
    void changed();

private:
    void layerBranch(qint64 branchId);
    void requireRightToWrite(const QString &key) const;
    // Upserts one row; returns the value as cast for memory.
    QVariant writeRow(const QString &key, const QVariant &value, const QString &now);
    void remember(const QString &key, const QVariant &cast);
    bool flag(const char *key) const;
    QString text(const char *key) const;
    QJsonObject jsonObject(const char *key) const;
    // A count setting within its range (SettingBounds), else its default.
    int count(const char *key) const;

    PermissionCheck m_hasPermission;
    QHash<QString, QVariant> m_globals;
    QHash<QString, QVariant> m_values;
    std::optional<qint64> m_branchId;
    bool m_loaded = false;
    bool m_loading = false;
    std::unique_ptr<SettingNumberSettings> m_numberSettings;
};
