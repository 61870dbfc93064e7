/*
 * Holds an editable copy of the company settings between load and save. Edits touch only the
 * members, and the settings change when save is called. The rounding digits are the one value
 * checked, and the logo passes through the image downscaler when it is chosen, not when it is
 * saved.
 */
#include "app/admin/CompanySettingsForm.h"

#include "app/shell/StoreRights.h"
#include "app/rules/Formatting.h"
#include "app/shell/SettingStore.h"

void CompanySettingsForm::load(const SettingStore &settings)
{
    storeName = settings.storeName();
    currency = settings.currency();
    taxNumber = settings.taxNumber();
    commercialRegister = settings.commercialRegister();
    phone = settings.phone();
    mobile = settings.mobile();
    address = settings.address();
    logo = settings.logo();
    roundingDigits = settings.roundingDigits();
}

void CompanySettingsForm::chooseLogoFile(const QString &path)
{
    // Without a result the logo already held stays as it was.
    if (const std::optional<QString> url = downscaleImage(path, LogoSize, QStringLiteral("image/png")))
        logo = *url;
}

QString CompanySettingsForm::logoFrom(const QImage &image)
{
    return downscaleImage(image, LogoSize, QStringLiteral("image/png"));
}

QString CompanySettingsForm::invalidField() const
{
    bool ok = false;
    // Going through text makes an unset value fail: null gives "", which does not parse, while "2"
    // passes and "5" is out of range.
    const int digits = roundingDigits.toString().toInt(&ok);
    return ok && digits >= 0 && digits <= 4 ? QString() : QStringLiteral("rounding_digits");
}

void CompanySettingsForm::save(SettingStore &settings) const
{
    // Checked ahead of the first write, so bad digits leave all the settings untouched.
    if (!invalidField().isEmpty())
        StoreRights::refuse({{invalidField(), QStringLiteral("validate.required"), {}}});
    settings.set(QStringLiteral("rounding_digits"), roundingDigits.toString().toInt());
    settings.set(QStringLiteral("store_name"), storeName);
    settings.set(QStringLiteral("currency"), currency);
    settings.set(QStringLiteral("logo"), logo);
    settings.set(QStringLiteral("tax_number"), taxNumber);
    settings.set(QStringLiteral("commercial_register"), commercialRegister);
    settings.set(QStringLiteral("address"), address);
    settings.set(QStringLiteral("phone"), phone);
    settings.set(QStringLiteral("mobile"), mobile);
}
