/*
 * Builds the sale header's input fields and keeps them in step with the till's cart. Control runs
 * two ways: refresh() copies cart and list data into the fields, while the selection handlers
 * write the cashier's choice back to the cart, and m_refreshing keeps the first from setting off
 * the second. The constructor records fields and their buttons in m_placed, which arrange() lays
 * out and refreshTitles() walks for titles. Quick-created contacts come in through
 * chooseContact(), which updates the cart and then calls refresh(). The balance line is read on
 * its own, with m_balanceFor remembering whose balance it shows.
 */
#include "app/pos/ui/SaleHeaderFields.h"

#include "app/contacts/ContactSearch.h"
#include "app/contacts/ui/QuickContactPanel.h"
#include "app/core/Numbers.h"
#include "app/data/TableStatus.h"
#include "app/i18n/Translator.h"
#include "app/pos/TillProductStore.h"
#include "app/pos/TillSession.h"
#include "app/payments/ContactBalance.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/FieldButton.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormDate.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/MenuIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The button shows only an icon, so the tooltip text also serves as its accessible name. It has no
// parent until a layout takes it in.
QToolButton *addButton(const QString &tip)
{
    auto *button = new QToolButton;
    button->setProperty("tool", true);
    button->setIcon(KitIcons::icon(QStringLiteral("plus"), {}, 16));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setMinimumSize(32, 32);
    return button;
}

// With `commission` set, each option's detail shows the contact's rate: a "percent" type with
// value 5 reads "5%", while another type is formatted as a money amount.
SelectOptions contactOptions(const SqlRows &rows, bool commission)
{
    SelectOptions options;
    for (const SqlRow &row : rows) {
        SelectOption option = FormContactSelect::optionOf(row);
        if (commission) {
            const double value = row.toDouble("commission_value");
            option.detail = row.text("commission_type") == QLatin1String("percent") ? num::shortest(value) + QLatin1Char('%')
                                                                                    : formatMoney(value);
        }
        options.append(option);
    }
    return options;
}

} // namespace

// Settings are read once, here. A field whose setting is off is not built and its pointer stays
// null, so refresh() tests the optional fields before touching them, and callers of their getters
// must do the same. The order of the place() calls is the order on screen.
SaleHeaderFields::SaleHeaderFields(TillSession &till, QWidget *parent) : QWidget(parent), m_till(till)
{
    setObjectName(QStringLiteral("tillHeaderFields"));
    const SettingStore &settings = till.session().settings();
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(4);
    const auto place = [this](FormField *field, QWidget *buttons) { m_placed.append({field, buttons}); };

    if (settings.allowTables()) {
        m_table = new FormSelect(QStringLiteral("table_id"));
        m_table->setLabel(t("Dining Table"));
        m_table->setPlaceholder(t("Select a table"));
        m_table->setFilterPlaceholder(t("Search"));
        m_manageTables = new QToolButton;
        m_manageTables->setObjectName(QStringLiteral("manageTables"));
        m_manageTables->setProperty("tool", true);
        m_manageTables->setIcon(QIcon(MenuIcons::pixmap(QStringLiteral("table"), UiTheme::colors().text, 16, devicePixelRatioF())));
        m_manageTables->setToolTip(t("Manage tables"));
        m_manageTables->setAccessibleName(t("Manage tables"));
        m_manageTables->setMinimumSize(32, 32);
        place(m_table, m_manageTables);
        connect(m_manageTables, &QToolButton::clicked, this, &SaleHeaderFields::manageTablesRequested);
        // A selection signalled while refresh() fills the field is ignored; otherwise it would be
        // taken for the cashier's edit and reported through cartEdited(). No option means no
        // table, stored as a null id.
        connect(m_table, &FormSelect::selected, this, [this](const std::optional<SelectOption> &option, const QString &) {
            if (m_refreshing)
                return;
            m_till.cart().pos().tableId = option ? option->value : QVariant();
            m_till.cartEdited();
        });
    }

    // The first callback finds customers by typed text; the second turns a single id into its
    // option, or into nothing when no customer has that id.
    m_customer = new FormContactSelect(
        QStringLiteral("customer_id"),
        [](const QString &text) { return FormContactSelect::optionsOf(ContactSearch::searchCustomersWithPricing(text)); },
        [](const QVariant &id) -> std::optional<SelectOption> {
            if (const std::optional<SqlRow> found = ContactSearch::findCustomerWithPricing(id))
                return FormContactSelect::optionOf(*found);
            return std::nullopt;
        });
    m_customer->setLabel(t("Customer"));
    m_customer->setPlaceholder(t("Walk-in customer"));
    m_customer->setFilterPlaceholder(t("Search by name or mobile"));
    QToolButton *addCustomer = addButton(t("Add Customer"));
    // Back to walk-in without clearing the cart.
    m_clearCustomer = new QToolButton;
    m_clearCustomer->setObjectName(QStringLiteral("clearCustomer"));
    m_clearCustomer->setProperty("tool", true);
    m_clearCustomer->setIcon(KitIcons::icon(QStringLiteral("close"), {}, 14));
    m_clearCustomer->setToolTip(t("Clear"));
    m_clearCustomer->setAccessibleName(t("Clear"));
    m_clearCustomer->setMinimumSize(32, 32);
    // Stays hidden until refresh() finds a customer in the cart.
    m_clearCustomer->hide();
    auto *customerButtons = new QWidget;
    auto *customerRow = new QHBoxLayout(customerButtons);
    customerRow->setContentsMargins(0, 0, 0, 0);
    customerRow->setSpacing(4);
    customerRow->addWidget(m_clearCustomer);
    customerRow->addWidget(addCustomer);
    place(m_customer, customerButtons);
    connect(m_clearCustomer, &QToolButton::clicked, this, [this] {
        m_till.setCustomer(QVariant());
        refresh();
    });
    connect(addCustomer, &QToolButton::clicked, this, [this] { openQuickCreate(QStringLiteral("customer")); });
    // Only a selection whose source is "change" reaches the cart, and none does while refresh() is
    // setting the value.
    connect(m_customer, &FormSelect::selected, this, [this](const std::optional<SelectOption> &option, const QString &source) {
        if (m_refreshing || source != QLatin1String("change"))
            return;
        m_till.setCustomer(option ? option->value : QVariant());
    });

    // Delivery agent and marketer: a list the till loaded, with the quick-create button.
    const auto contactField = [&](const QString &type, const QString &label, const QString &placeholder, const QString &add,
                                  QVariant PosHeader::*slot) {
        // The type gives the field its name, so "delivery" becomes "delivery_id". `slot` is a
        // pointer to the PosHeader member to write, which lets one handler serve both fields. The
        // connected handlers copy `type` and `slot`, because they run long after this helper's
        // arguments are gone.
        auto *field = new FormSelect(type + QStringLiteral("_id"));
        field->setLabel(label);
        field->setPlaceholder(placeholder);
        QToolButton *button = addButton(add);
        place(field, button);
        connect(button, &QToolButton::clicked, this, [this, type] { openQuickCreate(type); });
        connect(field, &FormSelect::selected, this, [this, slot](const std::optional<SelectOption> &option, const QString &) {
            if (!m_refreshing)
                m_till.cart().pos().*slot = option ? option->value : QVariant();
        });
        return field;
    };
    if (settings.allowDelivery())
        m_delivery = contactField(QStringLiteral("delivery"), t("Delivery"), t("Select a delivery"), t("Add Delivery"),
                                  &PosHeader::deliveryId);
    if (settings.allowMarketers())
        m_marketer = contactField(QStringLiteral("marketer"), t("Marketer"), t("Select a marketer"), t("Add Marketer"),
                                  &PosHeader::marketerId);
    if (settings.allowEditInvoiceDate()) {
        m_invoiceDate = new FormDate(QStringLiteral("invoice_date"));
        m_invoiceDate->setLabel(t("Invoice Date"));
        place(m_invoiceDate, nullptr);
        connect(m_invoiceDate, &FormField::valueChanged, this, [this](const QVariant &value) {
            if (!m_refreshing)
                m_till.cart().pos().invoiceDate = value.toString();
        });
    }
    m_balance = new QLabel;
    m_balance->setObjectName(QStringLiteral("tillMuted"));
    m_balance->hide();
    // A sale on account changed the balance shown for its customer.
    connect(&m_till, &TillSession::saleCompleted, this, [this] {
        // Emptying m_balanceFor gets past the same-customer test in refreshBalance(), which would
        // otherwise keep the old figure.
        m_balanceFor = QVariant();
        refreshBalance();
    });
    // Must come before the height loop: the fields were created without a parent and become
    // children of this widget only when the grid takes them, so findChildren() would not reach
    // them earlier.
    arrange(2);
    // The footer's fields at a compact height, so the cart list above keeps its lines.
    for (FieldButton *button : findChildren<FieldButton *>())
        button->setMaximumHeight(34);
    refresh();
}

// Each field owns a pair of grid columns, the even one for itself and the odd one for its button;
// without a button it spans both. With two per row, the field at index 3 lands in row 1, column 2,
// and its button in column 3. Can be called again at any time; `perRow` must be 1 or 2, since the
// stretch loop covers four columns.
void SaleHeaderFields::arrange(int perRow)
{
    // Two fields a row, so the cart list keeps its room on a 768-pixel screen; one on a phone.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item; // the place, not the field
    for (int i = 0; i < m_placed.size(); ++i) {
        const auto &[field, button] = m_placed.at(i);
        const int r = i / perRow;
        const int c = (i % perRow) * 2;
        m_grid->addWidget(field, r, c, 1, button ? 1 : 2);
        if (button)
            m_grid->addWidget(button, r, c + 1, Qt::AlignBottom);
    }
    // The division rounds up, so the balance gets the first free row: five fields at two per row
    // fill rows 0 to 2, and (5 + 1) / 2 puts it in row 3, across all four columns.
    m_grid->addWidget(m_balance, int(m_placed.size() + perRow - 1) / perRow, 0, 1, 2 * perRow);
    // All four columns are set each time, so that going from two fields per row to one takes the
    // stretch away from column 2 instead of leaving an empty half.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c % 2 == 0 && c / 2 < perRow ? 1 : 0);
}

void SaleHeaderFields::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    refreshTitles();
}

// Runs after a label changes as well as after a mode change, since the tooltip and accessible name
// are copied from the current title and must carry it when the title line is hidden. A field
// without a direct "fieldLabel" child is skipped.
void SaleHeaderFields::refreshTitles()
{
    const bool wholesale = m_till.cart().customerPricing().wholesale;
    for (const auto &[field, buttons] : std::as_const(m_placed)) {
        auto *title = field->findChild<QLabel *>(QStringLiteral("fieldLabel"), Qt::FindDirectChildrenOnly);
        if (!title)
            continue;
        field->setToolTip(field->title());
        field->setAccessibleName(field->title());
        title->setVisible(!m_compact || (field == m_customer && wholesale));
    }
}

void SaleHeaderFields::openQuickCreate(const QString &contactType)
{
    auto *panel = new QuickContactPanel(m_till.session(), contactType, window());
    TillProductStore &store = m_till.products();
    // Deliveries and marketers are given to the panel as callbacks, so it gets the store's lists
    // as they stand at the time of the call. They refer to the till's store, which has to outlive
    // the panel. A customer panel gets no such list.
    if (contactType == QLatin1String("delivery"))
        panel->setLoadedContacts([&store] { return store.deliveries(); });
    else if (contactType == QLatin1String("marketer"))
        panel->setLoadedContacts([&store] { return store.marketers(); });
    connect(panel, &QuickContactPanel::chosen, this, [this, contactType](const SqlRow &contact, bool addToList) {
        // The lists are reloaded before the contact is chosen, because chooseContact() ends in
        // refresh(), which fills the options from them; the new contact would be missing
        // otherwise. Customers are searched for instead, so they need no reload.
        if (addToList && contactType != QLatin1String("customer"))
            m_till.products().loadLists();
        chooseContact(contactType, contact.value("id"));
    });
    panel->open();
}

// Any type other than "customer" or "delivery" is stored as the marketer.
void SaleHeaderFields::chooseContact(const QString &contactType, const QVariant &id)
{
    if (contactType == QLatin1String("customer")) {
        m_till.setCustomer(id);
    } else if (contactType == QLatin1String("delivery")) {
        m_till.cart().pos().deliveryId = id;
        m_till.cartEdited();
    } else {
        m_till.cart().pos().marketerId = id;
        m_till.cartEdited();
    }
    refresh();
}

// The cart is the source and the fields follow it. The flag stays up while options and values are
// set, so that the handlers do not write them back.
void SaleHeaderFields::refresh()
{
    m_refreshing = true;
    const Cart &cart = m_till.cart();
    const TillProductStore &store = m_till.products();
    if (m_table) {
        SelectOptions options;
        for (const SqlRow &table : store.tables()) {
            const bool busy = table.text("status") == storedText(TableStatus::Busy);
            // Ids are compared as text, so a number and its text form match. If the cart holds
            // busy table 4, that table stays in the list marked "Busy", while busy table 5 is left
            // out.
            const bool own = table.value("id").toString() == cart.pos().tableId.toString();
            if (busy && !own)
                continue; // a busy table is not for another sale
            options.append({table.value("id"), table.text("name"), busy ? t("Busy") : t("Available"), table.toMap()});
        }
        // Options go in before the value, so that the cart's table is among them when it is
        // selected; the delivery and marketer fields below follow the same order.
        m_table->setOptions(options);
        m_table->setValue(cart.pos().tableId);
    }
    if (m_customer->value().toString() != cart.pos().customerId.toString())
        m_customer->setValue(cart.pos().customerId);
    m_customer->setLabel(cart.customerPricing().wholesale ? t("Customer") + QStringLiteral(" · ") + t("Wholesale") : t("Customer"));
    // Needs the label set just above, as it copies the title and decides whether the wholesale one
    // stays visible in compact mode.
    refreshTitles();
    // A null id and an empty one both mean the walk-in customer.
    m_clearCustomer->setVisible(!cart.pos().customerId.isNull() && !cart.pos().customerId.toString().isEmpty());
    if (m_invoiceDate)
        m_invoiceDate->setValue(cart.pos().invoiceDate);
    if (m_delivery) {
        m_delivery->setOptions(contactOptions(store.deliveries(), false));
        m_delivery->setValue(cart.pos().deliveryId);
    }
    if (m_marketer) {
        m_marketer->setOptions(contactOptions(store.marketers(), true));
        m_marketer->setValue(cart.pos().marketerId);
    }
    m_refreshing = false;
    refreshBalance();
}

void SaleHeaderFields::refreshBalance()
{
    const QVariant customer = m_till.cart().pos().customerId;
    const bool shown = m_till.session().settings().allowPaymentDeferred() && !customer.isNull() && !customer.toString().isEmpty();
    m_balance->setVisible(shown);
    if (!shown) {
        // The next customer chosen, the same one again too, is read afresh.
        m_balanceFor = QVariant();
        return;
    }
    // refresh() runs after many kinds of change, so the balance is read only when the customer
    // differs from the one last read.
    if (customer == m_balanceFor)
        return;
    // Recorded before the read, so a read that throws is not repeated on each refresh() for the
    // same customer. A completed sale, a change of customer or a return to walk-in leads to a new
    // one.
    m_balanceFor = customer;
    try {
        const std::optional<SqlRow> contact = balance::findContact(customer);
        // A customer that is not found shows a balance of zero, and the credit limit is added only
        // when it is above zero.
        QString text = t("Balance") + QStringLiteral(": ") + formatMoney(contact ? contact->toDouble("balance") : 0.0);
        if (contact && contact->toDouble("credit_limit") > 0)
            text += QStringLiteral("   ·   ") + t("Credit Limit") + QStringLiteral(": ") + formatMoney(contact->toDouble("credit_limit"));
        m_balance->setText(text);
    } catch (const std::exception &) {
        m_balance->clear(); // a late or failed read shows nothing rather than a stale figure
    }
}
