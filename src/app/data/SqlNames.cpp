/*
 * Decides by character scans whether a table, column, key expression or operator may become part
 * of SQL text. The checks build on one identifier scan: a column is up to three dotted
 * identifiers, a table is one identifier with an optional alias, and a key expression is tried as
 * a column first. The is-functions only answer, the require-functions throw an AppError, and
 * requireOperator also hands back the spelling to write into the statement.
 */
#include "app/data/SqlNames.h"

#include "app/core/AppError.h"

#include <QStringList>

#include <array>

namespace sqlnames {

namespace {

// Hand-written scanners: these run for every clause of every statement, so no regex here.
bool isIdentifierChars(QStringView name)
{
    // Refusing the empty name here also keeps name.front() below valid.
    if (name.isEmpty() || name.size() > 64)
        return false;
    // 1: may start a name, 2: may follow inside it.
    static constexpr auto kinds = [] {
        // Built at compile time. A digit holds only bit 2, so "x2" passes and "2x" is refused at
        // its first character; a character left at 0 is refused in any position.
        std::array<quint8, 128> table{};
        for (int c = 'a'; c <= 'z'; ++c)
            table[c] = table[c - 'a' + 'A'] = 1 | 2;
        table['_'] = 1 | 2;
        for (int c = '0'; c <= '9'; ++c)
            table[c] = 2;
        return table;
    }();
    const char16_t first = name.front().unicode();
    // The bound is tested before the look-up because the table has only 128 entries, so a letter
    // outside ASCII is refused without reading past its end.
    if (first >= 128 || !(kinds[first] & 1))
        return false;
    for (const QChar c : name) {
        if (c.unicode() >= 128 || !kinds[c.unicode()])
            return false;
    }
    return true;
}

[[noreturn]] void refuse(const char *what, const QString &name)
{
    // Both texts go in through one arg call, so a "%1" inside the refused name is shown as it
    // stands and not replaced.
    throw AppError(QStringLiteral("Invalid %1 name: %2").arg(QLatin1String(what), name),
                   QStringLiteral("INVALID_SQL_NAME"));
}

} // namespace

bool isIdentifier(const QString &name)
{
    return isIdentifierChars(name);
}

bool isColumn(const QString &name)
{
    // Most columns are a plain identifier ("id", "name"): one scan settles them.
    if (isIdentifierChars(name))
        return true;
    if (!name.contains(QLatin1Char('.')))
        return false;
    QStringView rest(name);
    for (int part = 0; part < 3; ++part) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QStringView piece = dot < 0 ? rest : rest.left(dot);
        const bool last = dot < 0;
        // A star counts only as the last piece after at least one dot: "p.*" passes, while
        // "p.*.id" is refused.
        const bool star = last && part > 0 && piece == QLatin1String("*");
        if (!star && !isIdentifierChars(piece))
            return false;
        if (last)
            return true;
        rest = rest.mid(dot + 1);
    }
    // Three pieces were read and another dot still followed, as in "a.b.c.d".
    return false;
}

bool isKeyExpression(const QString &expression)
{
    if (isColumn(expression))
        return true;
    if (expression.trimmed().isEmpty() || expression.size() > 200)
        return false;
    // A closing parenthesis lowers the depth inside its condition and then passes through the
    // character list below. "COALESCE(p.parent_id, p.id)" takes the depth from 0 to 1 and back to
    // 0, while ")(" is refused at its first character, at depth -1.
    int depth = 0;
    for (const QChar c : expression) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
        else if (!(c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(' ') ||
                   c == QLatin1Char(')') || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                   (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    }
    // A parenthesis left open ends above 0 and is refused.
    return depth == 0;
}

void requireKeyExpression(const QString &expression)
{
    if (!isKeyExpression(expression))
        refuse("column", expression);
}

bool isTable(const QString &name)
{
    // "products" or "products as p" (any case of AS, any run of blanks).
    if (isIdentifierChars(name))
        return true;
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    const QStringView table = QStringView(name).left(blank);
    // Dropping empty parts lets several blanks stand between the words. "products as p" leaves
    // "as" and "p"; "products p" leaves one word and is refused.
    const QStringList words = name.mid(blank).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return isIdentifierChars(table) && words.size() == 2 && words.at(0).compare(QLatin1String("as"), Qt::CaseInsensitive) == 0 &&
           isIdentifierChars(words.at(1));
}

void requireIdentifier(const QString &name)
{
    if (!isIdentifier(name))
        refuse("column", name);
}

void requireColumn(const QString &name)
{
    if (!isColumn(name))
        refuse("column", name);
}

void requireTable(const QString &name)
{
    if (!isTable(name))
        refuse("table", name);
}

QString requireOperator(const QString &op)
{
    static const QStringList symbols{QStringLiteral("="),  QStringLiteral("!="), QStringLiteral("<>"),
                                     QStringLiteral("<"),  QStringLiteral("<="), QStringLiteral(">"),
                                     QStringLiteral(">=")};
    if (op.size() == 1 && op.at(0) == QLatin1Char('='))
        return op; // by far the most common
    const QString trimmed = op.trimmed();
    if (symbols.contains(trimmed))
        return trimmed;
    // Case and inner blanks are levelled before the look-up, so "Not   Like" is answered as "not
    // like" and "is  not" as "IS NOT". The returned text is the checked one, not op.
    const QString words = trimmed.simplified().toUpper();
    if (words == QLatin1String("LIKE"))
        return QStringLiteral("like");
    if (words == QLatin1String("NOT LIKE"))
        return QStringLiteral("not like");
    static const QStringList keywords{QStringLiteral("IN"), QStringLiteral("NOT IN"), QStringLiteral("IS"),
                                      QStringLiteral("IS NOT")};
    if (keywords.contains(words))
        return words;
    throw AppError(QStringLiteral("Invalid operator: %1").arg(op), QStringLiteral("INVALID_SQL_NAME"));
}

void requireComparison(const QString &op)
{
    // Matched exactly, without trimming, because nothing is returned and the caller goes on with
    // its own text: " =" is refused.
    static const QStringList allowed{QStringLiteral("="), QStringLiteral("!="), QStringLiteral("<>"),
                                     QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                     QStringLiteral(">=")};
    if (!allowed.contains(op))
        throw AppError(QStringLiteral("Invalid operator: %1").arg(op), QStringLiteral("INVALID_SQL_NAME"));
}

} // namespace sqlnames
