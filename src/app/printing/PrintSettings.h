#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

class SettingStore;

// What every printed document needs from the shop's settings: the paper design, money
// format, the shop's identity and the invoice options (print mode, printer, switches,
// captions). Callers build it from the settings store; documents read only this.
struct PrintSettings
{
    QString design;         // "a4", "thermal_80", "thermal_58"; anything else prints as thermal_80
    QString currency;
    QVariant digits;        // rounding digits; not a finite number gives 2
    QString storeName;
    QString logo;           // image data URL
    QString taxNumber;
    QString commercialRegister;
    QString address;
    QString phone;
    QString mobile;
    QJsonObject options;    // merged invoice options; empty means the defaults

    static PrintSettings fromStore(const SettingStore &store);

    QString effectiveDesign() const;
    int effectiveDigits() const;
    // The options with the defaults for a missing record.
    QJsonObject effectiveOptions() const;
    QString printMode() const;
    QString printerName() const;
    QString btAddress() const;

    // A switch of one option group ("fields", "info", "columns", "totals").
    bool isOn(const char *group, const char *key) const;
    // The shop's own caption for a label key (trimmed, when not blank), else its translation.
    QString label(const QString &key) const;
};
