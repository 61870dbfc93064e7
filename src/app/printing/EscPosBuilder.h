#pragma once

#include <QByteArray>
#include <QString>

// An ESC/POS byte stream for a text receipt, laid out in a fixed number of columns (one byte
// is one column). Every method appends and returns the builder.
class EscPosBuilder
{
public:
    explicit EscPosBuilder(int width) : m_width(width) {}

    // 32 columns on 58 mm paper, 48 on every other design.
    static int columnsFor(const QString &design);

    EscPosBuilder &raw(const QByteArray &bytes);
    EscPosBuilder &init();           // ESC @, then the code page
    EscPosBuilder &selectCodePage(); // ESC t 22
    EscPosBuilder &align(int n);     // 0 left, 1 centre, 2 right
    EscPosBuilder &bold(bool on);
    EscPosBuilder &size(int n); // GS !: 17 double width and height, 0 normal
    EscPosBuilder &feed(int n = 1);
    EscPosBuilder &rule();
    EscPosBuilder &text(const QString &line);
    // One line: the left text, blanks, the right text (mirrored when `rightToLeft`); at least
    // one blank between them, nothing cut when they do not fit.
    EscPosBuilder &columns(const QString &left, const QString &right, bool rightToLeft);

    int width() const { return m_width; }
    const QByteArray &out() const { return m_bytes; }

private:
    int m_width;
    QByteArray m_bytes;
};
