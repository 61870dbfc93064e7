#include "host/print/engine/MarkupBounds.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

enum class Kind { Spacing, Length, Span };

std::optional<Kind> kindOf(const QString &attribute)
{
    const QString name = attribute.toLower();
    if (name == QLatin1String("cellspacing") || name == QLatin1String("cellpadding") || name == QLatin1String("border"))
        return Kind::Spacing;
    if (name == QLatin1String("width") || name == QLatin1String("height"))
        return Kind::Length;
    if (name == QLatin1String("colspan") || name == QLatin1String("rowspan"))
        return Kind::Span;
    return std::nullopt;
}

// What an attribute's value becomes: itself when Qt would not read it as a number or reads
// one within the bound, the bound when past it, nothing when the number is no number.
// `written` is the value without its quotes.
std::optional<QString> boundedValue(Kind kind, const QString &written)
{
    // Qt reads these with QString::toDouble (toInt for spans), a width also as "<n>%".
    const QString text = written.trimmed();
    bool ok = false;
    bool percent = false;
    double number = text.toDouble(&ok);
    if (!ok && kind == Kind::Length && text.endsWith(QLatin1Char('%'))) {
        number = text.chopped(1).toDouble(&ok);
        percent = ok;
    }
    if (!ok)
        return written; // Qt ignores it as well
    if (std::isnan(number))
        return std::nullopt;
    double low = 0;
    double high = MarkupBounds::MaxSpacingPx;
    if (kind == Kind::Length)
        high = percent ? 100.0 : MarkupBounds::MaxLengthPx;
    if (kind == Kind::Span) {
        low = 1;
        high = MarkupBounds::MaxSpan;
    }
    if (number >= low && number <= high)
        return written;
    const double clamped = std::clamp(number, low, high);
    return QString::number(kind == Kind::Span ? std::floor(clamped) : clamped) + (percent ? QStringLiteral("%") : QString());
}

// One start tag with its attributes; a quoted value may hold '>'.
const QRegularExpression &startTag()
{
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z][A-Za-z0-9]*+(?:[^>\"']++|\"[^\"]*+\"|'[^']*+')*+>"));
    return tag;
}

const QRegularExpression &attribute()
{
    static const QRegularExpression pair(
        QStringLiteral("(\\s)([A-Za-z_:][-A-Za-z0-9_:.]*+)(\\s*=\\s*)(\"[^\"]*+\"|'[^']*+'|[^\\s\"'>]++)"));
    return pair;
}

// The tag with its size attributes bounded, or nothing when it needs no change.
std::optional<QString> boundedTag(const QString &tag)
{
    QString out;
    qsizetype from = 0;
    bool changed = false;
    auto pairs = attribute().globalMatch(tag);
    while (pairs.hasNext()) {
        const QRegularExpressionMatch pair = pairs.next();
        const std::optional<Kind> kind = kindOf(pair.captured(2));
        if (!kind)
            continue;
        const QString quoted = pair.captured(4);
        const bool hasQuotes = quoted.startsWith(QLatin1Char('"')) || quoted.startsWith(QLatin1Char('\''));
        const QString written = hasQuotes ? quoted.mid(1, quoted.size() - 2) : quoted;
        const std::optional<QString> value = boundedValue(*kind, written);
        if (value && *value == written)
            continue;
        changed = true;
        out.append(QStringView(tag).mid(from, pair.capturedStart() - from));
        if (value) {
            const QChar quote = hasQuotes ? quoted.front() : QLatin1Char('"');
            out.append(pair.capturedView(1)).append(pair.capturedView(2)).append(QLatin1Char('=')).append(quote);
            out.append(*value).append(quote);
        } else {
            out.append(pair.capturedView(1)); // the attribute goes, its leading space stays
        }
        from = pair.capturedEnd();
    }
    if (!changed)
        return std::nullopt;
    out.append(QStringView(tag).mid(from));
    return out;
}

} // namespace

QString MarkupBounds::bounded(const QString &html)
{
    QString out;
    qsizetype from = 0;
    auto tags = startTag().globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        const std::optional<QString> bounded = boundedTag(tag.captured());
        if (!bounded)
            continue;
        if (out.isEmpty())
            out.reserve(html.size());
        out.append(QStringView(html).mid(from, tag.capturedStart() - from));
        out.append(*bounded);
        from = tag.capturedEnd();
    }
    if (from == 0)
        return html;
    out.append(QStringView(html).mid(from));
    return out;
}
