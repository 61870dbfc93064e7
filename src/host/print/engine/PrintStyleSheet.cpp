/*
 * Reads a small part of CSS into a flat list of rules and works out which declarations an element
 * ends up with. parse() cuts the text at its braces and refuses the sheet at the first construct
 * it cannot represent. declarations() matches the rules against an element and its ancestors, lets
 * stronger rules overwrite weaker ones in a map, and lays the style attribute on top. The part
 * that comes from the sheet is cached by path, so parse() has to run before the first lookup: it
 * does not empty that cache.
 */
#include "host/print/engine/PrintStyleSheet.h"

#include <algorithm>

namespace {

// A missing side copies its opposite: "2px 1px" gives 2px 1px 2px 1px, and with three values the
// left repeats the right. Values past the fourth are dropped.
QStringList sides(const QString &value)
{
    QStringList parts = value.simplified().split(QLatin1Char(' '));
    if (parts.size() == 1)
        return {parts[0], parts[0], parts[0], parts[0]};
    if (parts.size() == 2)
        return {parts[0], parts[1], parts[0], parts[1]};
    if (parts.size() == 3)
        return {parts[0], parts[1], parts[2], parts[1]};
    return parts.mid(0, 4);
}

} // namespace

// An insert replaces the entry already there, so callers must pass declarations weakest first:
// `padding-top:4px` followed by `padding:2px` ends with 2px at the top.
void PrintStyleSheet::expand(const QString &property, const QString &value, QMap<QString, QString> &into)
{
    if (property == QLatin1String("padding") || property == QLatin1String("margin")) {
        const QStringList four = sides(value);
        if (four.size() != 4) {
            into.insert(property, value); // kept whole: the layout refuses it
            return;
        }
        const char *names[] = {"-top", "-right", "-bottom", "-left"};
        for (int i = 0; i < 4; ++i)
            into.insert(property + QLatin1String(names[i]), four.at(i));
        return;
    }
    if (property == QLatin1String("border")) {
        for (const char *side : {"-top", "-right", "-bottom", "-left"})
            into.insert(property + QLatin1String(side), value);
        return;
    }
    into.insert(property, value);
}

// Cuts at ';' and then at the first ':', so a value may hold colons but no semicolons. On false,
// `into` may already hold the declarations before the bad one; both callers then ignore it.
bool PrintStyleSheet::parseDeclarations(const QString &text, QList<std::pair<QString, QString>> &into)
{
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            if (part.trimmed().isEmpty())
                continue;
            return false;
        }
        const QString value = part.mid(colon + 1).trimmed();
        if (value.contains(QLatin1String("!important")))
            return false;
        into.append({part.left(colon).trimmed().toLower(), value});
    }
    return true;
}

bool PrintStyleSheet::parse(const QString &css)
{
    qsizetype i = 0;
    int order = 0;
    while (true) {
        const qsizetype open = css.indexOf(QLatin1Char('{'), i);
        if (open < 0)
            return css.mid(i).trimmed().isEmpty();
        const qsizetype close = css.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            return false;
        const QString selectors = css.mid(i, open - i).trimmed();
        const QString body = css.mid(open + 1, close - open - 1);
        i = close + 1;
        // A second '{' before the first '}' means nested rules, as in `@media print { td {`. The
        // cut at the first '}' is wrong for them, so this test comes before the at-rules are
        // looked at.
        if (body.contains(QLatin1Char('{')))
            return false;
        // Page rules are for printing dialogs of browsers; the renderer sets the page itself.
        if (selectors.startsWith(QLatin1String("@page")))
            continue;
        if (selectors.startsWith(QLatin1Char('@')))
            return false;
        QList<std::pair<QString, QString>> declarations;
        if (!parseDeclarations(body, declarations))
            return false;
        // A group becomes one rule per selector, because `td, .num` needs specificity 1 for the
        // first and 100 for the second.
        for (const QString &selector : selectors.split(QLatin1Char(','))) {
            Rule rule;
            for (const QString &part : selector.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                Simple simple;
                const qsizetype dot = part.indexOf(QLatin1Char('.'));
                simple.tag = (dot < 0 ? part : part.left(dot)).toLower();
                simple.cls = dot < 0 ? QString() : part.mid(dot + 1);
                if (simple.cls.contains(QLatin1Char('.')) || simple.cls.contains(QLatin1Char(':')) || simple.tag.contains(QLatin1Char(':'))
                    || simple.tag.contains(QLatin1Char('>')) || simple.tag.contains(QLatin1Char('*')) || simple.tag.contains(QLatin1Char('#'))
                    || simple.tag.contains(QLatin1Char('[')))
                    return false;
                // `.items th` counts 100 + 1 = 101 and so beats a plain `th` with 1, wherever the
                // two stand in the sheet.
                rule.specificity += (simple.cls.isEmpty() ? 0 : 100) + (simple.tag.isEmpty() ? 0 : 1);
                rule.chain.append(simple);
            }
            if (rule.chain.isEmpty())
                return false;
            rule.order = order++;
            rule.declarations = declarations;
            m_rules.append(rule);
        }
    }
}

bool PrintStyleSheet::matches(const Simple &simple, const MarkupNode &node)
{
    if (!simple.tag.isEmpty() && simple.tag != node.tag)
        return false;
    return simple.cls.isEmpty() || node.classes().contains(simple.cls);
}

bool PrintStyleSheet::matches(const Rule &rule, const MarkupNode &node)
{
    if (!matches(rule.chain.constLast(), node))
        return false;
    // Taking the nearest matching ancestor leaves the largest number of ancestors for the parts
    // further left, so the walk never has to go back and try another one.
    const MarkupNode *ancestor = node.parent;
    for (qsizetype k = rule.chain.size() - 2; k >= 0; --k) {
        while (ancestor && !matches(rule.chain.at(k), *ancestor))
            ancestor = ancestor->parent;
        if (!ancestor)
            return false;
        ancestor = ancestor->parent;
    }
    return true;
}

QMap<QString, QString> PrintStyleSheet::declarations(const MarkupNode &node) const
{
    // The key runs from the element up to the root, for example `td.num/tr./table.items/`.
    // Selectors test nothing but tags and classes, so equal keys give equal results; a new kind of
    // selector would have to become part of the key.
    QString path;
    for (const MarkupNode *at = &node; at; at = at->parent) {
        path += at->tag;
        path += QLatin1Char('.');
        path += at->attribute(QStringLiteral("class"));
        path += QLatin1Char('/');
    }
    auto cached = m_byPath.find(path);
    if (cached == m_byPath.end())
        cached = m_byPath.insert(path, sheetDeclarations(node));
    if (!node.attributes.contains(QStringLiteral("style")))
        return *cached;
    // Works on a copy, so that one element's style attribute does not leak into the cached entry
    // that others on the same path share.
    QMap<QString, QString> out = *cached;
    QList<std::pair<QString, QString>> inline_;
    if (parseDeclarations(node.attribute(QStringLiteral("style")), inline_)) {
        for (const auto &[property, value] : inline_)
            expand(property, value, out);
    } else {
        out.insert(QStringLiteral("style"), node.attribute(QStringLiteral("style"))); // unreadable: the layout refuses it
    }
    return out;
}

QMap<QString, QString> PrintStyleSheet::sheetDeclarations(const MarkupNode &node) const
{
    QList<const Rule *> matched;
    for (const Rule &rule : m_rules) {
        if (matches(rule, node))
            matched.append(&rule);
    }
    // Weakest rule first, because expand() lets the later one overwrite.
    std::stable_sort(matched.begin(), matched.end(), [](const Rule *a, const Rule *b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
    QMap<QString, QString> out;
    for (const Rule *rule : matched) {
        for (const auto &[property, value] : rule->declarations)
            expand(property, value, out);
    }
    return out;
}
