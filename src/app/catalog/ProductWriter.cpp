/*
 * Writes one product and its related rows as a sequence of statements that differ by kind. Each
 * save builds a record from the shared columns and the kind's own ones, writes the product row,
 * and then brings the dependent tables in line using the id that writeRow returned. Those tables
 * follow two patterns: links and combo parts are deleted and inserted again, while pack units,
 * variants and branches are compared with the stored rows so that rows still wanted stay in place.
 * A failure midway throws with earlier statements already run, so the caller's transaction is what
 * undoes them.
 */
#include "app/catalog/ProductWriter.h"

#include "app/catalog/FormValue.h"
#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "app/data/StoredEnums.h"
#include "app/i18n/Translator.h"
#include "app/rules/StoredFigures.h"
#include "app/rules/StoredText.h"
#include "app/shell/BranchStore.h"

#include <QSet>

namespace {

const QString kProducts = QStringLiteral("products");
const QString kUnits = QStringLiteral("product_units");
// Rows per multi-row insert: well under SQLite's limit of bound values per statement.
constexpr qsizetype kBatch = 50;

// Keeps an image only when it is embedded as a data URI; a path, a web address or blank text is
// stored as null, which on an update clears the picture that was there.
QVariant imageOrNull(const QVariant &value)
{
    const QString text = value.toString();
    return text.startsWith(QLatin1String("data:image/")) ? QVariant(text) : QVariant();
}

bool anyRow(const QString &table, const QString &column, const QVariant &value)
{
    return QueryBuilder::table(table).where(column, value).exists();
}

// A figure of a product row: blank as 0, anything else as its column's rule allows.
double figure(const QVariant &typed, const char *column, const QString &table = kProducts)
{
    return StoredFigures::require(table, QLatin1String(column), typed);
}

} // namespace

// The kind, parent, codes and prices are left to appendKindColumns, because they differ by kind.
// syncVariants also starts from this list and filters out by name the columns it sets itself, so a
// column added here reaches the variants as well.
SqlRecord ProductWriter::baseColumns(const ProductForm &form, const QString &now)
{
    const QString name = form.name.trimmed();
    storedtext::requireFits(storedtext::columnTitle(QStringLiteral("name")), name);
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), FormValue::textOrNull(form.description)},
        {QStringLiteral("category_id"), FormValue::idOrNull(form.categoryId)},
        {QStringLiteral("unit_id"), FormValue::idOrNull(form.unitId)},
        {QStringLiteral("tax_rate_id"), FormValue::idOrNull(form.taxRateId)},
        {QStringLiteral("brand_id"), FormValue::idOrNull(form.brandId)},
        {QStringLiteral("warranty_id"), FormValue::idOrNull(form.warrantyId)},
        {QStringLiteral("min_stock_level"), figure(form.minStockLevel, "min_stock_level")},
        {QStringLiteral("allow_stock"), FormValue::flag(form.allowStock)},
        {QStringLiteral("allow_expiry"), FormValue::flag(form.allowExpiry)},
        {QStringLiteral("expire_after_value"), figure(form.expireAfterValue, "expire_after_value")},
        {QStringLiteral("expire_after_type"), FormValue::durationType(form.expireAfterType)},
        {QStringLiteral("min_expiry_level"), figure(form.minExpiryLevel, "min_expiry_level")},
        {QStringLiteral("price_includes_tax"), FormValue::flag(form.priceIncludesTax)},
        {QStringLiteral("is_active"), FormValue::flag(form.isActive)},
        {QStringLiteral("image"), imageOrNull(form.image)},
        {QStringLiteral("updated_at"), now},
    };
}

// With an id the row is updated and the same id comes back; without one a row is inserted and its
// new id returned. The record is taken by value, so the created_at added here does not reach the
// caller's copy.
qint64 ProductWriter::writeRow(SqlRecord record, const std::optional<qint64> &id, const QString &now)
{
    if (id) {
        const SqlExecResult result = storedtext::translatingDuplicates(
            [&] { return QueryBuilder::table(kProducts).where(QStringLiteral("id"), *id).update(record); });
        // No row touched means the id does not exist. Throwing here keeps the callers from going
        // on to write links for a missing product.
        if (result.rowsAffected == 0)
            throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
        return *id;
    }
    record.append({QStringLiteral("created_at"), now});
    return storedtext::translatingDuplicates([&] { return QueryBuilder::table(kProducts).insert(record); }).lastInsertId;
}

// The kind, the parent, the codes and the prices; a variation parent has no prices of its
// own (its variants carry them).
void ProductWriter::appendKindColumns(SqlRecord &record, const ProductForm &form, const QString &kind,
                                      const QVariant &parent, bool priced)
{
    // Prices that do not apply are stored as 0 without being read, so leftover text in them cannot
    // fail the save.
    const auto price = [&](const QVariant &typed, const char *column) {
        return priced ? QVariant(figure(typed, column)) : QVariant(0.0);
    };
    record << qMakePair(QStringLiteral("product_type"), QVariant(kind))
           << qMakePair(QStringLiteral("parent_id"), parent)
           << qMakePair(QStringLiteral("sku"), FormValue::textOrNull(form.sku))
           << qMakePair(QStringLiteral("barcode"), FormValue::textOrNull(form.barcode))
           << qMakePair(QStringLiteral("cost_price"), price(form.costPrice, "cost_price"))
           << qMakePair(QStringLiteral("sale_price"), price(form.salePrice, "sale_price"))
           << qMakePair(QStringLiteral("wholesale_price"), price(form.wholesalePrice, "wholesale_price"));
}

qint64 ProductWriter::saveSingle(const ProductForm &form, const std::optional<qint64> &id, const QString &now)
{
    SqlRecord record = baseColumns(form, now);
    // The product being edited may itself be a variant. appendKindColumns writes parent_id on each
    // save, so the stored parent is read back and written again; a null here would cut the variant
    // off from its parent.
    QVariant parent;
    if (id) {
        const SqlRows existing = QueryBuilder::table(kProducts).select(QStringLiteral("parent_id")).where(QStringLiteral("id"), *id).get();
        if (!existing.isEmpty())
            parent = existing.first().value(QStringLiteral("parent_id"));
    }
    appendKindColumns(record, form, QStringLiteral("single"), parent, true);
    const qint64 productId = writeRow(record, id, now);
    // Opening stock belongs to creation alone: if edits seeded it too, a product opened with 10
    // would hold 20 after its next save.
    if (!id)
        seedOpeningStock(productId, form, now);
    syncProductUnits(productId, form.units, now);
    syncProductModifiers(productId, form.modifierIds, now);
    syncProductInstallmentPlans(productId, form.installmentPlanIds, now);
    syncProductBranches(productId, form.branchIds, now);
    return productId;
}

// The parent gets no opening stock or pack units here; opening stock is handled per variant in
// syncVariants. The parent row is written first because the variants store its id.
qint64 ProductWriter::saveVariation(const ProductForm &form, const std::optional<qint64> &id, const QString &now)
{
    SqlRecord record = baseColumns(form, now);
    appendKindColumns(record, form, QStringLiteral("variation"), QVariant(), false);
    const qint64 productId = writeRow(record, id, now);
    syncVariants(productId, form, now);
    syncProductModifiers(productId, form.modifierIds, now);
    syncProductInstallmentPlans(productId, form.installmentPlanIds, now);
    syncProductBranches(productId, form.branchIds, now);
    return productId;
}

qint64 ProductWriter::saveCombo(const ProductForm &form, const std::optional<qint64> &id, const QString &now)
{
    SqlRecord record = baseColumns(form, now);
    appendKindColumns(record, form, QStringLiteral("combo"), QVariant(), true);
    const qint64 productId = writeRow(record, id, now);
    // The component list is replaced as a whole: form rows are not matched with stored ones, so
    // each save gives the components a new created_at. For a new product this deletes nothing.
    QueryBuilder::table(QStringLiteral("product_combo_items")).where(QStringLiteral("combo_product_id"), productId).destroy();
    for (const ProductComponentForm &component : form.components) {
        // A line with no component chosen is skipped before its quantity is looked at, so bad text
        // in such a line raises no error.
        const QVariant componentId = FormValue::idOrNull(component.componentProductId);
        if (componentId.isNull())
            continue;
        // Left blank or 0 it is one of the component; anything else must be a quantity.
        const QVariant &typed = component.quantity;
        const std::optional<double> read = FigureRule::read(typed);
        const double quantity =
            read && *read == 0 ? 1.0
                               : StoredFigures::require(QStringLiteral("product_combo_items"), QStringLiteral("quantity"), typed, 1);
        QueryBuilder::table(QStringLiteral("product_combo_items"))
            .insert({{QStringLiteral("combo_product_id"), productId},
                     {QStringLiteral("component_product_id"), componentId},
                     {QStringLiteral("quantity"), quantity},
                     {QStringLiteral("created_at"), now}});
    }
    syncProductModifiers(productId, form.modifierIds, now);
    syncProductInstallmentPlans(productId, form.installmentPlanIds, now);
    syncProductBranches(productId, form.branchIds, now);
    return productId;
}

std::optional<StockMovement> ProductWriter::openingMovement(qint64 productId, const ProductForm &form)
{
    // Blank, 0 or below is no opening stock; anything else must be a quantity the till keeps.
    const QVariant &typed = form.openingStock;
    // The rule accepts either sign, so -5 is read without complaint and then dropped as no opening
    // stock. The reading comes before the stock flag is tested, so bad text is refused even on a
    // product that does not track stock.
    const double quantity =
        FigureRule::isBlank(typed) ? 0.0
                                   : FigureRule::quantity(FigureRule::Sign::Any).require(t("Opening Stock"), typed);
    if (quantity <= 0 || !FormValue::truthy(form.allowStock))
        return std::nullopt;
    StockMovement movement;
    // The stock goes to the branch active during the save, whatever branches the form lists.
    movement.branchId = currentBranchId();
    movement.productId = productId;
    movement.quantity = quantity;
    movement.unitCost = figure(form.costPrice, "cost_price");
    movement.sourceType = StockSourceType::Opening;
    movement.sourceId = productId;
    return movement;
}

void ProductWriter::seedOpeningStock(qint64 productId, const ProductForm &form, const QString &now)
{
    if (const std::optional<StockMovement> movement = openingMovement(productId, form))
        stockledger::write({*movement}, now);
}

// Works in three steps: check the form rows and collect them in wanted, remove stored rows the
// form no longer has, then update or insert. Say rows 1, 2 and 3 are stored and the form sends 2
// and one without an id: 1 and 3 are removed, 2 is updated in place and the other is inserted.
void ProductWriter::syncProductUnits(qint64 productId, const QList<ProductUnitForm> &units, const QString &now)
{
    struct Entry
    {
        QVariant id;
        SqlRecord record;
    };
    QList<Entry> wanted;
    QSet<qint64> keptIds;
    // Counts accepted rows alone, so when the second of three is dropped the others get 0 and 1.
    int sort = 0;
    for (const ProductUnitForm &unit : units) {
        const QVariant unitId = FormValue::idOrNull(unit.unitId);
        // A row without a unit, or of a size of 0 or less, is no pack; any other size and the
        // prices must be figures.
        const QVariant &typedFactor = unit.factor;
        const std::optional<double> readFactor = FigureRule::read(typedFactor);
        // A stored row whose size is changed to 0 is dropped here without entering keptIds, so the
        // removal step below deletes it, or refuses if documents use it. Text that does not read
        // as a number is not dropped: it goes on to require.
        if (unitId.isNull() || (readFactor && *readFactor <= 0))
            continue;
        const double factor = StoredFigures::require(kUnits, QStringLiteral("factor"), typedFactor, 1);
        Entry entry{FormValue::idOrNull(unit.id),
                    {{QStringLiteral("unit_id"), unitId},
                     {QStringLiteral("factor"), factor},
                     {QStringLiteral("cost_price"), figure(unit.costPrice, "cost_price", kUnits)},
                     {QStringLiteral("sale_price"), figure(unit.salePrice, "sale_price", kUnits)},
                     {QStringLiteral("wholesale_price"), figure(unit.wholesalePrice, "wholesale_price", kUnits)},
                     {QStringLiteral("barcode"), FormValue::textOrNull(unit.barcode)},
                     {QStringLiteral("sku"), FormValue::textOrNull(unit.sku)},
                     {QStringLiteral("sort"), sort++},
                     {QStringLiteral("is_active"), 1}}};
        // The table's own key keeps codes apart among pack units; a product's code is checked
        // here, or a pack would scan as that product and block the product's next save.
        for (const QString &column : {QStringLiteral("barcode"), QStringLiteral("sku")}) {
            // Barcodes are compared with barcodes and SKUs with SKUs. The search covers the whole
            // products table, this product included, so a pack cannot repeat the code of its own
            // product. A pack without a code skips the check.
            const QVariant code = FormValue::textOrNull(column == QLatin1String("sku") ? unit.sku : unit.barcode);
            if (!code.isNull() && QueryBuilder::table(kProducts).where(column, code).exists())
                throw AppError(QStringLiteral("Pack unit SKU/barcode must be unique."), QStringLiteral("VALIDATION"));
        }
        if (!entry.id.isNull())
            keptIds.insert(entry.id.toLongLong());
        wanted.append(entry);
    }

    // Removed rows go first so that a code moved to a new row is free when it is inserted.
    const SqlRows current = QueryBuilder::table(QStringLiteral("product_units"))
                                .select(QStringLiteral("id"))
                                .where(QStringLiteral("product_id"), productId)
                                .get();
    QSet<qint64> currentIds;
    for (const SqlRow &row : current) {
        const qint64 unitRowId = row.toInt(QStringLiteral("id"));
        currentIds.insert(unitRowId);
        if (keptIds.contains(unitRowId))
            continue;
        // The check runs per row, so earlier rows may already be deleted when a later one is
        // refused; the transaction brings them back.
        for (const QString &table : {QStringLiteral("sale_items"), QStringLiteral("purchase_items"),
                                     QStringLiteral("sale_return_items"), QStringLiteral("purchase_return_items")}) {
            if (anyRow(table, QStringLiteral("product_unit_id"), unitRowId))
                throw AppError(QStringLiteral("This unit is used by documents and cannot be removed"),
                               QStringLiteral("UNIT_IN_USE"));
        }
        QueryBuilder::table(QStringLiteral("product_units")).where(QStringLiteral("id"), unitRowId).destroy();
    }
    for (Entry &entry : wanted) {
        // An id that is not one of this product's rows is a new row.
        if (!entry.id.isNull() && currentIds.contains(entry.id.toLongLong())) {
            // Updating keeps the row's id, which document lines refer to through product_unit_id.
            // The record holds neither product_id nor created_at, so both stay as stored.
            QueryBuilder::table(QStringLiteral("product_units")).where(QStringLiteral("id"), entry.id).update(entry.record);
            continue;
        }
        entry.record << qMakePair(QStringLiteral("product_id"), QVariant(productId))
                     << qMakePair(QStringLiteral("created_at"), QVariant(now));
        QueryBuilder::table(QStringLiteral("product_units")).insert(entry.record);
    }
}

// Drops nulls and repeats and keeps the order of first appearance: 3, 5, 3 gives 3, 5.
QVariantList ProductWriter::distinctIds(const QVariant &list)
{
    QVariantList ids;
    QSet<qint64> seen;
    for (const QVariant &value : list.toList()) {
        const QVariant id = FormValue::idOrNull(value);
        if (!id.isNull() && !seen.contains(id.toLongLong())) {
            seen.insert(id.toLongLong());
            ids.append(id);
        }
    }
    return ids;
}

// Deletes all the product's links in the table and inserts the given ones, so an empty list clears
// them. The ids must already be distinct, as a repeat would be inserted twice; both callers pass
// them through distinctIds.
void ProductWriter::replaceLinks(const QString &table, const QString &column, qint64 productId, const QVariantList &ids,
                                 const QString &now)
{
    QueryBuilder::table(table).where(QStringLiteral("product_id"), productId).destroy();
    for (const QVariant &id : ids)
        QueryBuilder::table(table).insert(
            {{QStringLiteral("product_id"), productId}, {column, id}, {QStringLiteral("created_at"), now}});
}

void ProductWriter::syncProductModifiers(qint64 productId, const QVariantList &modifierIds, const QString &now)
{
    replaceLinks(QStringLiteral("product_modifiers"), QStringLiteral("modifier_id"), productId,
                 distinctIds(modifierIds), now);
}

void ProductWriter::syncProductInstallmentPlans(qint64 productId, const std::optional<QVariantList> &planIds,
                                                const QString &now)
{
    // No list means leave the stored plans alone, while an empty list goes on and removes them.
    if (!planIds)
        return;
    replaceLinks(QStringLiteral("installment_plan_products"), QStringLiteral("plan_id"), productId,
                 distinctIds(*planIds), now);
}

void ProductWriter::syncProductBranches(qint64 productId, const QVariantList &branchIds, const QString &now)
{
    QVariantList wanted = distinctIds(branchIds);
    // No choice is turned into one row per branch existing at this save, not into a stored mark
    // for all of them.
    if (wanted.isEmpty()) {
        for (const SqlRow &row : QueryBuilder::table(QStringLiteral("branches")).select(QStringLiteral("id")).orderByAsc().get())
            wanted.append(row.toInt(QStringLiteral("id")));
    }
    QSet<qint64> wantedSet;
    for (const QVariant &id : wanted)
        wantedSet.insert(id.toLongLong());
    // The stored links are compared rather than replaced, so a link that stays keeps its
    // created_at. With 1 and 2 stored and 2 and 3 wanted, 1 is deleted, 3 is inserted and 2 is not
    // touched.
    QSet<qint64> current;
    for (const SqlRow &row : QueryBuilder::table(QStringLiteral("product_branches"))
                                 .select(QStringLiteral("branch_id"))
                                 .where(QStringLiteral("product_id"), productId)
                                 .get())
        current.insert(row.toInt(QStringLiteral("branch_id")));
    for (const qint64 branch : std::as_const(current)) {
        if (!wantedSet.contains(branch))
            QueryBuilder::table(QStringLiteral("product_branches"))
                .where(QStringLiteral("product_id"), productId)
                .where(QStringLiteral("branch_id"), branch)
                .destroy();
    }
    for (const QVariant &id : wanted) {
        if (!current.contains(id.toLongLong()))
            QueryBuilder::table(QStringLiteral("product_branches"))
                .insert({{QStringLiteral("product_id"), productId},
                         {QStringLiteral("branch_id"), id},
                         {QStringLiteral("created_at"), now}});
    }
}

bool ProductWriter::isUsed(qint64 productId)
{
    for (const QString &table : {QStringLiteral("sale_items"), QStringLiteral("purchase_items"),
                                 QStringLiteral("stock_movements"), QStringLiteral("sale_return_items"),
                                 QStringLiteral("purchase_return_items")}) {
        if (anyRow(table, QStringLiteral("product_id"), productId))
            return true;
    }
    // Being a part of a combo counts as use; being the combo itself does not, so a combo that was
    // never sold or moved is still unused.
    return anyRow(QStringLiteral("product_combo_items"), QStringLiteral("component_product_id"), productId);
}

// Goes from the stored children to the form's variants: those no longer listed are retired first,
// the listed ones are then updated or inserted, and attributes and stock follow at the end, when
// all the variant ids are known.
void ProductWriter::syncVariants(qint64 parentId, const ProductForm &form, const QString &now)
{
    QSet<qint64> kept;
    for (const ProductVariantForm &variant : form.variants) {
        const QVariant id = FormValue::idOrNull(variant.id);
        if (!id.isNull())
            kept.insert(id.toLongLong());
    }
    // Holds this parent's children alone, so a form id belonging to another product is not found
    // in it and becomes a new variant instead of overwriting that product.
    QSet<qint64> children;
    for (const SqlRow &row :
         QueryBuilder::table(kProducts).select(QStringLiteral("id")).where(QStringLiteral("parent_id"), parentId).get()) {
        const qint64 child = row.toInt(QStringLiteral("id"));
        children.insert(child);
        // A variant switched off keeps its parent_id, so later saves that do not list it meet it
        // here again, and delete it once nothing uses it.
        if (kept.contains(child))
            continue;
        // A variant with history keeps it: it is switched off instead of deleted.
        if (isUsed(child))
            QueryBuilder::table(kProducts)
                .where(QStringLiteral("id"), child)
                .update({{QStringLiteral("is_active"), 0}, {QStringLiteral("updated_at"), now}});
        else
            QueryBuilder::table(kProducts).where(QStringLiteral("id"), child).destroy();
    }

    const SqlRecord base = baseColumns(form, now);
    QVariantList updated;
    QList<SqlRecord> pairs;
    QList<StockMovement> movements;
    const QString parentName = form.name.trimmed();
    for (const ProductVariantForm &variant : form.variants) {
        SqlRecord record;
        // The four columns skipped here are added below, so copying them too would name them twice
        // in one statement.
        for (const auto &column : base) {
            if (column.first != QLatin1String("name") && column.first != QLatin1String("image")
                && column.first != QLatin1String("is_active") && column.first != QLatin1String("price_includes_tax"))
                record.append(column);
        }
        const QString &label = variant.label;
        // The variant's name is the parent's and its label: held to the name's length.
        storedtext::requireFits(storedtext::columnTitle(QStringLiteral("name")), parentName + QStringLiteral(" - ") + label);
        // "Shirt" with the label "Red" is stored as "Shirt - Red", so renaming the parent renames
        // the listed variants. By type a variant is a single product, tied to its parent through
        // parent_id.
        record << qMakePair(QStringLiteral("name"), QVariant(parentName + QStringLiteral(" - ") + label))
               << qMakePair(QStringLiteral("product_type"), QVariant(QStringLiteral("single")))
               << qMakePair(QStringLiteral("parent_id"), QVariant(parentId))
               << qMakePair(QStringLiteral("is_active"), QVariant(FormValue::flag(variant.isActive)))
               << qMakePair(QStringLiteral("price_includes_tax"), QVariant(FormValue::flag(form.priceIncludesTax)))
               << qMakePair(QStringLiteral("sku"), FormValue::textOrNull(variant.sku))
               << qMakePair(QStringLiteral("barcode"), FormValue::textOrNull(variant.barcode))
               << qMakePair(QStringLiteral("cost_price"), QVariant(figure(variant.costPrice, "cost_price")))
               << qMakePair(QStringLiteral("sale_price"), QVariant(figure(variant.salePrice, "sale_price")))
               << qMakePair(QStringLiteral("wholesale_price"),
                            QVariant(figure(variant.wholesalePrice, "wholesale_price")))
               << qMakePair(QStringLiteral("image"), imageOrNull(variant.image));
        const QVariant id = FormValue::idOrNull(variant.id);
        qint64 variantId = 0;
        if (!id.isNull() && children.contains(id.toLongLong())) {
            variantId = id.toLongLong();
            QueryBuilder::table(kProducts).where(QStringLiteral("id"), variantId).update(record);
            updated.append(variantId);
        } else {
            record.append({QStringLiteral("created_at"), now});
            variantId = QueryBuilder::table(kProducts).insert(record).lastInsertId;
            // A form filled with the three fields openingMovement reads, so a variant follows the
            // same opening-stock rule as a single product, with its own quantity and cost but the
            // parent's stock flag.
            ProductForm opening;
            opening.openingStock = variant.openingStock;
            opening.costPrice = variant.costPrice;
            opening.allowStock = form.allowStock;
            if (const std::optional<StockMovement> movement = openingMovement(variantId, opening))
                movements.append(*movement);
        }
        for (const ProductVariantPair &pair : variant.combos) {
            pairs.append({{QStringLiteral("product_id"), variantId},
                          {QStringLiteral("attribute_id"), pair.attributeId},
                          {QStringLiteral("attribute_value_id"), pair.attributeValueId},
                          {QStringLiteral("created_at"), now}});
        }
    }
    // The attribute rows and opening movements go in a few statements, not one per variant.
    if (!updated.isEmpty())
        QueryBuilder::table(QStringLiteral("product_variant_attributes")).whereIn(QStringLiteral("product_id"), updated).destroy();
    // 120 pairs go in as 50, 50 and 20, as mid stops at the end of the list. With four values a
    // row, a full batch binds 200.
    for (qsizetype at = 0; at < pairs.size(); at += kBatch)
        QueryBuilder::table(QStringLiteral("product_variant_attributes")).pulckInsert(pairs.mid(at, kBatch));
    // Comes last, when the variant rows that the movements name exist. Updated variants add
    // nothing here.
    stockledger::write(movements, now);
}
