/*
 * Copies the shop's settings out of the store and answers questions about them with fallbacks
 * applied. fromStore takes the values as they are; the effective methods replace unusable ones on
 * each read, so the fields can also be filled by hand.
 */
#include "app/printing/PrintSettings.h"

#include "app/i18n/Translator.h"
#include "app/shell/SettingStore.h"

#include <cmath>

PrintSettings PrintSettings::fromStore(const SettingStore &store)
{
    PrintSettings settings;
    settings.design = store.invoiceDesign();
    settings.currency = store.currency();
    settings.digits = store.roundingDigits();
    settings.storeName = store.storeName();
    settings.logo = store.logo();
    settings.taxNumber = store.taxNumber();
    settings.commercialRegister = store.commercialRegister();
    settings.address = store.address();
    settings.phone = store.phone();
    settings.mobile = store.mobile();
    settings.options = store.invoiceOptions();
    return settings;
}

QString PrintSettings::effectiveDesign() const
{
    if (design == QLatin1String("a4") || design == QLatin1String("thermal_58"))
        return design;
    return QStringLiteral("thermal_80");
}

int PrintSettings::effectiveDigits() const
{
    // Only a number counts: a digit count kept as text falls back like any other non-number.
    const int type = digits.userType();
    const bool numeric = type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::LongLong ||
                         type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float;
    if (!numeric)
        return 2;
    const double value = digits.toDouble();
    if (!std::isfinite(value))
        return 2;
    // The fraction is cut off before the range is applied: 2.9 gives 2, -1 gives 0 and 50 gives
    // 20.
    return std::clamp(int(value), 0, 20);
}

QJsonObject PrintSettings::effectiveOptions() const
{
    // The defaults replace only a wholly empty record; one with a single key is returned as it is,
    // without the others filled in.
    return options.isEmpty() ? SettingKeys::DEFAULT_INVOICE_OPTIONS() : options;
}

QString PrintSettings::printMode() const
{
    // Reads the raw options, not the defaults, so an empty record gives "", which
    // PrintDispatch::printReceipt turns into "preview".
    return options.value(QLatin1String("print_mode")).toString();
}

QString PrintSettings::printerName() const
{
    return options.value(QLatin1String("printer_name")).toString();
}

QString PrintSettings::btAddress() const
{
    return options.value(QLatin1String("bt_address")).toString();
}

bool PrintSettings::isOn(const char *group, const char *key) const
{
    // A missing group reads as an empty object, so its switches are off.
    const QJsonObject switches = effectiveOptions().value(QLatin1String(group)).toObject();
    return switches.value(QLatin1String(key)).toBool(false);
}

QString PrintSettings::label(const QString &key) const
{
    const QString own = options.value(QLatin1String("labels")).toObject().value(key).toString().trimmed();
    return own.isEmpty() ? t(key) : own;
}
