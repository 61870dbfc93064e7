/*
 * Builds the fixed descriptors from which the master-data pages and their store work. The helpers
 * assemble a form field, a set of columns or a whole descriptor, and build() adjusts single
 * descriptors where an entity differs from the common shape. The list is made once, on the first
 * call of all(), and byKey hands out references into it. MasterDataStore takes its table, rights,
 * search columns and field kinds from such a descriptor, so a change here also changes what is
 * written to the database.
 */
#include "app/catalog/MasterDataEntity.h"

#include "app/core/AppError.h"

namespace {

using F = MasterDataField::Kind;
using C = MasterDataColumn::Kind;

MasterDataField field(const QString &name, F kind, bool required = false, const QVariant &defaultValue = {},
                      const QString &label = {})
{
    MasterDataField entry;
    entry.name = name;
    entry.kind = kind;
    entry.required = required;
    entry.defaultValue = defaultValue;
    entry.label = label;
    return entry;
}

// The default of 1 also matters when saving: MasterDataStore::toRecord uses it when the form has
// no is_active, so such a row is stored as active.
MasterDataField active() { return field(QStringLiteral("is_active"), F::Active, true, 1, QStringLiteral("Is Active")); }

// The columns every page ends with.
QList<MasterDataColumn> tail()
{
    return {{QStringLiteral("Is Active"), QStringLiteral("is_active"), C::Active},
            {QStringLiteral("Updated At"), QStringLiteral("updated_at"), C::Updated},
            {QStringLiteral("Created At"), QStringLiteral("created_at"), C::Created}};
}

// Frames the given fields and columns with the common ones: name goes first, is_active and the
// closing columns go last. The given fields therefore start at index 1 of `fields`, which the
// index-based adjustments in build() rely on.
MasterDataEntity entity(const QString &key, const QString &table, const QString &route, const QString &title,
                        const QString &nameTitle, QList<MasterDataField> fields, QList<MasterDataColumn> columns)
{
    MasterDataEntity e;
    e.key = key;
    e.table = table;
    e.route = route;
    // The rights take the table's name, not the key or route: variation attributes are checked as
    // "variation_attributes.edit", the same string MasterDataStore::syncValues requires.
    e.permissionGroup = table;
    e.title = title;
    e.fields.append(field(QStringLiteral("name"), F::Text, true));
    e.fields.append(fields);
    e.fields.append(active());
    e.columns.append({nameTitle, QStringLiteral("name"), C::Name});
    e.columns.append(columns);
    e.columns.append(tail());
    return e;
}

QList<MasterDataEntity> build()
{
    const MasterDataColumn description{QStringLiteral("Description"), QStringLiteral("description"), C::Text};
    QList<MasterDataEntity> list;
    list << entity(QStringLiteral("category"), QStringLiteral("categories"), QStringLiteral("categories.index"),
                   QStringLiteral("Categories"), QStringLiteral("Category"),
                   {field(QStringLiteral("description"), F::LongText)}, {description});

    MasterDataEntity unit = entity(QStringLiteral("unit"), QStringLiteral("units"), QStringLiteral("units.index"),
                                   QStringLiteral("Units"), QStringLiteral("Unit"),
                                   {field(QStringLiteral("short_name"), F::Text),
                                    field(QStringLiteral("is_fraction"), F::YesNo, false, 0, QStringLiteral("Is Fraction"))},
                                   {{QStringLiteral("Short Name"), QStringLiteral("short_name"), C::Text},
                                    {QStringLiteral("Is Fraction"), QStringLiteral("is_fraction"), C::YesNoTag}});
    unit.searchColumns = {QStringLiteral("name"), QStringLiteral("short_name")};
    // Index 2 is is_fraction: name is 0 and short_name is 1. A field inserted before it would move
    // the hint to the wrong input.
    unit.fields[2].hint = QStringLiteral("Quantities of this unit can be fractions (¼, ½, 0.3 …), e.g. kilogram or liter. "
                                         "The POS asks for the amount when a product sold in this unit is added.");
    list << unit;

    MasterDataEntity tax = entity(QStringLiteral("taxRate"), QStringLiteral("tax_rates"), QStringLiteral("tax-rates.index"),
                                  QStringLiteral("Tax Rates"), QStringLiteral("Tax Rate"),
                                  {field(QStringLiteral("rate"), F::Number, true, 0)},
                                  {{QStringLiteral("Rate"), QStringLiteral("rate"), C::Percent}});
    tax.dateFilter = false;
    list << tax;

    list << entity(QStringLiteral("brand"), QStringLiteral("brands"), QStringLiteral("brands.index"), QStringLiteral("Brands"),
                   QStringLiteral("Brand"), {field(QStringLiteral("description"), F::LongText)}, {description});

    MasterDataEntity warranty =
        entity(QStringLiteral("warranty"), QStringLiteral("warranties"), QStringLiteral("warranties.index"),
               QStringLiteral("Warranties"), QStringLiteral("Warranty"),
               {field(QStringLiteral("duration_value"), F::Number, true, 0, QStringLiteral("Duration Value")),
                field(QStringLiteral("duration_type"), F::Duration, true, QStringLiteral("months"), QStringLiteral("Duration Type")),
                field(QStringLiteral("description"), F::LongText)},
               {{QStringLiteral("Duration"), QStringLiteral("duration_value"), C::Duration}, description});
    // Index 1 is duration_value, right after name; a duration is counted in whole years, months or
    // days.
    warranty.fields[1].decimals = 0;
    list << warranty;

    // The form field is `values`, but the column reads `values_list`, which is not a stored
    // column: MasterDataStore::baseQuery computes it by joining the attribute's value rows. The
    // two names have to stay in step with that query and with createOrUpdate, which reads `values`
    // from the form.
    MasterDataEntity attribute =
        entity(QStringLiteral("variationAttribute"), QStringLiteral("variation_attributes"),
               QStringLiteral("variation-attributes.index"), QStringLiteral("Variation Attributes"), QStringLiteral("Attribute"),
               {field(QStringLiteral("values"), F::Values, false, {}, QStringLiteral("Values"))},
               {{QStringLiteral("Values"), QStringLiteral("values_list"), C::Values}});
    list << attribute;

    MasterDataEntity modifier = entity(QStringLiteral("modifier"), QStringLiteral("modifiers"), QStringLiteral("modifiers.index"),
                                       QStringLiteral("Modifiers"), QStringLiteral("Modifier"),
                                       {field(QStringLiteral("price"), F::Number, false, 0, QStringLiteral("Additional Price"))},
                                       {{QStringLiteral("Additional Price"), QStringLiteral("price"), C::Money}});
    // Makes MasterDataStore::destroy remove the modifier's product_modifiers rows in the same
    // transaction as the modifier.
    modifier.deletesProductLinks = true;
    list << modifier;
    return list;
}

} // namespace

// The pointer leads into this descriptor's own list, so it is valid only while the descriptor
// lives and its fields are unchanged. An unknown name gives null, which the caller must test.
const MasterDataField *MasterDataEntity::field(const QString &name) const
{
    for (const MasterDataField &entry : fields) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Looks at the kind, not the entity key, so a Values field is what switches on the value handling
// in MasterDataStore. That code works on the variation attribute tables by name, so giving another
// entity such a field would need changes there too.
bool MasterDataEntity::hasValues() const
{
    for (const MasterDataField &entry : fields) {
        if (entry.kind == MasterDataField::Kind::Values)
            return true;
    }
    return false;
}

const QList<MasterDataEntity> &MasterDataEntity::all()
{
    // A function-local static is built on first use and initialised once even with several
    // threads. References from all() and byKey stay valid until the program's static objects are
    // destroyed.
    static const QList<MasterDataEntity> entities = build();
    return entities;
}

const MasterDataEntity &MasterDataEntity::byKey(const QString &key)
{
    for (const MasterDataEntity &entry : all()) {
        if (entry.key == key)
            return entry;
    }
    // A reference cannot express "not found", so an unknown key throws; the key travels along in
    // the error.
    throw AppError(QStringLiteral("Unknown master data entity"), QStringLiteral("NOT_FOUND"), key);
}
