#pragma once

#include "app/backups/JsonScalar.h"

#include <QByteArray>
#include <QJsonValue>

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
    // A value of a row: text, numbers as integers or reals (a number written with a
    // fraction or exponent, or too large for 64 bits, is a real), true/false as 1/0, null,
    // and a list of byte values. Text and bytes are appended to `bytes`. Objects and other
    // lists fail.
    void scalar(JsonScalar &out, QByteArray &bytes);
    QJsonValue value();
    void skip();
    [[noreturn]] void fail() const;

private:
    char next();
    bool refill();
    void literal(const char *word);
    void number(JsonScalar &out);
    void appendString(QByteArray &out);
    void appendEscape(QByteArray &out);
    void appendBytes(QByteArray &out);

    Fill m_fill;
    QByteArray m_buffer;
    const char *m_pos = nullptr;
    const char *m_end = nullptr;
    bool m_eof = false;
    QByteArray m_scratch;
};
