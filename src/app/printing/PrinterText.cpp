#include "app/printing/PrinterText.h"

#include "app/printing/ArabicLetterForms.h"
#include "app/printing/CodePage864.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace {

using Joining = ArabicLetterForms::Joining;
enum class Direction { Neutral, LeftToRight, RightToLeft };

struct Token
{
    char32_t codePoint = 0;
    std::optional<ArabicLetterForms> arabic;
    std::optional<char32_t> fallback; // a letter whose forms stand in when none of its own prints
    quint8 byte = '?';
    Direction direction = Direction::Neutral;
};

bool dropped(char32_t c)
{
    return (c >= 0x064B && c <= 0x0652) || c == 0x0670 || c == 0x0640;
}

bool isAlef(char32_t c)
{
    return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627;
}

// Arabic-Indic digits are written most significant first, as Latin digits are: they keep
// their order inside a right-to-left line.
bool isArabicDigit(char32_t c)
{
    return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

Direction directionOf(char32_t c)
{
    if (isArabicDigit(c))
        return Direction::LeftToRight;
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0xFE70 && c <= 0xFEFF))
        return Direction::RightToLeft;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return Direction::LeftToRight;
    return Direction::Neutral;
}

// The code page has no form of alef with hamza below outside lam-alef, and only the initial
// form of yeh with hamza: the nearest letters print instead of "?".
std::optional<char32_t> fallbackLetter(char32_t c)
{
    if (c == 0x0625)
        return 0x0627;
    if (c == 0x0626)
        return 0x0649;
    return std::nullopt;
}

char32_t mirrored(char32_t c)
{
    switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    case '<': return '>';
    case '>': return '<';
    case 0x00AB: return 0x00BB;
    case 0x00BB: return 0x00AB;
    default: return c;
    }
}

std::optional<quint8> formByte(const ArabicLetterForms &letter, ArabicLetterForms::Form wanted)
{
    using F = ArabicLetterForms::Form;
    static const QList<F> chains[4]{{F::Isolated}, {F::Final, F::Isolated}, {F::Initial, F::Isolated}, {F::Medial, F::Initial, F::Isolated}};
    for (const F form : chains[wanted]) {
        if (const char32_t code = letter.forms[form]) {
            if (const std::optional<quint8> byte = CodePage864::byteFor(code))
                return byte;
        }
    }
    return std::nullopt;
}

QList<Token> tokenize(const QList<uint> &codePoints)
{
    QList<Token> tokens;
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        const char32_t c = codePoints[i];
        Token token;
        token.codePoint = c;
        if (c == ArabicLetterForms::Lam && i + 1 < codePoints.size() && isAlef(codePoints[i + 1])) {
            token.arabic = ArabicLetterForms::lamAlef(codePoints[++i]);
        } else {
            token.arabic = ArabicLetterForms::of(c);
            token.fallback = fallbackLetter(c);
        }
        tokens.append(token);
    }
    return tokens;
}

void shape(QList<Token> &tokens)
{
    const auto joining = [&](qsizetype i) { return tokens[i].arabic ? tokens[i].arabic->joining : Joining::None; };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Token &token = tokens[i];
        if (!token.arabic) {
            const std::optional<quint8> byte = CodePage864::byteFor(token.codePoint);
            token.byte = byte.value_or('?');
            token.direction = directionOf(token.codePoint);
            continue;
        }
        const Joining self = joining(i);
        const bool joinsPrevious = i > 0 && joining(i - 1) == Joining::Dual && self != Joining::None;
        const bool joinsNext = i + 1 < tokens.size() && self == Joining::Dual && joining(i + 1) != Joining::None;
        const auto form = joinsPrevious && joinsNext ? ArabicLetterForms::Medial
                        : joinsPrevious              ? ArabicLetterForms::Final
                        : joinsNext                  ? ArabicLetterForms::Initial
                                                     : ArabicLetterForms::Isolated;
        std::optional<quint8> byte = formByte(*token.arabic, form);
        if (!byte && token.fallback)
            byte = formByte(*ArabicLetterForms::of(*token.fallback), form);
        token.byte = byte.value_or('?');
        token.direction = Direction::RightToLeft;
    }
}

// A neutral between two strong tokens of one direction takes it; between different
// directions it takes the line's, so "12.00 ر.س" keeps its blank between amount and currency.
// At the ends of the line a neutral takes its one strong neighbour.
void resolveNeutrals(QList<Token> &tokens, Direction line)
{
    qsizetype i = 0;
    while (i < tokens.size()) {
        if (tokens[i].direction != Direction::Neutral) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < tokens.size() && tokens[end].direction == Direction::Neutral)
            ++end;
        // Neutral here stands for "no strong neighbour on that side".
        const Direction before = i > 0 ? tokens[i - 1].direction : Direction::Neutral;
        const Direction after = end < tokens.size() ? tokens[end].direction : Direction::Neutral;
        Direction resolved = Direction::LeftToRight;
        if (before != Direction::Neutral && after != Direction::Neutral)
            resolved = before == after ? before : line;
        else if (before != Direction::Neutral)
            resolved = before;
        else if (after != Direction::Neutral)
            resolved = after;
        for (qsizetype k = i; k < end; ++k)
            tokens[k].direction = resolved;
        i = end;
    }
}

} // namespace

PrinterText PrinterText::encode(const QString &text)
{
    QList<uint> codePoints = text.toUcs4();
    codePoints.removeIf([](uint c) { return dropped(c); });
    QList<Token> tokens = tokenize(codePoints);
    shape(tokens);
    const bool rightToLeft = std::any_of(tokens.cbegin(), tokens.cend(), [](const Token &t) { return t.direction == Direction::RightToLeft; });
    resolveNeutrals(tokens, rightToLeft ? Direction::RightToLeft : Direction::LeftToRight);

    QList<QByteArray> runs;
    QList<Direction> directions;
    for (const Token &token : std::as_const(tokens)) {
        if (directions.isEmpty() || directions.constLast() != token.direction) {
            runs.append(QByteArray());
            directions.append(token.direction);
        }
        quint8 byte = token.byte;
        if (token.direction == Direction::RightToLeft && !token.arabic)
            byte = CodePage864::byteFor(mirrored(token.codePoint)).value_or(byte);
        runs.last().append(char(byte));
    }
    for (qsizetype r = 0; r < runs.size(); ++r) {
        if (directions[r] == Direction::RightToLeft)
            std::reverse(runs[r].begin(), runs[r].end());
    }
    if (rightToLeft)
        std::reverse(runs.begin(), runs.end());

    PrinterText result;
    for (const QByteArray &run : std::as_const(runs))
        result.bytes += run;
    result.cols = int(result.bytes.size());
    return result;
}
