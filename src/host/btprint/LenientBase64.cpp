/*
 * Decodes base64 by shifting six bits per character into an accumulator and taking a byte out
 * whenever eight are waiting.
 */
#include "host/btprint/LenientBase64.h"

namespace {

int sextet(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

bool skipped(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u'=';
}

} // namespace

std::optional<QByteArray> LenientBase64::decode(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 3 / 4);
    quint32 bits = 0;
    int count = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (skipped(c))
            continue;
        const int value = sextet(c);
        if (value < 0)
            return std::nullopt;
        bits = (bits << 6) | quint32(value);
        count += 6;
        // At most six bits wait between characters, so one character completes at most one byte.
        // "TQ" gives 19 * 64 + 16 = 1232; shifted right by the 4 remaining bits that is 77, the
        // letter M.
        if (count >= 8) {
            count -= 8;
            bytes.append(char((bits >> count) & 0xFF));
        }
    }
    return bytes;
}
