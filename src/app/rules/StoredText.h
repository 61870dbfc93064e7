#pragma once

#include "app/core/AppError.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

// Names and codes as both engines keep them. The server holds them in VARCHAR(191) and
// compares them under its collation (letter case, accents and trailing blanks ignored):
// a longer text is refused on SQLite too, before the write, with the field's own message;
// a name the server holds equal to another is reported as the field's "must be unique",
// never as the engine's duplicate-key text.
namespace storedtext {

inline constexpr int NAME_LENGTH = 191;
// Notes of documents and payments (the server keeps them in TEXT).
inline constexpr int NOTE_LENGTH = 500;
// The longer labels: business names and address lines.
inline constexpr int LABEL_LENGTH = 255;

// The longest text a store writes into a name or label column of that name.
int lengthOf(const QString &column);

// "Name" for name, "Coupon Code" for coupon_code, translated.
QString columnTitle(const QString &column);
// The field's message when `value` is a text of more than `max` characters, else nullopt.
std::optional<QString> tooLong(const QString &fieldTitle, const QVariant &value, int max = NAME_LENGTH);
// Throws AppError (code TEXT_TOO_LONG) with that message, or (code INVALID_TEXT) when the text
// holds a NUL character, which the engines cut a text at or refuse.
void requireFits(const QString &fieldTitle, const QVariant &value, int max = NAME_LENGTH);
// The field's "must be unique" when `error` is a unique-key refusal of a text column (not
// of a document number), else nullopt.
std::optional<AppError> duplicateText(const std::exception &error);

// Runs a write and turns a unique-key refusal of a text column into the field's message.
template <class Write>
auto translatingDuplicates(Write &&write) -> decltype(write())
{
    try {
        return write();
    } catch (const std::exception &error) {
        if (std::optional<AppError> translated = duplicateText(error))
            throw *translated;
        throw;
    }
}

} // namespace storedtext
