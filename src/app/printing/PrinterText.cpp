#include "app/printing/PrinterText.h"

#include "app/printing/ArabicLetterForms.h"
#include "app/printing/CodePage864.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <optional>

namespace {

using Joining = ArabicLetterForms::Joining;

// Bidirectional classes, as the Unicode bidirectional algorithm names them; explicit
// embeddings and isolates are not used on receipts and count as boundary neutrals.
enum class Bidi { L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON };

struct Token
{
    char32_t codePoint = 0;
    std::optional<ArabicLetterForms> arabic;
    std::optional<char32_t> fallback; // a letter whose forms stand in when none of its own prints
    quint8 byte = '?';
    Bidi type = Bidi::ON;
    int level = 0;
};

bool dropped(char32_t c)
{
    return (c >= 0x064B && c <= 0x0652) || c == 0x0670 || c == 0x0640;
}

bool isAlef(char32_t c)
{
    return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627;
}

Bidi bidiClass(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirL: return Bidi::L;
    case QChar::DirR: return Bidi::R;
    case QChar::DirAL: return Bidi::AL;
    case QChar::DirEN: return Bidi::EN;
    case QChar::DirES: return Bidi::ES;
    case QChar::DirET: return Bidi::ET;
    case QChar::DirAN: return Bidi::AN;
    case QChar::DirCS: return Bidi::CS;
    case QChar::DirNSM: return Bidi::NSM;
    case QChar::DirB: return Bidi::B;
    case QChar::DirS: return Bidi::S;
    case QChar::DirWS: return Bidi::WS;
    case QChar::DirON: return Bidi::ON;
    default: return Bidi::BN;
    }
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
            token.type = bidiClass(token.codePoint);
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
        token.type = Bidi::AL;
    }
}

bool isNeutral(Bidi type)
{
    return type == Bidi::B || type == Bidi::S || type == Bidi::WS || type == Bidi::ON || type == Bidi::BN;
}

// The strong direction a resolved type stands for in the neutral rules: numbers count as
// right-to-left; neutrals have none.
std::optional<Bidi> strongOf(Bidi type)
{
    if (type == Bidi::L)
        return Bidi::L;
    if (type == Bidi::R || type == Bidi::AL || type == Bidi::EN || type == Bidi::AN)
        return Bidi::R;
    return std::nullopt;
}

// The weak-type rules of the bidirectional algorithm over one line at one level: marks take
// their base's type, numbers after Arabic letters are Arabic numbers, separators between
// numbers join them, terminators join the European number they touch, the rest is neutral.
void resolveWeak(QList<Token> &tokens, Bidi sos)
{
    Bidi previous = sos;
    for (Token &token : tokens) {
        if (token.type == Bidi::NSM)
            token.type = previous;
        previous = token.type;
    }
    Bidi strong = sos;
    for (Token &token : tokens) {
        if (token.type == Bidi::L || token.type == Bidi::R || token.type == Bidi::AL)
            strong = token.type;
        else if (token.type == Bidi::EN && strong == Bidi::AL)
            token.type = Bidi::AN;
    }
    for (Token &token : tokens)
        if (token.type == Bidi::AL)
            token.type = Bidi::R;
    for (qsizetype i = 1; i + 1 < tokens.size(); ++i) {
        const Bidi before = tokens[i - 1].type;
        const Bidi after = tokens[i + 1].type;
        Bidi &type = tokens[i].type;
        if (type == Bidi::ES && before == Bidi::EN && after == Bidi::EN)
            type = Bidi::EN;
        else if (type == Bidi::CS && before == after && (before == Bidi::EN || before == Bidi::AN))
            type = before;
    }
    for (qsizetype i = 0; i < tokens.size();) {
        if (tokens[i].type != Bidi::ET) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < tokens.size() && tokens[end].type == Bidi::ET)
            ++end;
        const bool touches = (i > 0 && tokens[i - 1].type == Bidi::EN) || (end < tokens.size() && tokens[end].type == Bidi::EN);
        for (qsizetype k = i; k < end; ++k)
            tokens[k].type = touches ? Bidi::EN : Bidi::ON;
        i = end;
    }
    for (Token &token : tokens)
        if (token.type == Bidi::ES || token.type == Bidi::ET || token.type == Bidi::CS)
            token.type = Bidi::ON;
    strong = sos;
    for (Token &token : tokens) {
        if (token.type == Bidi::L || token.type == Bidi::R)
            strong = token.type;
        else if (token.type == Bidi::EN && strong == Bidi::L)
            token.type = Bidi::L;
    }
}

char32_t closingOf(char32_t c)
{
    switch (c) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    default: return 0;
    }
}

// Paired brackets take one direction together: the line's when their content has a strong
// token of it, else the content's own when the text before the opening bracket agrees.
void resolveBrackets(QList<Token> &tokens, Bidi line)
{
    QList<std::pair<qsizetype, qsizetype>> pairs;
    QList<qsizetype> open;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].type != Bidi::ON)
            continue;
        const char32_t c = tokens[i].codePoint;
        if (closingOf(c)) {
            open.append(i);
        } else if (c == ')' || c == ']' || c == '}') {
            for (qsizetype k = open.size() - 1; k >= 0; --k)
                if (closingOf(tokens[open[k]].codePoint) == c) {
                    pairs.append({open[k], i});
                    open.resize(k);
                    break;
                }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto &[first, last] : pairs) {
        bool sameAsLine = false;
        bool opposite = false;
        for (qsizetype k = first + 1; k < last; ++k)
            if (const std::optional<Bidi> strong = strongOf(tokens[k].type))
                (*strong == line ? sameAsLine : opposite) = true;
        Bidi resolved = line;
        if (!sameAsLine && !opposite)
            continue;
        if (!sameAsLine) {
            Bidi context = line;
            for (qsizetype k = first - 1; k >= 0; --k)
                if (const std::optional<Bidi> strong = strongOf(tokens[k].type)) {
                    context = *strong;
                    break;
                }
            resolved = context == line ? line : context;
        }
        tokens[first].type = resolved;
        tokens[last].type = resolved;
    }
}

// A run of neutrals between two strong sides of one direction takes it, otherwise the
// line's; the ends of the line count as the line's direction.
void resolveNeutrals(QList<Token> &tokens, Bidi line)
{
    for (qsizetype i = 0; i < tokens.size();) {
        if (!isNeutral(tokens[i].type)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < tokens.size() && isNeutral(tokens[end].type))
            ++end;
        const Bidi before = i > 0 ? strongOf(tokens[i - 1].type).value_or(line) : line;
        const Bidi after = end < tokens.size() ? strongOf(tokens[end].type).value_or(line) : line;
        const Bidi resolved = before == after ? before : line;
        for (qsizetype k = i; k < end; ++k)
            tokens[k].type = resolved;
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
    // A line with any right-to-left letter is a right-to-left line: receipt lines are
    // labels of the shop's language with names and numbers in them.
    const bool rightToLeft = std::any_of(tokens.cbegin(), tokens.cend(),
                                         [](const Token &t) { return t.type == Bidi::R || t.type == Bidi::AL; });
    const Bidi line = rightToLeft ? Bidi::R : Bidi::L;
    const int base = rightToLeft ? 1 : 0;
    QList<Bidi> original;
    original.reserve(tokens.size());
    for (const Token &token : std::as_const(tokens))
        original.append(token.type);
    resolveWeak(tokens, line);
    resolveBrackets(tokens, line);
    resolveNeutrals(tokens, line);

    int highest = base;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Token &token = tokens[i];
        if (base == 0)
            token.level = token.type == Bidi::R ? 1 : token.type == Bidi::AN || token.type == Bidi::EN ? 2 : 0;
        else
            token.level = token.type == Bidi::R ? 1 : 2;
        highest = std::max(highest, token.level);
    }
    // Blanks at the end of the line go back to the line's level.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        const Bidi type = original[i];
        if (type != Bidi::WS && type != Bidi::S && type != Bidi::BN)
            break;
        tokens[i].level = base;
    }
    for (int level = highest; level >= 1; --level) {
        for (qsizetype i = 0; i < tokens.size();) {
            if (tokens[i].level < level) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < tokens.size() && tokens[end].level >= level)
                ++end;
            std::reverse(tokens.begin() + i, tokens.begin() + end);
            i = end;
        }
    }

    PrinterText result;
    result.bytes.reserve(tokens.size());
    for (const Token &token : std::as_const(tokens)) {
        quint8 byte = token.byte;
        // Brackets and the like on a right-to-left level print as their mirror image.
        if (!token.arabic && token.level % 2 == 1) {
            const char32_t mirror = QChar::mirroredChar(token.codePoint);
            if (mirror != token.codePoint)
                byte = CodePage864::byteFor(mirror).value_or(byte);
        }
        result.bytes.append(char(byte));
    }
    result.cols = int(result.bytes.size());
    return result;
}
