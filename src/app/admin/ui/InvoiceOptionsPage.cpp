/*
 * Builds the print settings form and keeps one InvoiceOptionsForm as the single copy of what the
 * user is editing. The constructor loads that form from the session's settings, fills the fields
 * from it and then connects them, so an edit changes the form alone until save() writes it out.
 * The switch cards work on the same form by reference. Printer and Bluetooth lists arrive through
 * callbacks, and the show methods rebuild their selects from the form's stored value plus the
 * names or devices received.
 */
#include "app/admin/ui/InvoiceOptionsPage.h"

#include "app/printing/DeviceLists.h"
#include "app/admin/ui/InvoiceSwitchCard.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/admin/ui/SettingsHeader.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/pages/SectionCard.h"

#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The field becomes a child of the returned box, and showMode() relies on this to hide a field
// together with its note. The box itself has no parent until the caller puts it in a layout. The
// note is passed to t() as the key to translate.
QWidget *withNote(QWidget *field, const char *note)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(field);
    auto *text = new QLabel(t(QLatin1String(note)));
    text->setObjectName(QStringLiteral("fieldNote"));
    text->setWordWrap(true);
    column->addWidget(text);
    return box;
}

} // namespace

// The field widgets are created without a parent and are adopted by the layouts they are added to.
// The order below matters: load the form, fill the fields, connect them, then ask for the devices.
InvoiceOptionsPage::InvoiceOptionsPage(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_design(new FormSelect(QStringLiteral("invoice_design"))),
      m_layout(new FormSelect(QStringLiteral("details_layout"))), m_mode(new FormSelect(QStringLiteral("print_mode"))),
      m_printer(new FormSelect(QStringLiteral("printer_name"))), m_bluetooth(new FormSelect(QStringLiteral("bt_address"))),
      m_refresh(new QPushButton), m_bluetoothRow(new QWidget), m_footer(new FormTextarea(QStringLiteral("footer_message"), 0, 2))
{
    setObjectName(QStringLiteral("invoiceOptionsPage"));
    // Must come before any field or card is filled, since they all read their values from m_form.
    m_form.load(session.settings());
    SettingStore &settings = session.settings();
    // Each card keeps its own copy of this lambda, but the copies share the captured store, so the
    // session's settings must outlive the page. The store is asked on each call, not once here.
    const auto settingOn = [&settings](const QString &key) { return settings.value(key).toBool(); };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(18);
    auto *header = new SettingsHeader(t("Print Settings"), t("Choose what appears on printed invoices"), settings.allowBranches());
    connect(header->addLink(t("System Settings")), &QPushButton::clicked, this,
            [this] { m_session.router().push(QStringLiteral("system-settings.index")); });
    connect(header->addSave(), &QPushButton::clicked, this, &InvoiceOptionsPage::save);
    column->addWidget(header);

    auto *layoutCard = new SectionCard("Layout", "Design and numbering");
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(14);
    m_design->setLabel(t("Invoice Design"));
    m_design->setOptions({{QStringLiteral("a4"), t("A4"), {}, {}},
                          {QStringLiteral("thermal_80"), t("Thermal 80mm"), {}, {}},
                          {QStringLiteral("thermal_58"), t("Thermal 58mm"), {}, {}}});
    // These first values are set before the connections further down exist, so filling the fields
    // does not run the handlers that write to the form.
    m_design->setValue(m_form.design());
    m_layout->setLabel(t("Invoice Details Layout"));
    m_layout->setOptions({{QStringLiteral("two"), t("Two per line"), {}, {}}, {QStringLiteral("one"), t("One per line"), {}, {}}});
    m_layout->setValue(m_form.text(QStringLiteral("details_layout")));
    m_mode->setLabel(t("Print Mode"));
    m_mode->setOptions({{QStringLiteral("preview"), t("Preview before printing"), {}, {}},
                        {QStringLiteral("silent"), t("Silent print (Windows)"), {}, {}},
                        {QStringLiteral("silent_bt"), t("Silent print (Bluetooth)"), {}, {}},
                        {QStringLiteral("stop"), t("Stop printing"), {}, {}}});
    m_mode->setValue(m_form.text(QStringLiteral("print_mode")));
    m_printer->setLabel(t("Printer Name"));
    // The printer and Bluetooth selects get their options and values from showPrinters() and
    // showBluetooth(), because these lists are rebuilt when the devices arrive.
    m_printer->setPlaceholder(t("Default printer (shows dialog if empty)"));
    m_bluetooth->setLabel(t("Bluetooth Printer"));
    m_bluetooth->setPlaceholder(t("Select a paired printer"));
    m_refresh->setObjectName(QStringLiteral("bluetoothRefresh"));
    m_refresh->setIcon(KitIcons::icon(QStringLiteral("refresh")));
    m_refresh->setProperty("variant", "outlined");
    m_refresh->setToolTip(t("Refresh"));
    auto *btRow = new QHBoxLayout(m_bluetoothRow);
    btRow->setContentsMargins(0, 0, 0, 0);
    btRow->setSpacing(8);
    btRow->addWidget(withNote(m_bluetooth, "Pair the printer in your system Bluetooth settings first, then select it here"), 1);
    btRow->addWidget(m_refresh, 0, Qt::AlignVCenter);
    m_footer->setLabel(t("Footer Message"));
    m_footer->setValue(m_form.text(QStringLiteral("footer_message")));
    m_footer->textEdit()->setPlaceholderText(t("Thank you"));

    grid->addWidget(withNote(m_design, "Paper size of the printed receipt (A4 or thermal roll width)"), 0, 0, Qt::AlignTop);
    grid->addWidget(withNote(m_layout, "How the invoice info lines are arranged"), 0, 1, Qt::AlignTop);
    grid->addWidget(withNote(m_mode, "Silent prints to the chosen printer; Preview opens the print dialog"), 1, 0, Qt::AlignTop);
    grid->addWidget(withNote(m_printer, "Exact Windows printer name to print to directly"), 1, 1, Qt::AlignTop);
    // Spans both columns in a grid row of its own, so showMode() can hide the select, its note and
    // the refresh button in one call.
    grid->addWidget(m_bluetoothRow, 2, 0, 1, 2, Qt::AlignTop);
    grid->addWidget(withNote(m_footer, "Printed at the bottom of the invoice (leave empty to print a thank-you message)"), 3, 0, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layoutCard->body()->addLayout(grid);
    column->addWidget(layoutCard);

    auto *cards = new QGridLayout;
    cards->setSpacing(18);
    int index = 0;
    // Fills two columns from left to right: the third card has index 2 and lands in row 1, column
    // 0. The cards keep references to the group and to m_form, so both must live as long as they
    // do.
    for (const InvoiceOptionGroup &group : InvoiceOptionsForm::groups()) {
        auto *card = new InvoiceSwitchCard(m_form, group, settingOn);
        // "Tax" and "Total" are captions of two cards: an edit in one shows in the other.
        connect(card, &InvoiceSwitchCard::captionEdited, this, [this, card] {
            // The list is read when the signal fires, so it also holds the cards appended after
            // this connection was made. The edited card is left out because its own field already
            // shows the text.
            for (InvoiceSwitchCard *other : std::as_const(m_cards))
                if (other != card)
                    other->refresh();
        });
        m_cards.append(card);
        cards->addWidget(card, index / 2, index % 2);
        ++index;
    }
    cards->setColumnStretch(0, 1);
    cards->setColumnStretch(1, 1);
    column->addLayout(cards);
    column->addStretch();

    connect(m_design, &FormField::valueChanged, this, [this](const QVariant &value) { m_form.setDesign(value.toString()); });
    connect(m_layout, &FormField::valueChanged, this,
            [this](const QVariant &value) { m_form.setText(QStringLiteral("details_layout"), value.toString()); });
    // The form is updated first because showMode() reads the mode from the form, not from the
    // select.
    connect(m_mode, &FormField::valueChanged, this, [this](const QVariant &value) {
        m_form.setText(QStringLiteral("print_mode"), value.toString());
        showMode();
    });
    connect(m_printer, &FormField::valueChanged, this,
            [this](const QVariant &value) { m_form.setText(QStringLiteral("printer_name"), value.toString()); });
    connect(m_bluetooth, &FormField::valueChanged, this,
            [this](const QVariant &value) { m_form.setText(QStringLiteral("bt_address"), value.toString()); });
    connect(m_footer, &FormField::valueChanged, this,
            [this](const QVariant &value) { m_form.setText(QStringLiteral("footer_message"), value.toString()); });
    connect(m_refresh, &QPushButton::clicked, this, &InvoiceOptionsPage::listBluetooth);

    // Gives both selects a usable state before any device list has arrived: the empty choice, plus
    // the stored printer or address if there is one.
    showPrinters({});
    showBluetooth();
    showMode();
    // The answer may come after the page is closed. The guard turns null when the page is
    // destroyed, and the callback then does nothing.
    QPointer<InvoiceOptionsPage> guard(this);
    DeviceLists::printers(this, [guard](const QStringList &names) {
        if (guard)
            guard->showPrinters(names);
    });
    listBluetooth();
}

// Rebuilds the printer options around the stored name; an empty list is valid and leaves the
// default entry and any stored name. With "Desk" stored and "Bar" and "Hall" listed, the order is
// default, Desk, Bar, Hall. If "Hall" is stored it is already listed and is not added twice.
void InvoiceOptionsPage::showPrinters(const QStringList &names)
{
    // A stored name the system no longer lists stays selectable, first.
    const QString stored = m_form.text(QStringLiteral("printer_name"));
    SelectOptions options{{QString(""), t("Default printer (shows dialog if empty)"), {}, {}}};
    if (!stored.isEmpty() && !names.contains(stored))
        options.append({stored, stored, {}, {}});
    for (const QString &name : names)
        options.append({name, name, {}, {}});
    // Options go in before the value, so that the stored name has an entry to match when it is
    // selected.
    m_printer->setOptions(options);
    m_printer->setValue(stored);
}

// Works from m_devices, which is empty until the first successful listing, and from the stored
// address. A device without a name is shown by its address.
void InvoiceOptionsPage::showBluetooth()
{
    const QString address = m_form.text(QStringLiteral("bt_address"));
    SelectOptions options{{QString(""), t("Select a paired printer"), {}, {}}};
    bool listed = false;
    for (const QJsonValue &value : std::as_const(m_devices)) {
        const QJsonObject device = value.toObject();
        const QString deviceAddress = device.value(QLatin1String("address")).toString();
        const QString name = device.value(QLatin1String("name")).toString();
        listed = listed || deviceAddress == address;
        options.append({deviceAddress, name.isEmpty() ? deviceAddress : name, deviceAddress, {}});
    }
    // A stored printer that is not in the list, perhaps because no list has arrived yet, must stay
    // selectable or the choice could not be shown. Its label comes from the stored bt_name, or
    // from the address when that is empty.
    if (!address.isEmpty() && !listed) {
        const QString name = m_form.text(QStringLiteral("bt_name"));
        // Position 1 is right after the empty choice: with A stored and B and C listed, the order
        // becomes empty, A, B, C.
        options.insert(1, {address, name.isEmpty() ? address : name, address, {}});
    }
    m_bluetooth->setOptions(options);
    m_bluetooth->setValue(address);
}

// Runs once from the constructor and again on each press of the refresh button. The button stays
// disabled until the answer comes, so presses cannot start overlapping requests.
void InvoiceOptionsPage::listBluetooth()
{
    m_refresh->setEnabled(false);
    QPointer<InvoiceOptionsPage> guard(this);
    DeviceLists::bluetoothPrinters(this, [guard](const QJsonArray &devices, const QString &error) {
        if (!guard)
            return;
        // Enabled again before the error check, so the user can retry after a failure.
        guard->m_refresh->setEnabled(true);
        if (!error.isEmpty()) {
            ToastService::current().error(t("Rejected Proccess"),
                                          t("Failed to list Bluetooth printers: {reason}", {{"reason", error}}), 3000);
            // A failed listing leaves m_devices and the current options as they were.
            return;
        }
        guard->m_devices = devices;
        guard->showBluetooth();
    });
}

// Shows the printer field for "silent" and the Bluetooth row for "silent_bt"; any other mode, such
// as "preview" or "stop", hides both. Hiding does not clear the stored printer or address, so they
// return when the mode is chosen again.
void InvoiceOptionsPage::showMode()
{
    const QString mode = m_form.text(QStringLiteral("print_mode"));
    // The parent is the box made by withNote(), so the note disappears with the select. Placing
    // m_printer directly in the grid would make this hide a larger container.
    m_printer->parentWidget()->setVisible(mode == QLatin1String("silent"));
    m_bluetoothRow->setVisible(mode == QLatin1String("silent_bt"));
}

void InvoiceOptionsPage::save()
{
    try {
        // The device list goes along with the settings, since the page itself puts only the chosen
        // address into the form. An exception skips the success message and is shown as an error
        // instead, while the form keeps the edits.
        m_form.save(m_session.settings(), m_devices);
        ToastService::current().success(t("Success Proccess"), t("Settings saved"), 3000);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

// Hands the frame a builder rather than a finished page, so the constructor, which loads the
// settings and requests the devices, runs only when the builder is called. The session is captured
// by reference; the route location is not used.
QWidget *InvoiceOptionsPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return NoAccessPage::frame(session, t("Print Settings"), QStringLiteral("settings.view"),
                               [&session](QWidget *frame) { return new InvoiceOptionsPage(session, frame); }, parent);
}
