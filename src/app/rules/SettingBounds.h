#pragma once

#include "app/rules/FigureRule.h"

#include <QString>
#include <QVariant>

#include <optional>

// What a setting may hold. A count (rounding digits, the numbering's padding, the backups'
// retention) has the range its getter reads: past it the getter gives the default, so a
// width of 1e9 never pads a number. A text has the length of its field (a store name is a
// name, a logo a picture). `set` writes a count as given and lets the getter fall back; a
// text past its length is refused; a restore refuses both, by key.
class SettingBounds
{
public:
    struct Count
    {
        int min;
        int max;
        int fallback;
    };
    static std::optional<Count> count(const QString &key);
    // The characters a text setting may hold.
    static int textLength(const QString &key);
    // The field's title for messages (translated).
    static QString title(const QString &key);

    // Throws AppError TEXT_TOO_LONG (or INVALID_TEXT) when the value, as it is stored, is a
    // text past the key's length.
    static void requireFits(const QString &key, const QVariant &value);
    // The refusal of a stored text `value` of `key`, as a message key and values, or none:
    // a count out of its range, or a text past its length.
    static std::optional<FigureRule::Broken> broken(const QString &key, const QString &value);
};
