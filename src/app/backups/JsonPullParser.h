#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QVariant>

#include <functional>

// Reads JSON text as it arrives from a source (an inflating archive entry), value by value,
// so a document of any size passes through one small buffer. Malformed text fails with an
// AppError naming the backup data as damaged.
class JsonPullParser
{
public:
    using Fill = std::function<qint64(char *buffer, qint64 max)>;

    explicit JsonPullParser(Fill fill);

    // The next character after blanks, 0 at the end of the text; not consumed.
    char peek();
    void expect(char c);
    // Consumes `c` when it is next.
    bool accept(char c);
    // A string into `out` as UTF-8 (the buffer is reused).
    void string(QByteArray &out);
    // A value of a row: text as QString, numbers as qint64 or double (a number written
    // with a fraction or exponent stays a double), true/false as 1/0, null, and a list of
    // byte values as QByteArray. Objects and other lists fail.
    QVariant scalar();
    QJsonValue value();
    void skip();
    [[noreturn]] void fail() const;

private:
    char next();
    bool refill();
    void literal(const char *word);
    QVariant number();
    void appendEscape(QByteArray &out);

    Fill m_fill;
    QByteArray m_buffer;
    const char *m_pos = nullptr;
    const char *m_end = nullptr;
    bool m_eof = false;
    QByteArray m_scratch;
};
