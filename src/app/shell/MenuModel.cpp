/*
 * Builds the navigation menu from a fixed table of groups and entries, leaving out what the user
 * has no right to or the settings have switched off. A table row becomes a MenuEntry with its
 * translated label and active mark, and passes then tests it with two callbacks, one for rights
 * and one for setting gates. Label and right look-ups by route read the same table, so a change
 * there reaches them as well. The WhatsApp entry also depends on a process-wide flag set through
 * setWhatsappAvailable.
 */
#include "app/shell/MenuModel.h"

#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <atomic>

namespace {

// One menu row. An empty permission or gate means that the entry has no such condition. The rows
// are filled by position and the fields share one type, so a swapped route and permission would
// still compile.
struct Def
{
    const char *label;
    const char *icon;
    const char *route;
    const char *permission;
    const char *gate;
};

// A group has no permission or gate of its own; it shows when at least one of its children passes.
struct GroupDef
{
    const char *label;
    const char *icon;
    QList<Def> children;
};

// The full menu in display order; the report entries follow the report catalogue.
const QList<GroupDef> &groups()
{
    // Built once, on first use. The position in this table becomes the group's key, so a new group
    // put before "Reports" would move that group from "7" to "8" and "Settings" from "8" to "9".
    static const QList<GroupDef> table = {
        {"User Management", "pi pi-lock",
         {{"Roles", "pi pi-lock", "roles.index", "roles.list", ""},
          {"Users", "pi pi-users", "users.index", "users.list", ""},
          {"Sales Representatives", "pi pi-map-marker", "representatives.index", "representatives.list",
           "allow_representatives"}}},
        {"Contact Management", "pi pi-users",
         {{"Customers", "pi pi-users", "customers.index", "customers.list", ""},
          {"Suppliers", "pi pi-users", "suppliers.index", "suppliers.list", ""},
          {"Marketers", "pi pi-megaphone", "marketers.index", "marketers.list", "allow_marketers"},
          {"Partners", "pi pi-briefcase", "partners.index", "partners.list", "allow_partners"},
          {"Deliveries", "pi pi-truck", "deliveries.index", "deliveries.list", "allow_delivery"}}},
        {"Inventory Management", "pi pi-box",
         {{"Products", "pi pi-tag", "products.index", "products.list", ""},
          {"Offers", "pi pi-gift", "offers.index", "offers.list", ""},
          {"Barcode Labels", "pi pi-barcode", "barcode-labels.index", "barcode_labels.view", "allow_barcode"},
          {"Product Catalog", "pi pi-book", "catalog.index", "catalog.view", ""},
          {"Categories", "pi pi-sitemap", "categories.index", "categories.list", "allow_category"},
          {"Units", "pi pi-database", "units.index", "units.list", "allow_units"},
          {"Brands", "pi pi-bookmark", "brands.index", "brands.list", "allow_brand"},
          {"Variation Attributes", "pi pi-sliders-h", "variation-attributes.index", "variation_attributes.list",
           "allow_variation_attribute"},
          {"Modifiers", "pi pi-plus-circle", "modifiers.index", "modifiers.list", "allow_modifier"},
          {"Installment Plans", "pi pi-calendar-clock", "installment-plans.index", "installment_plans.list",
           "allow_installment_plans"},
          {"Tables", "pi pi-table", "tables.index", "tables.list", "allow_tables"},
          {"Warranties", "pi pi-shield", "warranties.index", "warranties.list", "allow_warranty"}}},
        {"Purchases Management", "pi pi-shopping-cart",
         {{"Purchases", "pi pi-shopping-bag", "purchases.index", "purchases.list", ""},
          {"Expenses", "pi pi-wallet", "expenses.index", "expenses.list", ""},
          {"Vouchers", "pi pi-money-bill", "vouchers.index", "vouchers.list", ""},
          {"Stock Movements", "pi pi-arrow-right-arrow-left", "stock-movements.index", "stock_movements.list", ""}}},
        {"Sales Management", "pi pi-credit-card",
         {{"POS", "pi pi-sparkles", "pos.modern", "pos.use", ""},
          {"Sales", "pi pi-receipt", "sales.index", "sales.list", ""},
          {"Shifts", "pi pi-clock", "shifts.index", "shifts.list", ""}}},
        {"Refunds Management", "pi pi-replay",
         {{"Sales Returns", "pi pi-undo", "sales-returns.index", "sales_returns.list", ""},
          {"Purchases Returns", "pi pi-reply", "purchases-returns.index", "purchases_returns.list", ""}}},
        {"Reports", "pi pi-chart-bar",
         {{"Daily Sales Report", "pi pi-calendar", "reports.daily-sales", "reports.daily_sales", ""},
          {"Product Sales Report", "pi pi-tags", "reports.product-sales", "reports.product_sales", ""},
          {"Profit Report", "pi pi-chart-line", "reports.profit", "reports.profit", ""},
          {"Current Stock Report", "pi pi-box", "reports.current-stock", "reports.current_stock", "allow_stock"},
          {"Low Stock Report", "pi pi-exclamation-triangle", "reports.low-stock", "reports.low_stock", "allow_stock"},
          {"Nearest Expiry Report", "pi pi-calendar-times", "reports.near-expiry", "reports.near_expiry",
           "allow_expiry"},
          {"Customer Due Report", "pi pi-user", "reports.customer-due", "reports.customer_due",
           "allow_payment_deferred"},
          {"Supplier Due Report", "pi pi-truck", "reports.supplier-due", "reports.supplier_due",
           "allow_payment_deferred"},
          {"Cash Register Report", "pi pi-wallet", "reports.cash-register", "reports.cash_register", "allow_shift"},
          {"Expense Report", "pi pi-money-bill", "reports.expense", "reports.expense", ""},
          {"VAT Report", "pi pi-percentage", "reports.vat", "reports.vat", "allow_tax"},
          {"Purchase Report", "pi pi-shopping-bag", "reports.purchase", "reports.purchase", ""},
          {"Sales Return Report", "pi pi-undo", "reports.sales-return", "reports.sales_return", ""},
          {"Payment Methods Report", "pi pi-credit-card", "reports.payment-methods", "reports.payment_methods", ""},
          {"Deliveries Report", "pi pi-truck", "reports.deliveries", "reports.deliveries", "allow_delivery"},
          {"Marketers Report", "pi pi-megaphone", "reports.marketers", "reports.marketers", "allow_marketers"},
          {"Partners Report", "pi pi-briefcase", "reports.partners", "reports.partners", "allow_partners"},
          {"Representatives Report", "pi pi-map-marker", "reports.representatives", "reports.representatives",
           "allow_representatives"},
          {"Offers Report", "pi pi-gift", "reports.offers", "reports.offers", ""},
          {"Tables Report", "pi pi-table", "reports.tables", "reports.tables", "allow_tables"}}},
        {"Settings", "pi pi-cog",
         {{"Branches", "pi pi-building", "branches.index", "branches.list", "allow_branches"},
          {"Company Settings", "pi pi-sliders-h", "settings.index", "settings.view", ""},
          {"Print Settings", "pi pi-file-edit", "invoice-options.index", "settings.view", ""},
          {"System Settings", "pi pi-cog", "system-settings.index", "settings.view", ""},
          {"Tax Rates", "pi pi-percentage", "tax-rates.index", "tax_rates.list", "allow_tax"},
          {"Digital Scale Settings", "pi pi-calculator", "digital-scales.index", "digital_scales.list",
           "allow_digital_scale"},
          {"Category Printer Settings", "pi pi-print", "category-printers.index", "category_printers.list",
           "allow_category_printer"},
          {"Expense Categories", "pi pi-tags", "expense-categories.index", "expense_categories.list", ""},
          {"Backups", "pi pi-database", "backups.index", "backups.list", "allow_backups"},
          {"WhatsApp", "pi pi-whatsapp", "whatsapp.index", "whatsapp.list", "allow_whatsapp"}}},
    };
    return table;
}

// Leaves key and children to the caller, since they depend on the place in the list. The label is
// stored as translated text, so a list built before a change of language keeps its old wording;
// labelKey stays the same in both.
MenuEntry entryOf(const Def &def, const QString &routeName)
{
    MenuEntry entry;
    entry.labelKey = QString::fromLatin1(def.label);
    entry.label = t(entry.labelKey);
    entry.icon = QString::fromLatin1(def.icon);
    entry.route = QString::fromLatin1(def.route);
    entry.permission = QString::fromLatin1(def.permission);
    entry.gate = QString::fromLatin1(def.gate);
    // The route must match in full: "sales.index" is not marked on other routes that begin with
    // "sales.". The empty test keeps an entry without a route from matching an empty route name.
    entry.active = !entry.route.isEmpty() && entry.route == routeName;
    return entry;
}

// Both conditions must hold, and the gate is not asked once the permission has failed. A missing
// callback counts as a refusal, but just for an entry that names that condition. For example, "Tax
// Rates" needs the right "tax_rates.list" and the gate "allow_tax"; with the right held and the
// gate off it is hidden.
bool passes(const MenuEntry &entry, const MenuModel::Check &hasPermission, const MenuModel::Check &gate)
{
    if (!entry.permission.isEmpty() && !(hasPermission && hasPermission(entry.permission)))
        return false;
    return entry.gate.isEmpty() || (gate && gate(entry.gate));
}

// The flag is false until it is set, so the WhatsApp entry stays hidden up to then even with its
// setting on. Being a function static, it is ready at its first use whatever the start-up order.
std::atomic<bool> &whatsappFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

} // namespace

QList<MenuEntry> MenuModel::menuItems(const Check &hasPermission, const Check &gate, const QString &routeName)
{
    QList<MenuEntry> items;
    // Home is a top-level entry with a route and no children. Its key "0" stays reserved when it
    // is hidden, because the groups count from 1.
    const MenuEntry home = entryOf({"Home", "pi pi-home", "home", "home.view", ""}, routeName);
    if (passes(home, hasPermission, gate)) {
        items.append(home);
        items.last().key = QStringLiteral("0");
    }
    // Group keys count positions in the full list (Home first), so a key names the same
    // group whatever is hidden.
    int position = 0;
    for (const GroupDef &group : groups()) {
        // Counted before the children are checked: with User Management hidden, Contact Management
        // still gets "2".
        ++position;
        MenuEntry entry;
        entry.labelKey = QString::fromLatin1(group.label);
        entry.label = t(entry.labelKey);
        entry.icon = QString::fromLatin1(group.icon);
        entry.key = QString::number(position);
        for (const Def &def : group.children) {
            MenuEntry child = entryOf(def, routeName);
            if (!passes(child, hasPermission, gate))
                continue;
            // Unlike the group number, the child number counts the children kept so far. Without
            // the right to Roles, Users gets "1-0" instead of "1-1", so a child's key identifies
            // it within one built list, not across users or settings. The size is read before the
            // append, which makes it the index the child is about to take.
            child.key = entry.key + QLatin1Char('-') + QString::number(entry.children.size());
            entry.children.append(child);
        }
        // A group with no child left is dropped, as it has no route to open either.
        if (!entry.children.isEmpty())
            items.append(entry);
    }
    return items;
}

QList<MenuEntry> MenuModel::menuItems(PageSession &session, const QString &routeName)
{
    // The callbacks capture by reference, which holds because they are used during this call and
    // the returned entries keep no link to them.
    const AuthStore &auth = session.auth();
    return menuItems([&auth](const QString &name) { return auth.hasPermission(name); }, settingsGate(session.settings()),
                     routeName);
}

// The same test that sets the active mark, for a route name that changed after the list was built.
// It is false for a group, whose route is empty; hasActiveChild answers for groups.
bool MenuModel::isActiveRoute(const MenuEntry &entry, const QString &routeName)
{
    return !entry.route.isEmpty() && entry.route == routeName;
}

QList<MenuEntry> MenuModel::bottomBarItems(const Check &hasPermission, const QString &routeName)
{
    // Profile and Menu name no permission, so the bar has at least these two entries whatever the
    // rights are. The entries get no key here.
    static const QList<Def> defs = {{"Home", "pi pi-home", "home", "home.view", ""},
                                    {"POS", "pi pi-sparkles", "pos.modern", "pos.use", ""},
                                    {"Profile", "pi pi-user", "profile", "", ""},
                                    {"Menu", "pi pi-bars", "menu.index", "", ""}};
    QList<MenuEntry> items;
    for (const Def &def : defs) {
        MenuEntry entry = entryOf(def, routeName);
        // No gate callback is needed while the entries above name no gate. One added with a gate
        // would stay hidden until a real check is passed here.
        if (passes(entry, hasPermission, {}))
            items.append(entry);
    }
    return items;
}

QString MenuModel::labelKeyFor(const QString &route)
{
    // Home is not part of the group table, so it needs its own answer here and in rightsOf.
    if (route == QLatin1String("home"))
        return QStringLiteral("Home");
    for (const GroupDef &group : groups())
        for (const Def &def : group.children)
            if (route == QLatin1String(def.route))
                return QString::fromLatin1(def.label);
    // A route outside the table, such as "profile", gives a null text. A known one gives the
    // untranslated message key, which the caller has to translate for display.
    return {};
}

QStringList MenuModel::rightsOf(const QString &route)
{
    if (route == QLatin1String("home"))
        return {QStringLiteral("home.view")};
    for (const GroupDef &group : groups())
        for (const Def &def : group.children)
            if (route == QLatin1String(def.route))
                return {QString::fromLatin1(def.permission)};
    // Every row of the table names a permission, so an empty list means that the menu table does
    // not know the route, not that a known entry needs no right.
    return {};
}

MenuModel::Check MenuModel::settingsGate(const SettingStore &settings)
{
    // The check keeps a reference to the settings and must not outlive them. It asks the store
    // when it is called, not when it is created.
    return [&settings](const QString &key) {
        if (key == QLatin1String("allow_backups"))
            return settings.allowBackups();
        // Two conditions meet here: with the setting on but the availability flag false, the
        // WhatsApp entry stays hidden.
        if (key == QLatin1String("allow_whatsapp"))
            return settings.allowWhatsapp() && whatsappAvailable();
        // The remaining gates are read under their own key. An invalid or null QVariant converts
        // to false, which hides the entry.
        return settings.value(key).toBool();
    };
}

void MenuModel::setWhatsappAvailable(bool available)
{
    // Lists built earlier keep their entries; the new value counts from the next menu built.
    whatsappFlag() = available;
}

bool MenuModel::whatsappAvailable()
{
    return whatsappFlag();
}
