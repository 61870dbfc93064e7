/*
 * Picks the size limit for a text column and checks a text against it. of() turns a table and
 * column into a Cap by looking the column up in fixed name lists, and a column on no list gets the
 * TextBytes limit. fits() then measures a text in the unit that Cap names, bytes or characters.
 */
#include "app/backups/SnapshotTextCaps.h"

#include <QSet>

SnapshotTextCaps::Cap SnapshotTextCaps::of(const QString &table, const QString &column)
{
    static const QSet<QString> names{
        "name",      "barcode",    "city",          "code",     "country",  "coupon_code", "email",
        "invoice_number", "mobile", "phone",        "prefix",   "printer_name", "short_name", "sku",
        "state",     "tax_number", "username",      "vat_number", "zip_code", "key",       "token",
        "profile",   "commission_type", "direction", "discount_kind", "discount_type", "due_after_type",
        "duration_type", "expire_after_type", "guard_name", "offer_type", "opening_balance_type",
        "pay_term_type", "payable_type", "payment_method", "product_type", "reward_type", "source_type",
        "status",    "type",       "value_type",
    };
    static const QSet<QString> labels{"address_line_1", "address_line_2", "business_name", "cashier_name", "label",
                                      "password", "plan_name", "reason", "reference", "title", "unit_name",
                                      "location_source"};
    static const QSet<QString> pictures{"image", "avatar"};
    // The column name matches whatever its case; the table name is compared as it is given.
    const QString name = column.toLower();
    // A setting's value may be the shop's logo; an attribute's value is a short name.
    if (name == QLatin1String("value"))
        return table.endsWith(QLatin1String("settings")) ? Cap{PictureBytes, false} : Cap{NameCharacters, true};
    if (names.contains(name))
        return {NameCharacters, true};
    if (labels.contains(name))
        return {LabelCharacters, true};
    if (pictures.contains(name))
        return {PictureBytes, false};
    return {TextBytes, false};
}

bool SnapshotTextCaps::fits(QByteArrayView text, const Cap &cap)
{
    if (text.size() <= cap.max)
        return true; // never more characters than bytes
    // From here the text has more bytes than max, which settles a byte cap. A character cap still
    // needs the count: 191 two-byte letters take 382 bytes and fit, 192 do not.
    if (!cap.characters)
        return false;
    qsizetype characters = 0;
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) // not a continuation byte
            ++characters;
    return characters <= cap.max;
}
