/*
 * Converts between address text and a number held in the low 48 bits of a quint64. Parsing takes
 * the parts most significant first and one bad part rejects the whole; printing walks the same
 * bytes in fixed two-digit form. An address parsed and printed again is thus normalised:
 * "1:+2:0a:B:c:FF" becomes "01:02:0A:0B:0C:FF".
 */
#include "host/btprint/BluetoothAddress.h"

#include <QStringList>

namespace {

std::optional<quint8> parseByte(QStringView part)
{
    if (part.startsWith(u'+'))
        part = part.mid(1);
    // Tested after the sign is removed, so a lone "+" is refused like an empty part.
    if (part.isEmpty())
        return std::nullopt;
    unsigned value = 0;
    for (const QChar c : part) {
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                        : (c >= u'a' && c <= u'f')         ? c.unicode() - 'a' + 10
                        : (c >= u'A' && c <= u'F')         ? c.unicode() - 'A' + 10
                                                           : -1;
        if (digit < 0)
            return std::nullopt;
        // Leading zeros may be many; the value must stay within a byte all along.
        value = value * 16 + unsigned(digit);
        // Checking after each digit prevents overflow however long the part is: "00F" ends at 15,
        // while "100" reaches 256 and is refused.
        if (value > 0xFF)
            return std::nullopt;
    }
    return quint8(value);
}

} // namespace

std::optional<quint64> BluetoothAddress::parse(const QString &text)
{
    const QList<QStringView> parts = QStringView(text).split(u':');
    if (parts.size() != 6)
        return std::nullopt;
    quint64 address = 0;
    for (const QStringView part : parts) {
        const std::optional<quint8> byte = parseByte(part);
        if (!byte)
            return std::nullopt;
        address = (address << 8) | *byte;
    }
    return address;
}

QString BluetoothAddress::text(quint64 address)
{
    QString result;
    for (int shift = 40; shift >= 0; shift -= 8) {
        if (!result.isEmpty())
            result += u':';
        result += QStringLiteral("%1").arg((address >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}
