#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The base64 reading of printer data sent by the page. Blanks (space, tab, line feed, form
// feed, carriage return) and "=" are skipped wherever they stand, bits left over at the end
// are dropped, and any other character outside the standard alphabet refuses the whole text.
// QByteArray::fromBase64 skips stray characters silently, which would print garbage.
class LenientBase64
{
public:
    static std::optional<QByteArray> decode(QStringView text);
};
