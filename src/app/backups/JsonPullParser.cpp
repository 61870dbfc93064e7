/*
 * Reads JSON piece by piece from a fill callback, so a backup far larger than memory can be walked
 * without loading it whole. Every reader takes bytes from one buffer through m_pos and m_end, and
 * refill() replaces its content when it is used up. The caller pulls in document order: expect()
 * and accept() for structure, scalar() or string() for data, value() for a small tree, skip() for
 * what is not wanted. Damaged input and oversized values end in an exception, after which the
 * position is somewhere inside the document.
 */
#include "app/backups/JsonPullParser.h"

#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>

namespace {
constexpr qint64 BufferSize = 256 * 1024;
constexpr int MaxDepth = 64;
// Counted per thread, not per parser, and raised by each nested readValue() or skip(), so deep
// nesting fails before it can exhaust the stack.
thread_local int depth = 0;

struct DepthGuard
{
    explicit DepthGuard(const JsonPullParser &parser)
    {
        if (++depth > MaxDepth)
        {
            // A constructor that throws gets no destructor call, so the count is taken back by
            // hand; otherwise the thread would keep one level too many for later parses.
            --depth;
            parser.fail();
        }
    }
    ~DepthGuard() { --depth; }
};
} // namespace

JsonPullParser::JsonPullParser(Fill fill) : m_fill(std::move(fill)), m_buffer(BufferSize, Qt::Uninitialized)
{
    // Both pointers start equal, meaning an empty buffer, so the first read calls refill().
    m_pos = m_end = m_buffer.constData();
}

void JsonPullParser::fail() const
{
    throw AppError(QStringLiteral("Backup data is damaged (invalid JSON)"), QStringLiteral("BACKUP_DAMAGED"));
}

// Has its own code, so callers can tell a value over the limit from damaged JSON.
void JsonPullParser::tooLarge()
{
    throw errorWithValues(
        tr_key("The backup cannot be restored: it holds a value larger than {size} MB, more than any record needs"),
        {{QStringLiteral("size"), MaxValueBytes / (1024 * 1024)}}, QLatin1String(TooLargeCode));
}

// Called when m_pos has reached m_end. The new bytes overwrite the old ones, so a caller must have
// copied whatever it still needs from the buffer.
bool JsonPullParser::refill()
{
    if (m_eof)
        return false;
    // Adds the length of the piece just used up, before m_end moves, to keep the count of bytes
    // read so far.
    m_consumed += m_end - m_buffer.constData();
    const qint64 n = m_fill(m_buffer.data(), BufferSize);
    // Zero and a negative result both mean the end, and m_eof keeps the callback from being asked
    // again.
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_pos = m_buffer.constData();
    m_end = m_pos + n;
    return true;
}

char JsonPullParser::next()
{
    if (m_pos == m_end && !refill())
        fail();
    return *m_pos++;
}

// Skips white space and returns the next character without taking it. At the end of input it gives
// 0, which matches no JSON token, so expect() fails and accept() returns false.
char JsonPullParser::peek()
{
    for (;;) {
        if (m_pos == m_end && !refill())
            return 0;
        const char c = *m_pos;
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            return c;
        ++m_pos;
    }
}

void JsonPullParser::expect(char c)
{
    if (peek() != c)
        fail();
    ++m_pos;
}

bool JsonPullParser::accept(char c)
{
    if (peek() != c)
        return false;
    ++m_pos;
    return true;
}

// Takes each character through next(), because an escape may be split between two pieces of the
// buffer.
void JsonPullParser::appendEscape(QByteArray &out)
{
    const auto hex4 = [this]() {
        uint value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = next();
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= uint(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= uint(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= uint(c - 'A' + 10);
            else
                fail();
        }
        return value;
    };
    const char c = next();
    switch (c) {
    case '"': out.append('"'); return;
    case '\\': out.append('\\'); return;
    case '/': out.append('/'); return;
    case 'b': out.append('\b'); return;
    case 'f': out.append('\f'); return;
    case 'n': out.append('\n'); return;
    case 'r': out.append('\r'); return;
    case 't': out.append('\t'); return;
    case 'u': break;
    default: fail();
    }
    char32_t code = hex4();
    if (code >= 0xD800 && code <= 0xDBFF) {
        if (next() != '\\' || next() != 'u')
            fail();
        const uint low = hex4();
        if (low < 0xDC00 || low > 0xDFFF)
            fail();
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
        fail();
    }
    char utf8[4];
    int length;
    // The length follows the size of the code: U+00E9 falls in the second range and becomes the
    // two bytes C3 A9.
    if (code < 0x80) {
        utf8[0] = char(code);
        length = 1;
    } else if (code < 0x800) {
        utf8[0] = char(0xC0 | (code >> 6));
        utf8[1] = char(0x80 | (code & 0x3F));
        length = 2;
    } else if (code < 0x10000) {
        utf8[0] = char(0xE0 | (code >> 12));
        utf8[1] = char(0x80 | ((code >> 6) & 0x3F));
        utf8[2] = char(0x80 | (code & 0x3F));
        length = 3;
    } else {
        utf8[0] = char(0xF0 | (code >> 18));
        utf8[1] = char(0x80 | ((code >> 12) & 0x3F));
        utf8[2] = char(0x80 | ((code >> 6) & 0x3F));
        utf8[3] = char(0x80 | (code & 0x3F));
        length = 4;
    }
    out.append(utf8, length);
}

void JsonPullParser::string(QByteArray &out)
{
    out.resize(0);
    appendString(out, 0);
}

void JsonPullParser::string(QByteArray &out, qsizetype maxBytes)
{
    out.resize(0);
    // A caller can lower the limit but not raise it above MaxValueBytes.
    appendString(out, 0, std::min(maxBytes, MaxValueBytes));
}

// Appends after what out already holds; start is where this value begins, so the limit counts its
// own bytes and not those of earlier values.
void JsonPullParser::appendString(QByteArray &out, qsizetype start, qsizetype maxBytes)
{
    expect('"');
    for (;;) {
        if (m_pos == m_end && !refill())
            fail();
        const char *run = m_pos;
        // Plain bytes are taken as one run up to a quote, a backslash, a control character or the
        // end of the buffer, which saves appending them singly. Bytes from 0x80 up pass unchanged;
        // the cast keeps a signed char from making them look like control characters.
        while (m_pos != m_end && *m_pos != '"' && *m_pos != '\\' && static_cast<unsigned char>(*m_pos) >= 0x20)
            ++m_pos;
        // The run is copied before the next turn can refill the buffer under it.
        out.append(run, m_pos - run);
        // Checked after each run, so an endless string is stopped within about one buffer beyond
        // the limit.
        if (out.size() - start > maxBytes)
            tooLarge();
        if (m_pos == m_end)
            continue;
        const char c = *m_pos++;
        if (c == '"')
            return;
        if (c == '\\')
            appendEscape(out);
        else
            fail(); // a raw control character
    }
}

void JsonPullParser::literal(const char *word)
{
    for (const char *p = word; *p; ++p)
        if (next() != *p)
            fail();
}

// Does not skip white space itself; callers use peek() first. The text is collected in a local
// array because a number may cross a refill.
void JsonPullParser::number(JsonScalar &out)
{
    char text[64];
    int length = 0;
    bool real = false;
    for (;;) {
        // The end of input also ends a number; whether it was complete is decided below.
        if (m_pos == m_end && !refill())
            break;
        const char c = *m_pos;
        if ((c >= '0' && c <= '9') || c == '-' || c == '+') {
        } else if (c == '.' || c == 'e' || c == 'E') {
            real = true;
        } else {
            break;
        }
        // Bounds the array: a number of more than 64 characters is refused.
        if (length == int(sizeof text))
            fail();
        text[length++] = c;
        ++m_pos;
    }
    if (length == 0)
        fail();
    if (!real) {
        const auto [end, error] = std::from_chars(text, text + length, out.integer);
        if (error == std::errc() && end == text + length) {
            out.kind = JsonScalar::Kind::Integer;
            return;
        }
        // A whole number too large for the integer type, such as 9223372036854775808, is read
        // again as a real and may lose digits. Any other error, such as "1-2" or a leading plus,
        // is damage.
        if (error != std::errc::result_out_of_range)
            fail();
    }
    const auto [end, error] = std::from_chars(text, text + length, out.real);
    if (error != std::errc() || end != text + length)
        fail();
    out.kind = JsonScalar::Kind::Real;
}

// Reads an array of numbers as raw bytes: [72,105] appends the two bytes of "Hi". Anything but
// integers from 0 to 255 is refused, and so is a trailing comma.
void JsonPullParser::appendBytes(QByteArray &out, qsizetype start)
{
    expect('[');
    if (accept(']'))
        return;
    JsonScalar byte;
    do {
        if (out.size() - start >= MaxValueBytes)
            tooLarge();
        // Called for its side effect: it skips the white space after a comma, which number() would
        // take as an empty number.
        peek();
        number(byte);
        if (byte.kind != JsonScalar::Kind::Integer || byte.integer < 0 || byte.integer > 255)
            fail();
        out.append(char(byte.integer));
    } while (accept(','));
    expect(']');
}

// Texts and byte arrays go to the end of bytes, and out keeps offset and size instead of a
// pointer, as the array may move when it grows. One buffer can thus hold all the values of a row.
void JsonPullParser::scalar(JsonScalar &out, QByteArray &bytes)
{
    switch (peek()) {
    case '"':
        out.kind = JsonScalar::Kind::Text;
        out.offset = bytes.size();
        appendString(bytes, out.offset);
        out.size = bytes.size() - out.offset;
        return;
    case 't':
        literal("true");
        // Booleans become the integers 1 and 0, so they cannot be told from numbers afterwards.
        out.kind = JsonScalar::Kind::Integer;
        out.integer = 1;
        return;
    case 'f':
        literal("false");
        out.kind = JsonScalar::Kind::Integer;
        out.integer = 0;
        return;
    case 'n':
        literal("null");
        out.kind = JsonScalar::Kind::Null;
        return;
    case '[':
        out.kind = JsonScalar::Kind::Bytes;
        out.offset = bytes.size();
        appendBytes(bytes, out.offset);
        out.size = bytes.size() - out.offset;
        return;
    default:
        // An object or the end of input also lands here and fails, since number() finds no digit.
        number(out);
    }
}

QJsonValue JsonPullParser::value()
{
    // Skips leading white space first, so that it does not count towards the limit.
    peek();
    m_valueEnd = position() + MaxObjectBytes;
    struct Clear
    {
        qint64 &end;
        // Runs on an exception too; -1 switches the limit off, so the next strings read outside
        // value() are not measured against an old end.
        ~Clear() { end = -1; }
    } clear{m_valueEnd};
    return readValue();
}

void JsonPullParser::checkValueEnd() const
{
    // Far more than the meta of any real backup: the file is not one of ours.
    if (m_valueEnd >= 0 && position() > m_valueEnd)
        fail();
}

QJsonValue JsonPullParser::readValue()
{
    const DepthGuard guard(*this);
    checkValueEnd();
    switch (peek()) {
    case '{': {
        ++m_pos;
        QJsonObject object;
        if (accept('}'))
            return object;
        // A local of each level, because nested values overwrite m_scratch and the arguments of
        // insert() may be evaluated in either order. A repeated key keeps its last value.
        QByteArray key;
        do {
            string(key);
            expect(':');
            object.insert(QString::fromUtf8(key), readValue());
            checkValueEnd();
        } while (accept(','));
        expect('}');
        return object;
    }
    case '[': {
        ++m_pos;
        QJsonArray array;
        if (accept(']'))
            return array;
        do {
            array.append(readValue());
            checkValueEnd();
        } while (accept(','));
        expect(']');
        return array;
    }
    case 't':
        literal("true");
        return true;
    case 'f':
        literal("false");
        return false;
    case 'n':
        literal("null");
        return QJsonValue();
    case '"':
        string(m_scratch);
        checkValueEnd();
        return QString::fromUtf8(m_scratch);
    default: {
        JsonScalar n;
        number(n);
        return n.kind == JsonScalar::Kind::Integer ? QJsonValue(n.integer) : QJsonValue(n.real);
    }
    }
}

// Walks over a value without building it, yet still checks its syntax, depth and sizes, so damage
// in skipped data is noticed too.
void JsonPullParser::skip()
{
    const DepthGuard guard(*this);
    switch (peek()) {
    case '{':
        ++m_pos;
        if (accept('}'))
            return;
        do {
            string(m_scratch);
            expect(':');
            skip();
        } while (accept(','));
        expect('}');
        return;
    case '[':
        ++m_pos;
        if (accept(']'))
            return;
        do
            skip();
        while (accept(','));
        expect(']');
        return;
    default: {
        JsonScalar ignored;
        // Emptied for each value, so skipping a long array does not pile up its texts.
        m_scratch.resize(0);
        scalar(ignored, m_scratch);
    }
    }
}
