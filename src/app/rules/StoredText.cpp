/*
 * Checks texts before a write and explains unique-key refusals after one. requireFits throws on a
 * text that cannot be stored, while tooLong applies the same length limit but returns the message.
 * duplicateText inspects an error already caught and yields a replacement only when a typed column
 * caused it; nullopt tells translatingDuplicates to rethrow the original. Both paths name the
 * field by a title, which titleKey builds from a column name.
 */
#include "app/rules/StoredText.h"

#include "app/core/AppError.h"
#include "app/data/TakenNumber.h"
#include "app/data/UniqueRefusal.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "host/sql/SqlError.h"

#include <QJsonObject>
#include <QStringList>

#include <sqlite3.h>

namespace storedtext {

namespace {

// The message-table key of columnTitle().
QString titleKey(const QString &column)
{
    // Skipping empty parts guarantees that each word has a first letter to capitalise:
    // "coupon__code" gives "Coupon Code", and "item_sku" gives "Item SKU".
    QStringList words = column.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString &word : words) {
        if (word == QLatin1String("sku"))
            word = QStringLiteral("SKU");
        else
            word[0] = word.at(0).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

QString columnTitle(const QString &column)
{
    return t(titleKey(column));
}

std::optional<QString> tooLong(const QString &fieldTitle, const QVariant &value, int max)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // Characters as the server counts them: code points, not UTF-16 units.
    if (value.toString().toUcs4().size() <= max)
        return std::nullopt;
    return t(QStringLiteral("validate.max.string"), {{QStringLiteral("field"), fieldTitle}, {QStringLiteral("max"), max}});
}

int lengthOf(const QString &column)
{
    static const QStringList labels{QStringLiteral("business_name"), QStringLiteral("address_line_1"),
                                    QStringLiteral("address_line_2")};
    return labels.contains(column) ? LABEL_LENGTH : NAME_LENGTH;
}

void requireFits(const QString &fieldTitle, const QVariant &value, int max)
{
    // This comes before the length check, so a text that fails both is reported as INVALID_TEXT.
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(u'\0')))
        throw errorWithValues(tr_key("{field} holds a character that cannot be stored."),
                              {{QStringLiteral("field"), fieldTitle}}, QStringLiteral("INVALID_TEXT"));
    if (tooLong(fieldTitle, value, max))
        throw errorWithValues(tr_key("validate.max.string"),
                              {{QStringLiteral("field"), fieldTitle}, {QStringLiteral("max"), max}},
                              QStringLiteral("TEXT_TOO_LONG"), QJsonObject{{QStringLiteral("max"), max}});
}

std::optional<AppError> duplicateText(const std::exception &error)
{
    const auto *sql = dynamic_cast<const SqlError *>(&error);
    if (!sql || numbering::isTakenNumber(*sql))
        return std::nullopt;
    // The last column of the key names the field; a primary key is never a typed name.
    if (sql->serverCode() == 0 && sql->code() == SQLITE_CONSTRAINT_PRIMARYKEY)
        return std::nullopt;
    // For a key over branch_id and name, in that order, the field reported is name.
    const QStringList columns = uniqueRefusalColumns(*sql);
    const QString column = columns.isEmpty() ? QString() : columns.last();
    // With no column known, or only the primary key's, there is no field to name, so the original
    // error stands.
    if (column.isEmpty() || column == QLatin1String("PRIMARY") || column == QLatin1String("id"))
        return std::nullopt;
    // The message shows the title, while the JSON detail keeps the raw column name for code to
    // match on.
    return errorWithValues(tr_key("validate.unique"), {{QStringLiteral("field"), messageValue(titleKey(column))}},
                           QStringLiteral("NOT_UNIQUE"), QJsonObject{{QStringLiteral("column"), column}});
}

} // namespace storedtext
