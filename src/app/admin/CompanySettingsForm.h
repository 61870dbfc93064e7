#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

class SettingStore;

// The private copy that the company settings page edits: the shop's identity (per branch),
// the money decimals and the currency (global), and the logo kept as a PNG data URL whose
// longer side is at most LogoSize pixels.
class CompanySettingsForm
{
public:
    static constexpr int LogoSize = 320;

    QString storeName, currency, taxNumber, commercialRegister, phone, mobile, address;
    // Null until chosen; then 0-4.
    QVariant roundingDigits;
    // The stored data URL, or empty for none.
    QString logo;

    void load(const SettingStore &settings);
    // A chosen image file becomes the logo (scaled, PNG). Throws AppError when it cannot
    // be read.
    void chooseLogoFile(const QString &path);
    static QString logoFrom(const QImage &image);
    // Empty when valid, else the field left out ("rounding_digits").
    QString invalidField() const;
    // Writes the nine keys in the page's order; a failure propagates and the keys written
    // before it stay written.
    void save(SettingStore &settings) const;
};
