/*
 * Collects printer commands and encoded text in one growing byte array. Settings such as
 * alignment, bold and size stay in force in the printer until the next command changes them, so
 * callers must switch them back themselves. text() and columns() end their line with a line feed,
 * while the setting commands print nothing.
 */
#include "app/printing/EscPosBuilder.h"

#include "app/printing/CodePage864.h"
#include "app/printing/PrinterText.h"

#include <algorithm>

namespace {

constexpr char Esc = 27;
constexpr char Gs = 29;
constexpr char LineFeed = 10;

} // namespace

int EscPosBuilder::columnsFor(const QString &design)
{
    return design == QLatin1String("thermal_58") ? 32 : 48;
}

EscPosBuilder &EscPosBuilder::raw(const QByteArray &bytes)
{
    m_bytes += bytes;
    return *this;
}

EscPosBuilder &EscPosBuilder::init()
{
    m_bytes.append(Esc).append('@');
    return selectCodePage();
}

EscPosBuilder &EscPosBuilder::selectCodePage()
{
    m_bytes.append(Esc).append('t').append(char(CodePage864::EscPosNumber));
    return *this;
}

EscPosBuilder &EscPosBuilder::align(int n)
{
    m_bytes.append(Esc).append('a').append(char(n));
    return *this;
}

EscPosBuilder &EscPosBuilder::bold(bool on)
{
    m_bytes.append(Esc).append('E').append(char(on ? 1 : 0));
    return *this;
}

// The upper four bits widen and the lower four heighten: 17 is 0x11, double in both. rule() and
// columns() count normal-width characters, so they need size 0.
EscPosBuilder &EscPosBuilder::size(int n)
{
    m_bytes.append(Gs).append('!').append(char(n));
    return *this;
}

EscPosBuilder &EscPosBuilder::feed(int n)
{
    m_bytes += QByteArray(std::max(n, 0), LineFeed);
    return *this;
}

EscPosBuilder &EscPosBuilder::rule()
{
    return text(QString(m_width, u'-'));
}

EscPosBuilder &EscPosBuilder::text(const QString &line)
{
    m_bytes += PrinterText::encode(line).bytes;
    m_bytes += LineFeed;
    return *this;
}

EscPosBuilder &EscPosBuilder::columns(const QString &left, const QString &right, bool rightToLeft)
{
    const PrinterText first = PrinterText::encode(left);
    const PrinterText second = PrinterText::encode(right);
    // With 32 columns, texts of 10 and 8 get 14 blanks. Texts of 20 and 15 would get -3, so one
    // blank is used and the line runs past the paper's width.
    const QByteArray gap(std::max(1, m_width - first.cols - second.cols), ' ');
    m_bytes += rightToLeft ? second.bytes + gap + first.bytes : first.bytes + gap + second.bytes;
    m_bytes += LineFeed;
    return *this;
}
