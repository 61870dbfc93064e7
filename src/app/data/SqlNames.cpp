#include "app/data/SqlNames.h"

#include "app/core/AppError.h"

#include <QRegularExpression>
#include <QStringList>

namespace sqlnames {

namespace {

const QRegularExpression &identifierPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return pattern;
}

const QRegularExpression &tablePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}(\\s+(?i:as)\\s+[A-Za-z_][A-Za-z0-9_]{0,63})?$"));
    return pattern;
}

[[noreturn]] void refuse(const char *what, const QString &name)
{
    throw AppError(QStringLiteral("Invalid %1 name: %2").arg(QLatin1String(what), name),
                   QStringLiteral("INVALID_SQL_NAME"));
}

} // namespace

bool isIdentifier(const QString &name)
{
    return identifierPattern().match(name).hasMatch();
}

bool isColumn(const QString &name)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() > 3)
        return false;
    for (int i = 0; i < parts.size(); ++i) {
        const bool star = parts.at(i) == QLatin1String("*") && i == parts.size() - 1 && parts.size() > 1;
        if (!star && !isIdentifier(parts.at(i)))
            return false;
    }
    return true;
}

bool isTable(const QString &name)
{
    return tablePattern().match(name).hasMatch();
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
    const QString trimmed = op.trimmed();
    if (symbols.contains(trimmed))
        return trimmed;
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
    static const QStringList allowed{QStringLiteral("="), QStringLiteral("!="), QStringLiteral("<>"),
                                     QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                     QStringLiteral(">=")};
    if (!allowed.contains(op))
        throw AppError(QStringLiteral("Invalid operator: %1").arg(op), QStringLiteral("INVALID_SQL_NAME"));
}

} // namespace sqlnames
