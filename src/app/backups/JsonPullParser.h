#pragma once

#include "app/backups/JsonScalar.h"

#include <QByteArray>
#include <QJsonValue>

#include <functional>

// Reads JSON text as it arrives from a source (an inflating archive entry), value by value,
// so a document of any size passes through one small buffer. Malformed text fails with an
// AppError naming the backup data as damaged. No text or byte list grows past MaxValueBytes
// (AppError code BACKUP_VALUE_TOO_LARGE) and no whole value() past MaxObjectBytes of text
// (damaged), so a crafted file cannot make one value take the memory its compression hides.
class JsonPullParser
{
public:
    using Fill = std::function<qint64(char *buffer, qint64 max)>;

    static constexpr qsizetype MaxValueBytes = 16 * 1024 * 1024;
    static constexpr qint64 MaxObjectBytes = 1024 * 1024;
    static constexpr const char *TooLargeCode = "BACKUP_VALUE_TOO_LARGE";

    explicit JsonPullParser(Fill fill);

    // The next character after blanks, 0 at the end of the text; not consumed.
    char peek();
    void expect(char c);
    // Consumes `c` when it is next.
    bool accept(char c);
    // A string into `out` as UTF-8 (the buffer is reused).
    void string(QByteArray &out);
    // The same, failing with TooLargeCode once it passes `maxBytes` (a key of a row).
    void string(QByteArray &out, qsizetype maxBytes);
    // A value of a row: text, numbers as integers or reals (a number written with a
    // fraction or exponent, or too large for 64 bits, is a real), true/false as 1/0, null,
    // and a list of byte values. Text and bytes are appended to `bytes`. Objects and other
    // lists fail.
    void scalar(JsonScalar &out, QByteArray &bytes);
    // A whole value (the meta object) of at most MaxObjectBytes of text.
    QJsonValue value();
    void skip();
    [[noreturn]] void fail() const;
    [[noreturn]] static void tooLarge();
    // Characters read so far.
    qint64 position() const { return m_consumed + (m_pos - m_buffer.constData()); }

private:
    char next();
    bool refill();
    QJsonValue readValue();
    void checkValueEnd() const;
    void literal(const char *word);
    void number(JsonScalar &out);
    // Both append to `out` and fail once the value (from `start` in `out`) passes the cap.
    void appendString(QByteArray &out, qsizetype start, qsizetype maxBytes = MaxValueBytes);
    void appendEscape(QByteArray &out);
    void appendBytes(QByteArray &out, qsizetype start);

    Fill m_fill;
    QByteArray m_buffer;
    const char *m_pos = nullptr;
    const char *m_end = nullptr;
    bool m_eof = false;
    qint64 m_consumed = 0;  // characters of the buffers before the current one
    qint64 m_valueEnd = -1; // where the value() being read must end, -1 outside one
    QByteArray m_scratch;
};
