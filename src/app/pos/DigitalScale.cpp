/*
 * Reads digital scales from the database: the active rows of the current branch are selected in
 * name order and each is turned into a DigitalScale by fromRow.
 */
#include "app/pos/DigitalScale.h"

#include "app/data/QueryBuilder.h"
#include "app/shell/PageSession.h"
#include "app/shell/BranchStore.h"

DigitalScale DigitalScale::fromRow(const SqlRow &row)
{
    DigitalScale scale;
    scale.name = row.text("name");
    scale.prefix = row.text("prefix");
    // The fallback of 5 matches the struct's own default length.
    scale.productCodeLength = int(row.toInt("product_code_length", 5));
    scale.valueLength = int(row.toInt("value_length", 5));
    scale.valueType = row.text("value_type");
    // A null column means no decimals here, unlike the 3 of a default-constructed scale.
    scale.decimalPlaces = row.isNull("decimal_places") ? 0 : int(row.toInt("decimal_places"));
    return scale;
}

QList<DigitalScale> DigitalScale::loadForActiveBranch()
{
    PageSession *session = PageSession::current();
    // Without a current page session the scales of branch 1 are read, the same default
    // CheckoutContext starts from.
    const qint64 branch = session ? session->branches().currentBranchId() : 1;
    QList<DigitalScale> scales;
    for (const SqlRow &row : QueryBuilder::table("digital_scales")
                                 .where("is_active", 1)
                                 .where("branch_id", branch)
                                 .orderByAsc("name")
                                 .get())
        scales.append(fromRow(row));
    return scales;
}
