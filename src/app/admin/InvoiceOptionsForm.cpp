/*
 * Describes the switches of the printed invoice and edits their values in one JSON object. The
 * static table gives the groups and items, while m_options holds the on/off values under each
 * group key and the user's captions under "labels". load fills the working copy, the setters
 * change it in memory, and save writes the design and the options back. Which switches are shown
 * depends on other settings, asked through the settingOn callback.
 */
#include "app/admin/InvoiceOptionsForm.h"

#include "app/shell/SettingStore.h"

const QList<InvoiceOptionGroup> &InvoiceOptionsForm::groups()
{
    // Group and item keys are also the JSON keys the values are stored under, so renaming one
    // loses the saved choice. Item keys need to be unique only within a group: "tax" and "total"
    // appear in both "columns" and "totals". An unused caption or setting is "", not null, since
    // isShown reads its first character.
    static const QList<InvoiceOptionGroup> all{
        {"fields", "Store Details", "Shown in the invoice header", "home",
         {{"logo", "Logo", "", ""},
          {"store_name", "Store Name", "", ""},
          {"address", "Address", "", ""},
          {"phone", "Phone", "Phone", ""},
          {"mobile", "Mobile", "Mobile", ""},
          {"tax_number", "Tax Number", "Tax Number", ""},
          {"commercial_register", "Commercial Register", "Commercial Register", ""}}},
        {"info", "Invoice Info", "Invoice meta information", "receipt",
         {{"invoice_number", "Invoice Number", "Invoice", ""},
          {"customer", "Customer", "Customer", ""},
          {"cashier", "Cashier", "Cashier", ""},
          {"delivery", "Delivery", "Delivery", "allow_delivery"},
          {"table", "Dining Table", "Dining Table", "allow_tables"},
          {"date", "Date", "Date", ""},
          {"time", "Time", "Time", ""},
          {"payment_method", "Payment Method", "Payment Method", ""},
          {"shift_number", "Shift Number", "Shift", "allow_shift"}}},
        {"columns", "Item Columns", "Item table columns", "table",
         {{"idx", "Counter", "", ""},
          {"sku", "SKU", "SKU", "allow_sku"},
          {"barcode", "Barcode", "Barcode", "allow_barcode"},
          {"offer", "Promotional Offer", "", ""},
          {"qty", "Quantity", "Quantity", ""},
          {"unit", "Unit", "Unit", ""},
          {"unit_price", "Unit Price", "Unit Price", ""},
          {"tax", "Tax", "Tax", ""},
          {"discount", "Discount", "Discount", ""},
          {"total", "Total", "Total", ""}}},
        {"totals", "Summary Totals", "Totals summary lines", "calculator",
         {{"subtotal", "Subtotal", "Subtotal", ""},
          {"tax", "Tax", "Tax", "allow_tax"},
          {"line_discount", "Total Line Discount", "Total Line Discount", ""},
          {"invoice_discount", "Invoice Discount", "Invoice Discount", ""},
          {"total", "Total", "Total", ""},
          {"paid", "Amount Paid", "Amount Paid", ""},
          {"remaining", "Remaining", "Remaining", ""},
          {"previous_balance", "Previous Balance", "Previous Balance", "allow_payment_deferred"}}},
    };
    return all;
}

void InvoiceOptionsForm::load(const SettingStore &settings)
{
    m_design = settings.invoiceDesign();
    // The fallback becomes part of the form, so a later save stores it even if no design was
    // picked.
    if (m_design.isEmpty())
        m_design = QStringLiteral("thermal_80");
    m_options = settings.invoiceOptions();
}

bool InvoiceOptionsForm::isOn(const QString &group, const QString &item) const
{
    // A group or item absent from the JSON reads as off.
    return m_options.value(group).toObject().value(item).toBool();
}

void InvoiceOptionsForm::setOn(const QString &group, const QString &item, bool on)
{
    // value() returns a copy, so the changed group has to be inserted back; its other items are
    // kept.
    QJsonObject values = m_options.value(group).toObject();
    values.insert(item, on);
    m_options.insert(group, values);
}

bool InvoiceOptionsForm::isShown(const InvoiceOptionItem &item, const SettingOn &settingOn)
{
    // An item tied to a setting stays hidden when no callback is given.
    return !*item.shownWith || (settingOn && settingOn(QLatin1String(item.shownWith)));
}

bool InvoiceOptionsForm::allOn(const InvoiceOptionGroup &group, const SettingOn &settingOn) const
{
    // Tells "every shown item is on" from "nothing is shown", which gives false. With allow_tax
    // off, the "tax" line of "totals" is skipped, so the group can count as all on while that line
    // is off.
    bool any = false;
    for (const InvoiceOptionItem &item : group.items) {
        if (!isShown(item, settingOn))
            continue;
        any = true;
        if (!isOn(QLatin1String(group.key), QLatin1String(item.key)))
            return false;
    }
    return any;
}

void InvoiceOptionsForm::setAll(const InvoiceOptionGroup &group, bool on, const SettingOn &settingOn)
{
    for (const InvoiceOptionItem &item : group.items) {
        // Hidden items keep their stored value, which applies again once their setting is turned
        // on.
        if (isShown(item, settingOn))
            setOn(QLatin1String(group.key), QLatin1String(item.key), on);
    }
}

QString InvoiceOptionsForm::caption(const QString &captionKey) const
{
    return m_options.value(QLatin1String("labels")).toObject().value(captionKey).toString();
}

void InvoiceOptionsForm::setCaption(const QString &captionKey, const QString &caption)
{
    // Captions are shared by key, not kept per group: a new caption for "Tax" applies to the item
    // column and to the totals line alike.
    QJsonObject labels = m_options.value(QLatin1String("labels")).toObject();
    labels.insert(captionKey, caption);
    m_options.insert(QStringLiteral("labels"), labels);
}

void InvoiceOptionsForm::syncBluetoothName(const QJsonArray &devices)
{
    const QString address = text(QStringLiteral("bt_address"));
    // No printer address means no name either, so an old name is cleared.
    if (address.isEmpty()) {
        setText(QStringLiteral("bt_name"), QString(""));
        return;
    }
    // The first device with the saved address gives the name, or the address itself if it has
    // none. When no device matches, for instance with an empty list, the stored name is left
    // alone.
    for (const QJsonValue &value : devices) {
        const QJsonObject device = value.toObject();
        if (device.value(QLatin1String("address")).toString() == address) {
            const QString name = device.value(QLatin1String("name")).toString();
            setText(QStringLiteral("bt_name"), name.isEmpty() ? address : name);
            return;
        }
    }
}

void InvoiceOptionsForm::save(SettingStore &settings, const QJsonArray &devices)
{
    syncBluetoothName(devices);
    settings.set(QStringLiteral("invoice_design"), m_design);
    settings.set(QStringLiteral("invoice_options"), m_options);
}
