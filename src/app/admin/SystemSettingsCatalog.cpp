/*
 * Holds the content of the system settings page as constant tables and answers lookups by scanning
 * them. Sections give the navigation, entries point to their section by its key, and prefixes
 * stand in a table of their own. SystemSettingsForm builds on all three: it collects its switches
 * from the entries, walks the sections to decide what is shown, searches titles and hints, and
 * writes one number prefix per row. Titles and hints are message keys that the search translates
 * as it runs. The tables do not change once built, so the references and pointers handed out stay
 * valid.
 */
#include "app/admin/SystemSettingsCatalog.h"

// The order of the rows is the order in which SystemSettingsForm::sectionsShown lists the sections
// and in which its search groups the results.
const QList<SystemSettingsCatalog::Section> &SystemSettingsCatalog::sections()
{
    // Some keys are also written out in SystemSettingsForm and must change together with it:
    // "general" is the fallback when an asked-for tab is not shown, "map", "shortcuts" and
    // "backups" have conditions for being shown, and "numbering" and "shortcuts" get extra search
    // rows. A renamed "backups" would no longer match its test and would appear to users without
    // the right to list backups.
    static const QList<Section> all{
        {"general", "General", "cog"},          {"pos", "POS", "shopping-cart"},
        {"sales", "Pay Methods", "wallet"},      {"map", "Map", "map-marker"},
        {"products", "Products", "box"},         {"catalog", "Catalog", "book"},
        {"numbering", "Numbering", "receipt"},   {"shortcuts", "Shortcuts", "keyboard"},
        {"features", "Product Features", "sliders-h"}, {"backups", "Backups", "database"},
    };
    return all;
}

// Finds a section by its exact key. Letter case counts, so "Map" finds nothing while "map" does.
// An unknown or empty key gives null, which the caller has to test for.
const SystemSettingsCatalog::Section *SystemSettingsCatalog::section(const QString &key)
{
    for (const Section &candidate : sections()) {
        // The key is compared as Latin-1, so keys have to stay plain ASCII. Titles and hints may
        // hold other characters, and the search reads them as UTF-8.
        if (QLatin1String(candidate.key) == key)
            return &candidate;
    }
    return nullptr;
}

// A new row needs more than its place here. A Switch is picked up by SystemSettingsForm::load
// through its kind, but it is saved only if its key also stands in entriesToWrite. A Choice or
// Field needs a line of its own in both, because load takes just the switches from this table. A
// row that depends on another setting also needs a condition in SystemSettingsForm::isShown, as
// fraction_step has on allow_units; otherwise it counts as shown.
const QList<SystemSettingsCatalog::Entry> &SystemSettingsCatalog::entries()
{
    using K = Kind;
    // Values go by position: key, section, title, hint, icon, kind, perBranch. The first five are
    // all strings, so two of them swapped still compile. perBranch is true for allow_shift and the
    // four payment switches and false for the other rows. A row need not match one stored key:
    // backup_retention is a single row, while the form keeps daily, weekly and monthly counts
    // under three keys. price_includes_tax is a Choice although it has two answers, so it is not
    // loaded as a boolean and is saved as 0 or 1.
    static const QList<Entry> all{
        {"allow_shift", "general", "Allow Shifts", "Require an open shift before creating sales, purchases or expenses", "clock",
         K::Switch, true},
        {"allow_branches", "general", "Allow Branches",
         "Enable multiple branches: per-branch stock, a branch switcher, branch columns/filters and the Branches page", "sitemap",
         K::Switch, false},
        {"allow_whatsapp", "general", "Allow WhatsApp Invoices",
         "Send every invoice as a PDF to the customer's WhatsApp after checkout, from an account linked by QR code on the "
         "WhatsApp settings page (Windows desktop only)",
         "whatsapp", K::Switch, false},

        {"allow_tables", "pos", "Allow Tables", "Enable dining tables and link each sale to a table (free / busy) at the POS",
         "th-large", K::Switch, false},
        {"allow_digital_scale", "pos", "Allow Digital Scale", "Enable digital scale integration and its settings page",
         "calculator", K::Switch, false},
        {"allow_category_printer", "pos", "Allow Category Printer", "Enable category (kitchen) printers and their settings page",
         "print", K::Switch, false},
        {"allow_delivery", "pos", "Allow Delivery Supervisors", "Enable delivery contacts and show the delivery picker at checkout",
         "truck", K::Switch, false},
        {"allow_marketers", "pos", "Allow Marketers",
         "Enable marketer contacts with per-invoice commissions: the Marketers page, the POS marketer picker and the "
         "marketers report",
         "megaphone", K::Switch, false},
        {"allow_representatives", "pos", "Allow Sales Representatives",
         "Enable مناديب accounts: they sign in like users, earn a commission on the sales they make, and their position is "
         "recorded on every sale and shown on the dashboard map",
         "map-marker", K::Switch, false},
        {"allow_partners", "pos", "Allow Partners",
         "Enable partner contacts who automatically earn a share of every sale's net profit: the Partners page, their "
         "commission pay-outs and the partners report",
         "briefcase", K::Switch, false},
        {"allow_edit_invoice_date", "pos", "Allow Editing Invoice Date",
         "Show an editable invoice date at the POS (defaults to today); when off, every sale is dated with the current time",
         "calendar", K::Switch, false},
        {"allow_last_customer_price", "pos", "Allow Last Customer Price",
         "Price each product added to the cart at what the selected customer paid for it on their last invoice; products "
         "they never bought keep their own price",
         "tag", K::Switch, false},
        {"allow_pos_create_product", "pos", "Allow Creating Products from POS",
         "When a product search finds nothing, show a button that opens the new-product form with the search text as the "
         "name; the created product is added to the cart",
         "plus-circle", K::Switch, false},

        {"allow_payment_cash", "sales", "Allow Cash", "Accept cash payments at checkout", "money-bill", K::Switch, true},
        {"allow_payment_card", "sales", "Allow Card", "Accept card payments at checkout", "credit-card", K::Switch, true},
        {"allow_payment_transfer", "sales", "Allow Transfer", "Accept bank transfer payments at checkout",
         "arrow-right-arrow-left", K::Switch, true},
        {"allow_payment_deferred", "sales", "Allow Deferred", "Allow deferred (pay later) sales charged to the customer balance",
         "clock", K::Switch, true},

        {"map_provider", "map", "Map Provider", "Which map draws the sales representatives on the dashboard", "map-marker",
         K::Choice, false},
        {"google_maps_api_key", "map", "Google Maps API Key",
         "Required to load Google Maps. Without a key the map falls back to OpenStreetMap.", "key", K::Field, false},

        {"default_product_type", "products", "Default Product Type", "Pre-selected type when creating a new product", "box",
         K::Choice, false},
        {"variation_display", "products", "Variation Display",
         "How variants are shown in the POS: a card per variant, or grouped attribute options", "th-large", K::Choice, false},
        {"allow_barcode_scan", "products", "Allow Barcode Scan",
         "Show a full-screen Price Checker on the product index for customers to scan a barcode or SKU and see its price and "
         "offer",
         "qrcode", K::Switch, false},
        {"allow_tax", "products", "Allow Tax", "Show the tax field on products, the VAT report and the Tax Rates page",
         "percentage", K::Switch, false},
        {"allow_wholesale_price", "products", "Allow Wholesale Price",
         "Add a wholesale price to products and a wholesale flag to customers; the POS prices the cart at the wholesale price "
         "while a wholesale customer is selected",
         "tags", K::Switch, false},
        {"allow_installment_plans", "products", "Allow Installment Plans",
         "Give products named installment plans with their own payment schedule; the POS attaches one to a cart line and the "
         "sale invoice prints its schedule in the footer",
         "calendar-clock", K::Switch, false},
        {"fraction_step", "products", "Fraction Step",
         "The amount a product sold in a fractional unit (kg, liter …) starts at and its −/+ buttons step by, in the POS, "
         "purchases and returns",
         "sliders-h", K::Choice, false},
        {"default_tax_rate_id", "products", "Default Tax Rate", "Pre-selected tax rate when creating a new product", "percentage",
         K::Choice, false},
        {"price_includes_tax", "products", "Default Price Includes Tax?",
         "Whether a new product's sale price is entered tax-inclusive or tax-exclusive", "calculator", K::Choice, false},

        {"catalog_design", "catalog", "Catalog Design", "The layout used when printing the product catalog", "book", K::Choice,
         false},
        {"catalog_options", "catalog", "Catalog Options", "What to show on the printed catalog", "sliders-h", K::Field, false},

        {"number_pad_start", "numbering", "Number Padding", "Pad every document number with leading zeros up to this many digits",
         "receipt", K::Choice, false},

        {"allow_category", "features", "Allow Categories", "Show category fields and filters in products and POS", "bookmark",
         K::Switch, false},
        {"allow_units", "features", "Allow Units", "Show unit and pack-unit fields and filters in products", "box", K::Switch,
         false},
        {"allow_brand", "features", "Allow Brands", "Show brand fields and filters in products and POS", "tag", K::Switch, false},
        {"allow_variation_attribute", "features", "Allow Variation Attributes", "Allow building products with variants",
         "sitemap", K::Switch, false},
        {"allow_warranty", "features", "Allow Warranties", "Show warranty fields and filters in products and POS", "shield",
         K::Switch, false},
        {"allow_modifier", "features", "Allow Modifiers",
         "Add optional paid or free add-ons (e.g. extra cheese) picked at the POS", "plus-circle", K::Switch, false},
        {"allow_barcode", "features", "Allow Barcode", "Show the barcode field in the product form", "barcode", K::Switch, false},
        {"allow_sku", "features", "Allow SKU", "Show the SKU field in the product form", "tags", K::Switch, false},
        {"allow_stock", "features", "Allow Stock", "Show the stock tracking fields in the product form", "database", K::Switch,
         false},
        {"allow_expiry", "features", "Allow Expiry Date",
         "Track product expiry: shelf-life fields, packing/expiry dates and the Nearest Expiry report", "calendar-times",
         K::Switch, false},

        {"allow_backups", "backups", "Enable Backups",
         "Show the Backups page for creating, restoring and managing encrypted local backups", "database", K::Switch, false},
        {"auto_backup", "backups", "Automatic Backups", "Create a backup automatically on a schedule and prune old ones",
         "refresh", K::Switch, false},
        {"backup_schedule", "backups", "Backup Schedule", "How often an automatic backup is created", "calendar", K::Choice,
         false},
        {"backup_time", "backups", "Backup Time", "Time of day the automatic backup runs", "clock", K::Field, false},
        {"backup_retention", "backups", "Retention",
         "How many automatic backups to keep — the limit for the active schedule is applied when pruning", "bookmark", K::Field,
         false},
        {"backup_retry_attempts", "backups", "Retry on Failure",
         "How many times to retry a failed automatic backup before giving up", "replay", K::Field, false},
    };
    return all;
}

// Finds a setting by its exact key and returns the table's own row, or null for a key without one.
// The number prefixes, number_pad_start and keyboard_shortcuts are not entries under those names,
// so looking them up here gives null; the padding row is called number_pad_start in this table's
// numbering section only if the key matches exactly.
const SystemSettingsCatalog::Entry *SystemSettingsCatalog::entry(const QString &key)
{
    for (const Entry &candidate : entries()) {
        if (QLatin1String(candidate.key) == key)
            return &candidate;
    }
    return nullptr;
}

// Collects the rows of one section in table order, which is also their order in the search
// results. The section is not checked against sections(): a misspelt one gives an empty list, as
// does "shortcuts", which has no rows here because its lines come from the shortcut actions.
QList<SystemSettingsCatalog::Entry> SystemSettingsCatalog::entriesOf(const QString &section)
{
    // The list holds copies of the rows, but their texts still point at the same string literals,
    // so a copy is small and its texts outlive the list.
    QList<Entry> list;
    for (const Entry &candidate : entries()) {
        if (QLatin1String(candidate.section) == section)
            list.append(candidate);
    }
    return list;
}

// The kinds are the member names of the stored number_prefixes object.
// SystemSettingsForm::entriesToWrite builds that object afresh from these rows, so a kind taken
// out of the table is missing from the object written by the next save.
const QList<SystemSettingsCatalog::Prefix> &SystemSettingsCatalog::prefixes()
{
    // The kind also forms the card id in the search results: "sales_return" becomes
    // "set-prefix_sales_return". Renaming one therefore changes both the stored member and the id.
    static const QList<Prefix> all{
        {"invoice", "Sales Invoice Prefix", "Prepended to sales invoice numbers"},
        {"sales_return", "Sales Return Prefix", "Prepended to sales return numbers"},
        {"purchase", "Purchase Prefix", "Prepended to purchase numbers"},
        {"purchase_return", "Purchase Return Prefix", "Prepended to purchase return numbers"},
        {"customer", "Customer Prefix", "Prepended to customer codes"},
        {"supplier", "Supplier Prefix", "Prepended to supplier codes"},
        {"delivery", "Delivery Prefix", "Prepended to delivery-person codes"},
        {"marketer", "Marketer Prefix", "Prepended to marketer codes"},
        {"partner", "Partner Prefix", "Prepended to partner codes"},
        {"expense", "Expense Prefix", "Prepended to expense numbers"},
        {"shift", "Shift Prefix", "Prepended to shift numbers"},
        {"voucher", "Voucher Prefix", "Prepended to receipt/payment voucher numbers"},
    };
    return all;
}
