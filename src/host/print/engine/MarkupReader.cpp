/*
 * Builds the node tree in one forward pass, with `i` at the next unread character and `current` at
 * the innermost open element. Each turn of the loop consumes one text run, doctype, end tag or
 * start tag. New nodes hang under `current`, starting from a temporary `#document` root that lets
 * text and doctype stand outside the document element. Whatever breaks the expected form returns
 * an empty Result at once, so a caller gets a whole tree or none. At the end the `html` element is
 * taken out of the temporary root and handed over with the collected style text.
 */
#include "host/print/engine/MarkupReader.h"

#include <QSet>

namespace {

// Elements without an end tag.
bool isVoid(const QString &tag)
{
    return tag == QLatin1String("meta") || tag == QLatin1String("hr") || tag == QLatin1String("img") || tag == QLatin1String("br");
}

// Appends to `out` as it goes, so after false it may hold half a text; the callers then drop the
// whole result.
bool decodeEntities(QStringView in, QString &out)
{
    out.reserve(out.size() + in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        const qsizetype end = in.indexOf(QLatin1Char(';'), i);
        // An ampersand must be written as an entity: without a semicolon within ten characters the
        // text is refused. The longest name accepted below, `&middot;`, has its semicolon at
        // distance 7.
        if (end < 0 || end - i > 10)
            return false;
        const QStringView name = in.mid(i + 1, end - i - 1);
        if (name == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (name == QLatin1String("#39"))
            out += QLatin1Char('\'');
        else if (name == QLatin1String("middot"))
            out += QChar(0x00B7);
        else if (name == QLatin1String("nbsp"))
            out += QChar(0x00A0);
        else
            return false;
        // The loop's own increment then steps past the semicolon: in `a&lt;b` `i` goes from 1 to 4
        // and reading resumes at 5.
        i = end;
    }
    return true;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

} // namespace

MarkupReader::Result MarkupReader::read(const QString &html)
{
    static const QSet<QString> known = {"html", "head", "meta", "title", "style", "body", "div", "b", "strong", "table",
                                        "thead", "tbody", "tr", "td", "th", "hr", "img", "br"};
    Result result;
    auto root = std::make_unique<MarkupNode>();
    root->tag = QStringLiteral("#document");
    MarkupNode *current = root.get();
    const QStringView in(html);
    qsizetype i = 0;
    const qsizetype n = in.size();
    while (i < n) {
        if (in.at(i) != QLatin1Char('<')) {
            const qsizetype next = in.indexOf(QLatin1Char('<'), i);
            const qsizetype end = next < 0 ? n : next;
            auto text = std::make_unique<MarkupNode>();
            if (!decodeEntities(in.mid(i, end - i), text->text))
                return {};
            text->parent = current;
            // Several style elements add up to one sheet, title text is dropped, and other text
            // becomes a node even when it is only white space.
            if (current->tag == QLatin1String("style"))
                result.styleSheet += text->text;
            else if (current->tag != QLatin1String("title"))
                current->children.push_back(std::move(text));
            i = end;
            continue;
        }
        if (in.mid(i, 2) == QLatin1String("<!")) {
            // Only the doctype; a comment could hide anything.
            if (in.mid(i, 9).compare(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive) != 0)
                return {};
            const qsizetype close = in.indexOf(QLatin1Char('>'), i);
            if (close < 0)
                return {};
            i = close + 1;
            continue;
        }
        const bool closing = i + 1 < n && in.at(i + 1) == QLatin1Char('/');
        qsizetype p = i + (closing ? 2 : 1);
        const qsizetype nameStart = p;
        while (p < n && isNameChar(in.at(p)))
            ++p;
        const QString tag = in.mid(nameStart, p - nameStart).toString().toLower();
        // An empty name fails here too, so a bare `<` in text gives no tree.
        if (!known.contains(tag))
            return {};
        if (closing) {
            // An end tag must name the innermost open element. The root's `#document` can never be
            // read as a name, so `current` cannot climb above the root to a null parent.
            if (p >= n || in.at(p) != QLatin1Char('>') || current->tag != tag)
                return {};
            current = const_cast<MarkupNode *>(current->parent);
            i = p + 1;
            continue;
        }
        auto element = std::make_unique<MarkupNode>();
        element->tag = tag;
        for (;;) {
            while (p < n && in.at(p).isSpace())
                ++p;
            if (p >= n)
                return {};
            if (in.at(p) == QLatin1Char('>'))
                break;
            if (in.at(p) == QLatin1Char('/') && p + 1 < n && in.at(p + 1) == QLatin1Char('>')) {
                // Leaves `p` on the `>` as the plain ending does, so one step past it serves both.
                // The slash closes nothing by itself: isVoid decides whether the element stays
                // open.
                ++p;
                break;
            }
            const qsizetype attrStart = p;
            while (p < n && isNameChar(in.at(p)))
                ++p;
            // Demands `name="` without spaces and refuses attributes that have no value. The test
            // for an empty name also keeps the loop from standing still on a stray character.
            if (p == attrStart || p + 1 >= n || in.at(p) != QLatin1Char('=') || in.at(p + 1) != QLatin1Char('"'))
                return {};
            const QString name = in.mid(attrStart, p - attrStart).toString().toLower();
            const qsizetype valueStart = p + 2;
            const qsizetype valueEnd = in.indexOf(QLatin1Char('"'), valueStart);
            if (valueEnd < 0)
                return {};
            QString value;
            if (!decodeEntities(in.mid(valueStart, valueEnd - valueStart), value))
                return {};
            // A repeated attribute replaces the earlier value.
            element->attributes.insert(name, value);
            p = valueEnd + 1;
        }
        element->parent = current;
        // Taken before the move; the node stays at this address when the vector of children grows.
        MarkupNode *added = element.get();
        current->children.push_back(std::move(element));
        if (!isVoid(tag))
            current = added;
        i = p + 1;
    }
    // An element still open at the end leaves `current` below the root.
    if (current != root.get() || root->children.empty())
        return {};
    // The document element, past any text around it.
    for (auto &child : root->children) {
        if (child->tag == QLatin1String("html")) {
            // The temporary root dies on return, so the link to it must be cleared.
            child->parent = nullptr;
            result.root = std::move(child);
            return result;
        }
    }
    return {};
}
