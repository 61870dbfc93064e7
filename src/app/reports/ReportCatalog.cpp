/*
 * Holds the registry of reports as one constant table and answers questions about a report by its
 * id. An entry ties together the permission, the settings gate, the function that reads the rows,
 * and the columns and summary of the page. A caller lists or finds reports, checks isVisible, asks
 * definition for the translated page layout, and then gets the data through statement or
 * memoryRows, depending on isInMemory. summary finally turns the aggregated sums into cards. The
 * table is built on first use and not changed afterwards, so pointers into it stay valid, and its
 * texts are untranslated keys, so it does not depend on the language.
 */
#include "app/reports/ReportCatalog.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/reports/InMemoryReports.h"
#include "app/reports/SqlReports.h"

namespace {

// How a report's rows are read: one statement the database pages and sums, or every row
// computed here and paged from memory. Exactly one of the two is set.
struct Source
{
    // Returns a statement, not rows. Plain function pointers take static methods and lambdas
    // without captures, so a source cannot carry state of its own.
    ReportStatement (*sql)(const ReportFilters &filters) = nullptr;
    ReportRows (*memory)(const ReportFilters &filters) = nullptr;
};

// Together with inMemory this keeps the rule that one pointer is set and the other null; entries
// should be made through these two rather than by filling a Source by hand.
Source paged(ReportStatement (*build)(const ReportFilters &filters))
{
    return {build, nullptr};
}

// The function must take the filters and nothing else. Default arguments are not part of a
// function's type, so nearExpiry, with its optional date, has to be wrapped in a lambda in the
// table.
Source inMemory(ReportRows (*compute)(const ReportFilters &filters))
{
    return {nullptr, compute};
}

using Col = ReportColumnType;

// One column of a report's page. The entries are filled by position, so the order of these members
// matters to the whole table.
struct ColumnDef
{
    // Key of the value in the report's rows. It must match the name the report writes, as nothing
    // checks the two against each other.
    const char *field;
    // Message key; definition translates it for the page.
    const char *header;
    // Tells the kind of value, such as money, quantity, percent or badge; the rows themselves
    // carry plain values.
    ReportColumnType type;
    const char *sort; // "asc", "desc" or "" (not sortable)
};

// One figure of a report's summary, computed from the aggregates of the rows rather than from the
// page shown.
struct SummaryDef
{
    // Message key, translated in definition like a column's header.
    const char *label;
    const char *agg;   // "sum", "count" or "ratio"
    // May name a row field that is no column: the expiry report sums is_expired, and the profit
    // report divides by net_revenue. It stays empty for a count.
    const char *field; // or "num/den"
    ReportColumnType type;
};

// One report: its catalogue entry, how its rows are read and what its page shows.
struct Def
{
    // Compared exactly and used in the route name. definition also tests for "near-expiry" and
    // "sales-return" by name, so renaming one of those here would silently remove its extra
    // filter.
    const char *id;
    const char *title;       // message key
    const char *icon;
    const char *ability;     // the permission needed to see it
    const char *gate;        // settings key that must be on; empty: none
    // Decides which of statement and memoryRows answers for this report.
    Source source;
    // True gives the page a date range; false marks a snapshot of the present state, as for stock
    // and dues.
    bool range;
    // Handed on as the definition's summaryColumns: 4 for marketers, partners and representatives,
    // 0 for the other reports.
    int cards;
    const char *search;      // field, empty: no search
    // Message key, read only when the search field above is not empty.
    const char *placeholder; // search placeholder
    // Field of the default sort. In each entry it names one of the report's sortable columns,
    // which a new entry should keep to, since the sort options are made from those columns.
    const char *sort;
    // Has an effect only for a report with a column named "product"; whether the two code columns
    // then appear depends on the options given to definition.
    bool productCodes;       // SKU and barcode after the product
    // Shown in this order.
    QList<ColumnDef> columns;
    QList<SummaryDef> summary;
};

// A static inside a function is built at the first call, and C++ makes that safe when several
// threads arrive together. Because the functions below return pointers to entries, the list must
// stay constant.
const QList<Def> &defs()
{
    // The order here is the order of reports(). Sums add up a field over the rows, but a
    // percentage cannot be added, so the profit margin is a ratio of two sums. Two days with net
    // 50 of 100 and net 10 of 900 have margins of 50 and 1.1, while the period's margin is 60 of
    // 1000, so 6. The optional texts are empty strings and not null pointers, because definition
    // reads their first character.
    static const QList<Def> list{
        {"daily-sales", tr_key("Daily Sales Report"), "pi pi-calendar", "reports.daily_sales", "",
         inMemory(&InMemoryReports::dailySales), true, 0, "", "", "date", false,
         {{"date", tr_key("Date"), Col::Date, "asc"}, {"invoices", tr_key("Invoices"), Col::Number, "desc"},
          {"subtotal", tr_key("Subtotal"), Col::Money, "desc"}, {"tax", tr_key("Tax"), Col::Money, "desc"},
          {"discount", tr_key("Discount"), Col::Money, "desc"}, {"total", tr_key("Total"), Col::Money, "desc"},
          {"returns", tr_key("Returns"), Col::Money, "desc"}, {"net", tr_key("Net"), Col::Money, "desc"}},
         {{tr_key("Invoices"), "sum", "invoices", Col::Number}, {tr_key("Total"), "sum", "total", Col::Money},
          {tr_key("Returns"), "sum", "returns", Col::Money}, {tr_key("Net"), "sum", "net", Col::Money}}},
        {"product-sales", tr_key("Product Sales Report"), "pi pi-tags", "reports.product_sales", "",
         paged(&SqlReports::productSales), true, 0, "product", tr_key("Search products"), "profit", true,
         {{"product", tr_key("Product"), Col::Text, "asc"}, {"qty", tr_key("Qty Sold"), Col::Qty, "desc"},
          {"sales", tr_key("Sales"), Col::Money, "desc"}, {"returns", tr_key("Returns"), Col::Money, "desc"},
          {"cost", tr_key("Cost"), Col::Money, "desc"}, {"profit", tr_key("Profit"), Col::Money, "desc"},
          {"net", tr_key("Net Sales"), Col::Money, "desc"}},
         {{tr_key("Qty Sold"), "sum", "qty", Col::Qty}, {tr_key("Sales"), "sum", "sales", Col::Money},
          {tr_key("Returns"), "sum", "returns", Col::Money}, {tr_key("Net Sales"), "sum", "net", Col::Money},
          {tr_key("Profit"), "sum", "profit", Col::Money}}},
        {"profit", tr_key("Profit Report"), "pi pi-chart-line", "reports.profit", "",
         inMemory(&InMemoryReports::profit), true, 0, "", "", "net", false,
         {{"date", tr_key("Date"), Col::Date, "asc"}, {"sales", tr_key("Sales"), Col::Money, "desc"},
          {"returns", tr_key("Returns"), Col::Money, "desc"}, {"cogs", tr_key("COGS"), Col::Money, "desc"},
          {"expenses", tr_key("Expenses"), Col::Money, "desc"}, {"net", tr_key("Net Profit"), Col::Money, "desc"},
          {"margin", tr_key("Margin"), Col::Percent, "desc"}},
         {{tr_key("Sales"), "sum", "sales", Col::Money}, {tr_key("Returns"), "sum", "returns", Col::Money},
          {tr_key("COGS"), "sum", "cogs", Col::Money}, {tr_key("Expenses"), "sum", "expenses", Col::Money},
          {tr_key("Net Profit"), "sum", "net", Col::Money}, {tr_key("Margin"), "ratio", "net/net_revenue", Col::Percent}}},
        {"current-stock", tr_key("Current Stock Report"), "pi pi-box", "reports.current_stock", "allow_stock",
         paged(&SqlReports::currentStock), false, 0, "product", tr_key("Search products"), "product", true,
         {{"product", tr_key("Product"), Col::Text, "asc"}, {"category", tr_key("Category"), Col::Text, "asc"},
          {"qty", tr_key("Stock Qty"), Col::Qty, "desc"}, {"cost", tr_key("Cost Price"), Col::Money, "desc"},
          {"value", tr_key("Stock Value"), Col::Money, "desc"}},
         {{tr_key("Products"), "count", "", Col::Number}, {tr_key("Stock Qty"), "sum", "qty", Col::Qty},
          {tr_key("Stock Value"), "sum", "value", Col::Money}}},
        {"low-stock", tr_key("Low Stock Report"), "pi pi-exclamation-triangle", "reports.low_stock", "allow_stock",
         inMemory(&InMemoryReports::lowStock), false, 0, "product", tr_key("Search products"), "product", true,
         {{"product", tr_key("Product"), Col::Text, "asc"}, {"qty", tr_key("Stock Qty"), Col::Qty, "desc"},
          {"min", tr_key("Min Level"), Col::Qty, "desc"}, {"shortage", tr_key("Shortage"), Col::Qty, "desc"},
          {"status", tr_key("Status"), Col::Badge, ""}},
         {{tr_key("Low Stock Items"), "count", "", Col::Number}, {tr_key("Total Shortage"), "sum", "shortage", Col::Qty}}},
        {"near-expiry", tr_key("Nearest Expiry Report"), "pi pi-calendar-times", "reports.near_expiry", "allow_expiry",
         inMemory([](const ReportFilters &filters) { return InMemoryReports::nearExpiry(filters); }), false, 0, "product",
         tr_key("Search products"), "expiry_date", true,
         {{"product", tr_key("Product"), Col::Text, "asc"}, {"qty", tr_key("Quantity"), Col::Qty, "desc"},
          {"packing_date", tr_key("Packing Date"), Col::Date, ""}, {"expiry_date", tr_key("Expiry Date"), Col::Date, "asc"},
          {"days_left", tr_key("Days To Expiry"), Col::Number, "asc"},
          {"min", tr_key("Min Expiry Level (days)"), Col::Number, ""}, {"status", tr_key("Status"), Col::Badge, ""}},
         {{tr_key("Near Expiry Items"), "count", "", Col::Number}, {tr_key("Expired Items"), "sum", "is_expired", Col::Number}}},
        {"customer-due", tr_key("Customer Due Report"), "pi pi-user", "reports.customer_due", "allow_payment_deferred",
         paged(&SqlReports::customerDue), false, 0, "customer", tr_key("Search customers"), "due", false,
         {{"customer", tr_key("Customer"), Col::Text, "asc"}, {"phone", tr_key("Phone"), Col::Text, ""},
          {"mobile", tr_key("Mobile"), Col::Text, ""}, {"total", tr_key("Total Sales"), Col::Money, "desc"},
          {"paid", tr_key("Paid"), Col::Money, "desc"}, {"due", tr_key("Due"), Col::Money, "desc"}},
         {{tr_key("Customers"), "count", "", Col::Number}, {tr_key("Total Sales"), "sum", "total", Col::Money},
          {tr_key("Due"), "sum", "due", Col::Money}}},
        {"supplier-due", tr_key("Supplier Due Report"), "pi pi-truck", "reports.supplier_due", "allow_payment_deferred",
         paged(&SqlReports::supplierDue), false, 0, "supplier", tr_key("Search suppliers"), "due", false,
         {{"supplier", tr_key("Supplier"), Col::Text, "asc"}, {"phone", tr_key("Phone"), Col::Text, ""},
          {"mobile", tr_key("Mobile"), Col::Text, ""}, {"total", tr_key("Total Purchases"), Col::Money, "desc"},
          {"due", tr_key("Due"), Col::Money, "desc"}},
         {{tr_key("Suppliers"), "count", "", Col::Number}, {tr_key("Total Purchases"), "sum", "total", Col::Money},
          {tr_key("Due"), "sum", "due", Col::Money}}},
        {"cash-register", tr_key("Cash Register Report"), "pi pi-wallet", "reports.cash_register", "allow_shift",
         paged(&SqlReports::cashRegister), true, 0, "", "", "date", false,
         {{"date", tr_key("Date"), Col::Date, "desc"}, {"cashier", tr_key("Cashier"), Col::Text, "asc"},
          {"opening", tr_key("Opening Balance"), Col::Money, "desc"}, {"cash_sales", tr_key("Cash Sales"), Col::Money, "desc"},
          {"cash_in", tr_key("Cash In"), Col::Money, "desc"}, {"cash_out", tr_key("Cash Out"), Col::Money, "desc"},
          {"closing", tr_key("Total Cash in Safe"), Col::Money, "desc"}},
         {{tr_key("Cash Sales"), "sum", "cash_sales", Col::Money}, {tr_key("Cash In"), "sum", "cash_in", Col::Money},
          {tr_key("Cash Out"), "sum", "cash_out", Col::Money}, {tr_key("Total Cash in Safe"), "sum", "closing", Col::Money}}},
        {"expense", tr_key("Expense Report"), "pi pi-money-bill", "reports.expense", "",
         paged(&SqlReports::expense), true, 0, "title", tr_key("Search expenses"), "date", false,
         {{"date", tr_key("Date"), Col::Date, "desc"}, {"number", tr_key("Expense Number"), Col::Text, ""},
          {"title", tr_key("Title"), Col::Text, "asc"}, {"category", tr_key("Category"), Col::Text, "asc"},
          {"payment_method", tr_key("Payment Method"), Col::Text, ""}, {"amount", tr_key("Amount"), Col::Money, "desc"}},
         {{tr_key("Expenses"), "count", "", Col::Number}, {tr_key("Amount"), "sum", "amount", Col::Money}}},
        {"vat", tr_key("VAT Report"), "pi pi-percentage", "reports.vat", "allow_tax",
         inMemory(&InMemoryReports::vat), true, 0, "", "", "date", false,
         {{"date", tr_key("Date"), Col::Date, "asc"}, {"output_vat", tr_key("Output VAT"), Col::Money, "desc"},
          {"sales_returns_vat", tr_key("Sales Returns VAT"), Col::Money, "desc"},
          {"input_vat", tr_key("Input VAT"), Col::Money, "desc"},
          {"purchase_returns_vat", tr_key("Purchase Returns VAT"), Col::Money, "desc"},
          {"net_vat", tr_key("Net VAT"), Col::Money, "desc"}},
         {{tr_key("Output VAT"), "sum", "output_vat", Col::Money}, {tr_key("Input VAT"), "sum", "input_vat", Col::Money},
          {tr_key("Net VAT Payable"), "sum", "net_vat", Col::Money}}},
        {"purchase", tr_key("Purchase Report"), "pi pi-shopping-bag", "reports.purchase", "",
         paged(&SqlReports::purchase), true, 0, "supplier", tr_key("Search suppliers"), "date", false,
         {{"date", tr_key("Date"), Col::Date, "desc"}, {"number", tr_key("Purchase Number"), Col::Text, ""},
          {"supplier", tr_key("Supplier"), Col::Text, "asc"}, {"subtotal", tr_key("Subtotal"), Col::Money, "desc"},
          {"tax", tr_key("Tax"), Col::Money, "desc"}, {"total", tr_key("Total"), Col::Money, "desc"},
          {"returns", tr_key("Returns"), Col::Money, "desc"}, {"net", tr_key("Net"), Col::Money, "desc"}},
         {{tr_key("Purchases"), "count", "", Col::Number}, {tr_key("Total"), "sum", "total", Col::Money},
          {tr_key("Returns"), "sum", "returns", Col::Money}, {tr_key("Net"), "sum", "net", Col::Money}}},
        {"sales-return", tr_key("Sales Return Report"), "pi pi-undo", "reports.sales_return", "",
         paged(&SqlReports::salesReturn), true, 0, "", "", "date", false,
         {{"date", tr_key("Date"), Col::Date, "desc"}, {"number", tr_key("Return Number"), Col::Text, ""},
          {"sale", tr_key("Sale"), Col::Text, ""}, {"customer", tr_key("Customer"), Col::Text, "asc"},
          {"items", tr_key("Items"), Col::Number, "desc"}, {"refund", tr_key("Refund Total"), Col::Money, "desc"}},
         {{tr_key("Returns"), "count", "", Col::Number}, {tr_key("Items"), "sum", "items", Col::Number},
          {tr_key("Refund Total"), "sum", "refund", Col::Money}}},
        {"payment-methods", tr_key("Payment Methods Report"), "pi pi-credit-card", "reports.payment_methods", "",
         inMemory(&InMemoryReports::paymentMethods), true, 0, "", "", "amount", false,
         {{"method", tr_key("Payment Method"), Col::Text, "asc"}, {"transactions", tr_key("Transactions"), Col::Number, "desc"},
          {"amount", tr_key("Amount"), Col::Money, "desc"}, {"returns", tr_key("Returns"), Col::Money, "desc"},
          {"net", tr_key("Net"), Col::Money, "desc"}, {"share", tr_key("Share"), Col::Percent, "desc"}},
         {{tr_key("Transactions"), "sum", "transactions", Col::Number}, {tr_key("Amount"), "sum", "amount", Col::Money},
          {tr_key("Returns"), "sum", "returns", Col::Money}, {tr_key("Net"), "sum", "net", Col::Money}}},
        {"deliveries", tr_key("Deliveries Report"), "pi pi-truck", "reports.deliveries", "allow_delivery",
         paged(&SqlReports::deliveries), true, 0, "delivery", tr_key("Search delivery personnel"), "total", false,
         {{"delivery", tr_key("Delivery Person"), Col::Text, "asc"}, {"mobile", tr_key("Mobile"), Col::Text, ""},
          {"orders", tr_key("Delivered Orders"), Col::Number, "desc"}, {"total", tr_key("Total"), Col::Money, "desc"},
          {"collected", tr_key("Collected"), Col::Money, "desc"}, {"due", tr_key("Outstanding"), Col::Money, "desc"}},
         {{tr_key("Delivery Personnel"), "count", "", Col::Number}, {tr_key("Delivered Orders"), "sum", "orders", Col::Number},
          {tr_key("Total"), "sum", "total", Col::Money}, {tr_key("Collected"), "sum", "collected", Col::Money},
          {tr_key("Outstanding"), "sum", "due", Col::Money}}},
        {"marketers", tr_key("Marketers Report"), "pi pi-megaphone", "reports.marketers", "allow_marketers",
         paged(&SqlReports::marketers), true, 4, "marketer", tr_key("Search marketers"), "profit", false,
         {{"marketer", tr_key("Marketer"), Col::Text, "asc"}, {"mobile", tr_key("Mobile"), Col::Text, ""},
          {"rate", tr_key("Commission Rate"), Col::Text, ""}, {"orders", tr_key("Orders"), Col::Number, "desc"},
          {"total", tr_key("Total Sales"), Col::Money, "desc"}, {"profit", tr_key("Net Profit"), Col::Money, "desc"},
          {"commission", tr_key("Commission"), Col::Money, "desc"}, {"paid", tr_key("Paid Commission"), Col::Money, "desc"},
          {"unpaid", tr_key("Unpaid Commission"), Col::Money, "desc"}, {"revenue", tr_key("Revenue"), Col::Money, "desc"}},
         {{tr_key("Marketers"), "count", "", Col::Number}, {tr_key("Orders"), "sum", "orders", Col::Number},
          {tr_key("Total Sales"), "sum", "total", Col::Money}, {tr_key("Net Profit"), "sum", "profit", Col::Money},
          {tr_key("Commission"), "sum", "commission", Col::Money}, {tr_key("Paid Commission"), "sum", "paid", Col::Money},
          {tr_key("Unpaid Commission"), "sum", "unpaid", Col::Money}, {tr_key("Revenue"), "sum", "revenue", Col::Money}}},
        {"partners", tr_key("Partners Report"), "pi pi-briefcase", "reports.partners", "allow_partners",
         paged(&SqlReports::partners), true, 4, "partner", tr_key("Search partners"), "profit", false,
         {{"partner", tr_key("Partner"), Col::Text, "asc"}, {"mobile", tr_key("Mobile"), Col::Text, ""},
          {"rate", tr_key("Commission Rate"), Col::Text, ""}, {"orders", tr_key("Orders"), Col::Number, "desc"},
          {"total", tr_key("Total Sales"), Col::Money, "desc"}, {"profit", tr_key("Net Profit"), Col::Money, "desc"},
          {"commission", tr_key("Commission"), Col::Money, "desc"}, {"paid", tr_key("Paid Commission"), Col::Money, "desc"},
          {"unpaid", tr_key("Unpaid Commission"), Col::Money, "desc"}},
         {{tr_key("Partners"), "count", "", Col::Number}, {tr_key("Commission"), "sum", "commission", Col::Money},
          {tr_key("Paid Commission"), "sum", "paid", Col::Money}, {tr_key("Unpaid Commission"), "sum", "unpaid", Col::Money}}},
        {"representatives", tr_key("Representatives Report"), "pi pi-map-marker", "reports.representatives",
         "allow_representatives",
         paged(&SqlReports::representatives), true, 4, "representative", tr_key("Search representatives"), "net", false,
         {{"representative", tr_key("Sales Representative"), Col::Text, "asc"}, {"mobile", tr_key("Mobile"), Col::Text, ""},
          {"rate", tr_key("Commission Rate"), Col::Text, ""}, {"orders", tr_key("Orders"), Col::Number, "desc"},
          {"total", tr_key("Total Sales"), Col::Money, "desc"}, {"returns", tr_key("Returns"), Col::Money, "desc"},
          {"net", tr_key("Net"), Col::Money, "desc"}, {"profit", tr_key("Net Profit"), Col::Money, "desc"},
          {"commission", tr_key("Commission"), Col::Money, "desc"}, {"paid", tr_key("Paid Commission"), Col::Money, "desc"},
          {"unpaid", tr_key("Unpaid Commission"), Col::Money, "desc"}},
         {{tr_key("Sales Representatives"), "count", "", Col::Number}, {tr_key("Orders"), "sum", "orders", Col::Number},
          {tr_key("Net"), "sum", "net", Col::Money}, {tr_key("Net Profit"), "sum", "profit", Col::Money},
          {tr_key("Commission"), "sum", "commission", Col::Money}, {tr_key("Paid Commission"), "sum", "paid", Col::Money},
          {tr_key("Unpaid Commission"), "sum", "unpaid", Col::Money}}},
        {"offers", tr_key("Offers Report"), "pi pi-gift", "reports.offers", "",
         paged([](const ReportFilters &filters) { return SqlReports::offers(filters); }), true, 0, "offer",
         tr_key("Search offers"), "discount", false,
         {{"offer", tr_key("Offer"), Col::Text, "asc"}, {"type", tr_key("Type"), Col::Text, ""},
          {"value", tr_key("Value"), Col::Text, ""}, {"start", tr_key("Start Date"), Col::Text, ""},
          {"end", tr_key("End Date"), Col::Text, ""}, {"status", tr_key("Status"), Col::Badge, ""},
          {"products", tr_key("Products"), Col::Number, "desc"}, {"qty", tr_key("Qty Sold"), Col::Qty, "desc"},
          {"orders", tr_key("Orders"), Col::Number, "desc"}, {"revenue", tr_key("Revenue"), Col::Money, "desc"},
          {"discount", tr_key("Discount"), Col::Money, "desc"}},
         {{tr_key("Offers"), "count", "", Col::Number}, {tr_key("Qty Sold"), "sum", "qty", Col::Qty},
          {tr_key("Orders"), "sum", "orders", Col::Number}, {tr_key("Revenue"), "sum", "revenue", Col::Money},
          {tr_key("Discount"), "sum", "discount", Col::Money}}},
        {"tables", tr_key("Tables Report"), "pi pi-table", "reports.tables", "allow_tables",
         inMemory(&InMemoryReports::tables), true, 0, "table", tr_key("Search tables"), "total", false,
         {{"table", tr_key("Dining Table"), Col::Text, "asc"}, {"status", tr_key("Status"), Col::Badge, ""},
          {"orders", tr_key("Orders"), Col::Number, "desc"}, {"total", tr_key("Total Sales"), Col::Money, "desc"},
          {"discount", tr_key("Discount"), Col::Money, "desc"}},
         {{tr_key("Tables"), "count", "", Col::Number}, {tr_key("Orders"), "sum", "orders", Col::Number},
          {tr_key("Total Sales"), "sum", "total", Col::Money}}},
    };
    return list;
}

// Looks an id up by exact, case-sensitive comparison and returns null when there is none, so
// callers must test the result before using it. A linear search is enough for a list of this size.
const Def *defOf(const QString &id)
{
    for (const Def &def : defs())
        if (id == QLatin1String(def.id))
            return &def;
    return nullptr;
}

} // namespace

// The public view of the table: the identity and access fields without the sources and columns.
// Titles stay message keys, so whoever shows them has to translate them.
const QList<ReportDescriptor> &ReportCatalog::reports()
{
    // The lambda runs once, when the static is first needed, and later calls return the same list.
    // find relies on this when it hands out pointers to its elements.
    static const QList<ReportDescriptor> list = [] {
        QList<ReportDescriptor> made;
        for (const Def &def : defs())
            made.append({QString::fromLatin1(def.id), QString::fromUtf8(def.title), QString::fromLatin1(def.icon),
                         QString::fromLatin1(def.ability), QString::fromLatin1(def.gate)});
        return made;
    }();
    return list;
}

// Only joins texts and does not check that the report exists. The route keeps the id's hyphens
// while permissions use underscores: "daily-sales" has the route "reports.daily-sales" but the
// permission "reports.daily_sales", so one cannot stand in for the other.
QString ReportCatalog::routeName(const QString &id)
{
    return QStringLiteral("reports.") + id;
}

// Returns null for an unknown id. The pointer belongs to the static list, so the caller must not
// delete it and may keep it.
const ReportDescriptor *ReportCatalog::find(const QString &id)
{
    for (const ReportDescriptor &report : reports())
        if (report.id == id)
            return &report;
    return nullptr;
}

// An unknown id also gives false, so false alone does not prove that statement will return
// something.
bool ReportCatalog::isInMemory(const QString &id)
{
    const Def *def = defOf(id);
    return def && def->source.memory;
}

// Gives no value both for an unknown id and for a report computed in memory; the caller then has
// to use memoryRows. The filters are handed to the builder unchanged.
std::optional<ReportStatement> ReportCatalog::statement(const QString &id, const ReportFilters &filters)
{
    const Def *def = defOf(id);
    if (!def || !def->source.sql)
        return std::nullopt;
    return def->source.sql(filters);
}

// Computes the whole report again at each call, as nothing is cached here. An unknown id and a
// report read by statement both give an empty list, which looks the same as a period without data,
// so isInMemory should be asked first.
ReportRows ReportCatalog::memoryRows(const QString &id, const ReportFilters &filters)
{
    const Def *def = defOf(id);
    if (!def || !def->source.memory)
        return {};
    return def->source.memory(filters);
}

// Builds the page's layout from the table entry: period, filters, columns, sort options and
// summary. It reads no report data. An unknown id gives a default-made definition without columns
// rather than an error.
ReportDefinition ReportCatalog::definition(const QString &id, const Options &options)
{
    // Without a translation function the message keys themselves become the texts, so the code
    // below can call tr without testing it.
    const Translate tr = options.t ? options.t : Translate([](const QString &key) { return key; });
    ReportDefinition definition;
    const Def *def = defOf(id);
    if (!def)
        return definition;
    definition.periodType = def->range ? QStringLiteral("range") : QStringLiteral("snapshot");
    definition.summaryColumns = def->cards;
    definition.dateRange = def->range;
    // Looks at the first character: an empty string ends at once with a zero, which means the
    // report has no search.
    if (*def->search)
        definition.search = ReportSearchFilter{QString::fromLatin1(def->search), tr(QString::fromLatin1(def->placeholder))};
    // Two reports have an extra choice that the table has no member for, so they are recognised by
    // id. The number chosen here corresponds to the graceDays filter, which moves the start of the
    // expiry window back: 30 also lists batches that expired up to 30 days ago.
    if (id == QLatin1String("near-expiry")) {
        // The default of 0 equals the value of the first option, so the select starts on "Not
        // expired yet".
        ReportSelectFilter select{QStringLiteral("graceDays"), tr(QStringLiteral("Grace Period")), 0, {}, {}, ReportChoice::GraceDays};
        select.options.append({tr(QStringLiteral("Not expired yet")), 0});
        // The number is put in after translating, so one message serves all the periods and a
        // translation may place {n} wherever its grammar needs it.
        for (int days : {7, 10, 30, 60, 90})
            select.options.append({tr(QStringLiteral("Expired from {n} days")).replace(QStringLiteral("{n}"), QString::number(days)),
                                   days});
        definition.select = select;
    } else if (id == QLatin1String("sales-return")) {
        // Only the labels are translated. The values "all", "invoiced" and "no_invoice" are the
        // same in every language, and the default "all" is the value of the first option.
        definition.select = ReportSelectFilter{QStringLiteral("type"),
                                               tr(QStringLiteral("Type")),
                                               QStringLiteral("all"),
                                               {{tr(QStringLiteral("All")), QStringLiteral("all")},
                                                {tr(QStringLiteral("With Invoice")), QStringLiteral("invoiced")},
                                                {tr(QStringLiteral("Without Invoice")), QStringLiteral("no_invoice")}},
                                               QStringLiteral("pi pi-filter"),
                                               ReportChoice::ReturnInvoice};
    }
    // Columns are made in table order, with the product codes slipped in directly behind the
    // product.
    for (const ColumnDef &column : def->columns) {
        // Whether a column can be sorted follows from its direction text: "asc" and "desc" make it
        // sortable, an empty text does not.
        ReportColumn made{QString::fromLatin1(column.field), tr(QString::fromUtf8(column.header)),
                          column.type, *column.sort != 0, QString::fromLatin1(column.sort)};
        definition.columns.append(made);
        // SKU and barcode depend on separate options, so none, one or both may be added. They use
        // the fields "sku" and "barcode", which a report with productCodes therefore has to
        // provide in its rows. They are not sortable.
        if (def->productCodes && made.field == QLatin1String("product")) {
            if (options.allowSku)
                definition.columns.append({QStringLiteral("sku"), tr(QStringLiteral("SKU")), ReportColumnType::Text, false, {}});
            if (options.allowBarcode)
                definition.columns.append(
                    {QStringLiteral("barcode"), tr(QStringLiteral("Barcode")), ReportColumnType::Text, false, {}});
        }
    }
    // Runs once the columns are complete, so the choices match them in name and order. as_const
    // keeps the loop from detaching the shared list and copying it.
    for (const ReportColumn &column : std::as_const(definition.columns))
        if (column.sortable)
            definition.sortOptions.append({column.header, column.field, column.defaultDir()});
    definition.sortDefault = QString::fromLatin1(def->sort);
    // Turns each summary entry into an item that summary can compute without knowing the report.
    for (const SummaryDef &item : def->summary) {
        ReportSummaryItem made;
        made.label = tr(QString::fromUtf8(item.label));
        made.agg = QString::fromLatin1(item.agg);
        made.type = item.type;
        const QString field = QString::fromLatin1(item.field);
        // Splits the field at the slash: "net/net_revenue" gives num "net" and den "net_revenue".
        // Scale 100 and round 1 turn the quotient into a percentage with one decimal.
        if (made.agg == QLatin1String("ratio")) {
            made.num = field.section(QLatin1Char('/'), 0, 0);
            made.den = field.section(QLatin1Char('/'), 1, 1);
            made.scale = 100;
            made.round = 1;
        } else {
            // For a count this is empty, and summary does not read it.
            made.field = field;
        }
        definition.summary.append(made);
    }
    return definition;
}

// Makes one card per item, in the same order. It works on the count and sums of the report's
// aggregates alone, so it serves both kinds of source, provided that the sums hold the fields the
// items name.
QList<ReportSummaryCard> ReportCatalog::summary(const ReportAggregates &aggregates, const QList<ReportSummaryItem> &items)
{
    QList<ReportSummaryCard> cards;
    for (const ReportSummaryItem &item : items) {
        double value = 0;
        if (item.agg == QLatin1String("count")) {
            value = double(aggregates.count);
        } else if (item.agg == QLatin1String("ratio")) {
            // A sum of 0 below the line gives 0 instead of a division by zero. With net 60 and net
            // revenue 1000 the card shows 60 / 1000 * 100 = 6.0.
            const double den = aggregates.sums.value(item.den);
            value = den != 0 ? num::roundHalfUp(aggregates.sums.value(item.num) / den * item.scale, item.round) : 0;
        } else {
            // Reached by any agg other than "count" and "ratio", so a misspelt one would be
            // treated as a sum. Rounding to two decimals applies to quantities as well as money.
            value = num::roundCents(aggregates.sums.value(item.field));
        }
        cards.append({item.label, value, item.type});
    }
    return cards;
}

// A report is shown when the user has its permission and its settings gate, if it has one, is on.
// For "vat" that means the permission "reports.vat" and the setting "allow_tax"; "expense" has no
// gate and needs just its permission. The two checks are passed in, so the catalogue itself
// depends on neither the user nor the settings.
bool ReportCatalog::isVisible(const QString &id, const std::function<bool(const QString &)> &hasPermission,
                              const std::function<bool(const QString &)> &gate)
{
    // An unknown id is hidden, and testing for it first keeps the null pointer from being read.
    const ReportDescriptor *report = find(id);
    if (!report || !hasPermission(report->ability))
        return false;
    // gate is called only for a report that names a setting, so it is not asked about an empty
    // key.
    return report->gate.isEmpty() || gate(report->gate);
}
