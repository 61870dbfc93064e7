/*
 * Turns the text of a unique-key failure into bare column names. The error's codes choose the
 * engine's message format: a server message yields a key name that is looked up in a fixed table,
 * while SQLite's message already lists the columns. Other failures, and messages without the
 * expected wording, give an empty list.
 */
#include "app/data/UniqueRefusal.h"

#include "host/sql/SqlError.h"

#include <QHash>

#include <sqlite3.h>

namespace {

// The schema's keys of more than one column, by the name the server reports them under.
const QHash<QString, QStringList> &compositeKeys()
{
    // The look-up uses the key name alone, without its table, and the columns stand in key order.
    // A new key of several columns needs an entry here, or its name is returned as if it were a
    // column.
    static const QHash<QString, QStringList> keys{
        {QStringLiteral("uq_contacts_type_number"), {QStringLiteral("type"), QStringLiteral("contact_number")}},
        {QStringLiteral("idx_product_branches_pair"), {QStringLiteral("product_id"), QStringLiteral("branch_id")}},
        {QStringLiteral("idx_product_offers_pair"), {QStringLiteral("offer_id"), QStringLiteral("product_id")}},
        {QStringLiteral("attribute_id"), {QStringLiteral("attribute_id"), QStringLiteral("value")}},
        {QStringLiteral("combo_product_id"), {QStringLiteral("combo_product_id"), QStringLiteral("component_product_id")}},
        {QStringLiteral("idx_digital_scales_branch_name"), {QStringLiteral("branch_id"), QStringLiteral("name")}},
        {QStringLiteral("idx_digital_scales_branch_prefix"), {QStringLiteral("branch_id"), QStringLiteral("prefix")}},
        {QStringLiteral("idx_category_printers_branch_name"), {QStringLiteral("branch_id"), QStringLiteral("printer_name")}},
        {QStringLiteral("idx_branch_user_pair"), {QStringLiteral("branch_id"), QStringLiteral("user_id")}},
        {QStringLiteral("idx_offer_branches_pair"), {QStringLiteral("offer_id"), QStringLiteral("branch_id")}},
        {QStringLiteral("sale_id"), {QStringLiteral("sale_id"), QStringLiteral("partner_id")}},
    };
    return keys;
}

} // namespace

QStringList uniqueRefusalColumns(const SqlError &error)
{
    const QString &text = error.message();
    QStringList names;
    if (error.serverCode() == 1062) {
        // Searched from the end because the duplicate value quoted earlier in the message could
        // contain the same words.
        const qsizetype start = text.lastIndexOf(QLatin1String(" for key '"));
        if (start < 0)
            return {};
        // 10 is the length of the searched text, up to and including the opening quote.
        const qsizetype from = start + 10;
        const qsizetype end = text.indexOf(QLatin1Char('\''), from);
        // A key may be reported with its table in front: "contacts.uq_contacts_type_number" is cut
        // to the part after the last dot, which the table maps to type and contact_number.
        const QString key = text.mid(from, end < 0 ? -1 : end - from).section(QLatin1Char('.'), -1);
        names = compositeKeys().value(key, {key});
    } else if (error.serverCode() == 0 &&
               (error.code() == SQLITE_CONSTRAINT_UNIQUE || error.code() == SQLITE_CONSTRAINT_PRIMARYKEY)) {
        static const QLatin1String prefix("UNIQUE constraint failed: ");
        const qsizetype start = text.indexOf(prefix);
        if (start < 0)
            return {};
        // "t.a, t.b" becomes "a" and "b": each part loses its table name.
        for (const QString &column : text.mid(start + prefix.size()).split(QLatin1String(", ")))
            names.append(column.section(QLatin1Char('.'), -1).trimmed());
    }
    return names;
}
