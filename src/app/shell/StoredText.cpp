/*
 * Checks text against a column's length and turns unique-key refusals from the database into
 * messages that name the field. Length is checked before a write with requireFits, or with tooLong
 * when the caller wants the message instead of an exception. Duplicates are recognised after a
 * failed write: duplicateText finds the column in the database's own wording, and columnTitle
 * makes it readable.
 */
#include "app/shell/StoredText.h"

#include "app/core/AppError.h"
#include "app/data/TakenNumber.h"
#include "app/i18n/Translator.h"
#include "host/sql/SqlError.h"

#include <QJsonObject>
#include <QStringList>

#include <sqlite3.h>

namespace storedtext {

namespace {

// The column a unique-key refusal names: SQLite "UNIQUE constraint failed: t.c[, t.c2]" (the
// last column of the key), the server "Duplicate entry '...' for key 'c'" (its key name,
// which for a one-column key is the column's).
QString refusedColumn(const SqlError &error)
{
    const QString &text = error.message();
    if (error.serverCode() == 1062) {
        // Searches from the end because the duplicated value is quoted earlier in the message and
        // could contain the same words.
        const qsizetype start = text.lastIndexOf(QLatin1String(" for key '"));
        if (start < 0)
            return {};
        // 10 is the length of " for key '", so `from` is the first character of the key name.
        const qsizetype from = start + 10;
        const qsizetype end = text.indexOf(QLatin1Char('\''), from);
        // Keeps what follows the last dot, so "products.sku" gives "sku". Without a closing quote
        // the rest of the message is taken.
        return text.mid(from, end < 0 ? -1 : end - from).section(QLatin1Char('.'), -1);
    }
    // SQLITE_CONSTRAINT_UNIQUE is an extended result code; an error carrying just the basic
    // constraint code yields no column.
    if (error.serverCode() == 0 && error.code() == SQLITE_CONSTRAINT_UNIQUE) {
        static const QLatin1String prefix("UNIQUE constraint failed: ");
        const qsizetype start = text.indexOf(prefix);
        if (start < 0)
            return {};
        return text.mid(start + prefix.size()).split(QLatin1String(", ")).last().section(QLatin1Char('.'), -1).trimmed();
    }
    return {};
}

} // namespace

QString columnTitle(const QString &column)
{
    // "tax_number" becomes "Tax Number" before translation. Skipping empty parts matters, as at(0)
    // below needs a non-empty word.
    QStringList words = column.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString &word : words) {
        if (word == QLatin1String("sku"))
            word = QStringLiteral("SKU");
        else
            word[0] = word.at(0).toUpper();
    }
    return t(words.join(QLatin1Char(' ')));
}

std::optional<QString> tooLong(const QString &fieldTitle, const QVariant &value, int max)
{
    // Numbers, nulls and other non-string values have no length to check and pass.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // Characters as the server counts them: code points, not UTF-16 units.
    if (value.toString().toUcs4().size() <= max)
        return std::nullopt;
    return t(QStringLiteral("validate.max.string"), {{QStringLiteral("field"), fieldTitle}, {QStringLiteral("max"), max}});
}

void requireFits(const QString &fieldTitle, const QVariant &value, int max)
{
    if (const std::optional<QString> message = tooLong(fieldTitle, value, max))
        throw AppError(*message, QStringLiteral("TEXT_TOO_LONG"), QJsonObject{{QStringLiteral("max"), max}});
}

std::optional<AppError> duplicateText(const std::exception &error)
{
    const auto *sql = dynamic_cast<const SqlError *>(&error);
    // A taken document number is not reported as a duplicate text; nullopt leaves that error to
    // the caller.
    if (!sql || numbering::isTakenNumber(*sql))
        return std::nullopt;
    const QString column = refusedColumn(*sql);
    // A clash on the row's own key, or a message that could not be parsed, gives no field to name.
    if (column.isEmpty() || column == QLatin1String("PRIMARY") || column == QLatin1String("id"))
        return std::nullopt;
    return AppError(t(QStringLiteral("validate.unique"), {{QStringLiteral("field"), columnTitle(column)}}),
                    QStringLiteral("NOT_UNIQUE"), QJsonObject{{QStringLiteral("column"), column}});
}

} // namespace storedtext
