/*
 * Builds the column maps that drive export, template and import, and hands them out by key. Small
 * builders make single columns, the per-list functions put them in sheet order, and entities()
 * keeps the finished lists in one table filled on first use. Titles are stored as message keys and
 * translated where they are used, so the same table serves whichever language is active. Callers
 * get references into that table, which is constant once built.
 */
#include "app/sheets/SheetEntities.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/rules/StoredFigures.h"

#include <QHash>

namespace {

using Type = SheetColumn::Type;

// Starting point of the other builders too. What it leaves alone keeps the struct's initial
// values: Type::Text and an invalid defaultValue, so an empty cell becomes a null field.
SheetColumn text(const QString &field, const char *header, bool required = false)
{
    SheetColumn column;
    column.field = field;
    column.header = QString::fromUtf8(header);
    column.required = required;
    return column;
}

SheetColumn number(const QString &field, const char *header, FigureRule figure = FigureRule::money())
{
    SheetColumn column = text(field, header);
    column.type = Type::Number;
    // An empty cell takes this 0 directly; the figure rule is asked only about cells that hold
    // something.
    column.defaultValue = 0;
    column.figure = figure;
    return column;
}

// Stock levels and counts: 0 or more, at most the quantity bound.
constexpr FigureRule kCount{FigureRule::Kind::Quantity, FigureRule::Sign::NonNegative};

// A figure column of a stored table: read by the rule its store writes it by.
SheetColumn stored(const QString &table, const QString &field, const char *header)
{
    // The pair must be one StoredFigures knows, because the result of the lookup is dereferenced
    // directly.
    return number(field, header, StoredFigures::of(table, field)->rule);
}

// The fallback, 1 or 0, is what an empty cell or an absent column gives.
SheetColumn flag(const QString &field, const char *header, int fallback)
{
    SheetColumn column = text(field, header);
    column.type = Type::Bool;
    column.defaultValue = fallback;
    return column;
}

// The record receives an id in `field`, while the sheet shows the name found under `exportFrom`.
// With createIfMissing set, importing an unknown name adds a row to `table`.
SheetColumn link(const QString &field, const char *header, const QString &table, const QString &exportFrom)
{
    SheetColumn column = text(field, header);
    column.type = Type::Link;
    column.linkTable = table;
    column.exportFrom = exportFrom;
    column.createIfMissing = true;
    return column;
}

QList<SheetColumn> productColumns()
{
    SheetColumn taxRate = link("tax_rate_id", tr_key("Tax Rate"), "tax_rates", "tax_rate_name");
    // Makes the import try a cell such as "15" or "15 %" as a rate first, and only then as a name.
    taxRate.numericRate = true;
    SheetColumn opening = number("opening_stock", tr_key("Opening Stock"), kCount);
    // Import fills opening_stock but export shows the current stock_quantity. A set exportFrom
    // also keeps the export from selecting opening_stock as a column of the products table.
    opening.exportFrom = QStringLiteral("stock_quantity");
    return {text("name", tr_key("Name"), true),
            text("sku", tr_key("SKU")),
            text("barcode", tr_key("Barcode")),
            text("description", tr_key("Description")),
            link("category_id", tr_key("Category"), "categories", "category_name"),
            link("unit_id", tr_key("Unit"), "units", "unit_name"),
            taxRate,
            link("brand_id", tr_key("Brand"), "brands", "brand_name"),
            link("warranty_id", tr_key("Warranty"), "warranties", "warranty_name"),
            stored("products", "cost_price", tr_key("Cost Price")),
            stored("products", "sale_price", tr_key("Sale Price")),
            stored("products", "wholesale_price", tr_key("Wholesale Price")),
            flag("price_includes_tax", tr_key("price_includes_tax"), 1),
            stored("products", "min_stock_level", tr_key("Min Stock Level")),
            flag("allow_stock", tr_key("Allow Stock"), 1),
            opening,
            flag("allow_expiry", tr_key("Allow Expiry"), 0),
            stored("products", "expire_after_value", tr_key("Expire After Value")),
            text("expire_after_type", tr_key("Expire After Type")),
            stored("products", "min_expiry_level", tr_key("Min Expiry Level")),
            flag("is_active", tr_key("Is Active"), 1)};
}

// Used as it is for suppliers and deliveries; the other contact lists change a copy. is_active has
// to stay last, since customerColumns() places its extra column relative to the end.
QList<SheetColumn> contactBase()
{
    return {text("name", tr_key("Name"), true),
            text("business_name", tr_key("Business Name")),
            text("email", tr_key("Email")),
            text("phone", tr_key("Phone")),
            text("mobile", tr_key("Mobile")),
            text("address_line_1", tr_key("Address Line 1")),
            text("address_line_2", tr_key("Address Line 2")),
            text("city", tr_key("City")),
            text("state", tr_key("State")),
            text("country", tr_key("Country")),
            text("zip_code", tr_key("Zip Code")),
            text("tax_number", tr_key("Tax Number")),
            text("vat_number", tr_key("VAT Number")),
            stored("contacts", "credit_limit", tr_key("Credit Limit")),
            // What the contact owes or is owed: either sign.
            stored("contacts", "opening_balance", tr_key("Opening Balance")),
            flag("is_active", tr_key("Is Active"), 1)};
}

QList<SheetColumn> customerColumns()
{
    QList<SheetColumn> columns = contactBase();
    // Goes in just before is_active: with 16 base columns the index is 15, and is_active moves on
    // to 16.
    columns.insert(columns.size() - 1, flag("is_wholesale", tr_key("Wholesale Customer"), 0));
    return columns;
}

// Marketers and partners: no business or address details and no money columns, but their
// commission.
QList<SheetColumn> commissionColumns()
{
    static const QStringList dropped{"business_name", "address_line_1", "address_line_2",
                                     "zip_code",      "credit_limit",   "opening_balance"};
    QList<SheetColumn> columns = contactBase();
    // Matches by exact field name, so a field renamed in contactBase() has to be renamed in
    // `dropped` as well, or its column stays in these sheets. Six of the 16 columns go, and the
    // two commission columns then follow is_active, which makes 12.
    columns.removeIf([](const SheetColumn &column) { return dropped.contains(column.field); });
    columns.append(text("commission_type", tr_key("Commission Type")));
    columns.append(stored("contacts", "commission_value", tr_key("Commission Value")));
    return columns;
}

const QHash<QString, SheetEntity> &entities()
{
    // A function-local static is initialised once even when several threads arrive together, which
    // matters as imports run on a worker thread. The hash key is repeated as the entity's own key,
    // which isProducts() compares; the third value is the contact type the export filters on,
    // empty for products.
    static const QHash<QString, SheetEntity> all{
        {"products", {"products", tr_key("Products"), {}, productColumns()}},
        {"customers", {"customers", tr_key("Customers"), "customer", customerColumns()}},
        {"suppliers", {"suppliers", tr_key("Suppliers"), "supplier", contactBase()}},
        {"deliveries", {"deliveries", tr_key("Deliveries"), "delivery", contactBase()}},
        {"marketers", {"marketers", tr_key("Marketers"), "marketer", commissionColumns()}},
        {"partners", {"partners", tr_key("Partners"), "partner", commissionColumns()}},
    };
    return all;
}

} // namespace

// The reference stays valid until the program ends, so callers may keep it without copying the
// entity.
const SheetEntity &SheetEntities::find(const QString &key)
{
    const auto it = entities().constFind(key);
    if (it == entities().constEnd())
        throw AppError(QStringLiteral("Unknown import/export entity: ") + key, QStringLiteral("UNKNOWN_SHEET_ENTITY"));
    return *it;
}

QStringList SheetEntities::keys()
{
    // Written out because QHash iterates in no fixed order. A new entity must be added both here
    // and in entities().
    return {"products", "customers", "suppliers", "deliveries", "marketers", "partners"};
}
