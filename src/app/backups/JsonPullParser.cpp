#include "app/backups/JsonPullParser.h"

#include "app/core/AppError.h"

#include <QJsonArray>
#include <QJsonObject>

#include <charconv>

namespace {
constexpr qint64 BufferSize = 256 * 1024;
constexpr int MaxDepth = 64;
thread_local int depth = 0;

struct DepthGuard
{
    explicit DepthGuard(const JsonPullParser &parser)
    {
        if (++depth > MaxDepth)
        {
            --depth;
            parser.fail();
        }
    }
    ~DepthGuard() { --depth; }
};
} // namespace

JsonPullParser::JsonPullParser(Fill fill) : m_fill(std::move(fill)), m_buffer(BufferSize, Qt::Uninitialized)
{
    m_pos = m_end = m_buffer.constData();
}

void JsonPullParser::fail() const
{
    throw AppError(QStringLiteral("Backup data is damaged (invalid JSON)"), QStringLiteral("BACKUP_DAMAGED"));
}

bool JsonPullParser::refill()
{
    if (m_eof)
        return false;
    const qint64 n = m_fill(m_buffer.data(), BufferSize);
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
    out.append(QString::fromUcs4(&code, 1).toUtf8());
}

void JsonPullParser::string(QByteArray &out)
{
    out.resize(0);
    expect('"');
    for (;;) {
        if (m_pos == m_end && !refill())
            fail();
        const char *run = m_pos;
        while (m_pos != m_end && *m_pos != '"' && *m_pos != '\\' && static_cast<unsigned char>(*m_pos) >= 0x20)
            ++m_pos;
        out.append(run, m_pos - run);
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

QVariant JsonPullParser::number()
{
    char text[64];
    int length = 0;
    bool real = false;
    for (;;) {
        if (m_pos == m_end && !refill())
            break;
        const char c = *m_pos;
        if ((c >= '0' && c <= '9') || c == '-' || c == '+') {
        } else if (c == '.' || c == 'e' || c == 'E') {
            real = true;
        } else {
            break;
        }
        if (length == int(sizeof text))
            fail();
        text[length++] = c;
        ++m_pos;
    }
    if (length == 0)
        fail();
    if (!real) {
        qint64 value = 0;
        const auto [end, error] = std::from_chars(text, text + length, value);
        if (error == std::errc() && end == text + length)
            return value;
        if (error != std::errc::result_out_of_range)
            fail();
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error != std::errc() || end != text + length)
        fail();
    return value;
}

QVariant JsonPullParser::scalar()
{
    switch (peek()) {
    case '"':
        string(m_scratch);
        return QString::fromUtf8(m_scratch);
    case 't':
        literal("true");
        return qint64(1);
    case 'f':
        literal("false");
        return qint64(0);
    case 'n':
        literal("null");
        return QVariant();
    case '[': {
        ++m_pos;
        QByteArray bytes;
        if (!accept(']')) {
            do {
                const QVariant byte = number();
                if (byte.typeId() != QMetaType::LongLong || byte.toLongLong() < 0 || byte.toLongLong() > 255)
                    fail();
                bytes.append(char(byte.toLongLong()));
            } while (accept(','));
            expect(']');
        }
        return bytes;
    }
    default:
        peek();
        return number();
    }
}

QJsonValue JsonPullParser::value()
{
    const DepthGuard guard(*this);
    switch (peek()) {
    case '{': {
        ++m_pos;
        QJsonObject object;
        if (accept('}'))
            return object;
        QByteArray key;
        do {
            string(key);
            expect(':');
            object.insert(QString::fromUtf8(key), value());
        } while (accept(','));
        expect('}');
        return object;
    }
    case '[': {
        ++m_pos;
        QJsonArray array;
        if (accept(']'))
            return array;
        do
            array.append(value());
        while (accept(','));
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
        return QString::fromUtf8(m_scratch);
    default: {
        const QVariant n = number();
        return n.typeId() == QMetaType::LongLong ? QJsonValue(n.toLongLong()) : QJsonValue(n.toDouble());
    }
    }
}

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
    case '"':
        string(m_scratch);
        return;
    default:
        scalar();
    }
}
