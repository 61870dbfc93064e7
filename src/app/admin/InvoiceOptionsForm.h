#pragma once

#include "app/admin/InvoiceOptionItem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class SettingStore;

// The private copy that the print settings page edits: the global design and the active
// branch's invoice options, with the switch groups, the "All" boxes over the shown items,
// the captions, and the save that writes both keys.
class InvoiceOptionsForm
{
public:
    // Whether a setting ("allow_sku") is on.
    using SettingOn = std::function<bool(const QString &key)>;

    static const QList<InvoiceOptionGroup> &groups();

    // Reads the design and a copy of the options (the reading has every default).
    void load(const SettingStore &settings);
    QString design() const { return m_design; }
    void setDesign(const QString &design) { m_design = design; }
    QJsonObject options() const { return m_options; }
    QString text(const QString &key) const { return m_options.value(key).toString(); }
    void setText(const QString &key, const QString &value) { m_options.insert(key, value); }

    bool isOn(const QString &group, const QString &item) const;
    void setOn(const QString &group, const QString &item, bool on);
    static bool isShown(const InvoiceOptionItem &item, const SettingOn &settingOn);
    // Every shown item of the group is on.
    bool allOn(const InvoiceOptionGroup &group, const SettingOn &settingOn) const;
    // Sets every shown item of the group; hidden ones keep their value.
    void setAll(const InvoiceOptionGroup &group, bool on, const SettingOn &settingOn);

    // The user's caption for a caption key (empty: the translation is printed).
    QString caption(const QString &captionKey) const;
    void setCaption(const QString &captionKey, const QString &caption);

    // bt_name follows the chosen address: the listed device's name (or address), empty
    // when no address is chosen, unchanged when the device is not listed.
    void syncBluetoothName(const QJsonArray &devices);
    // Writes invoice_design (global) then invoice_options (the active branch). A failure
    // propagates; what was written before it stays.
    void save(SettingStore &settings, const QJsonArray &devices);

private:
    QString m_design;
    QJsonObject m_options;
};
