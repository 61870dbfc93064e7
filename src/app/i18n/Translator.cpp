/*
 * Looks messages up in two tables, read from JSON resources in the constructor, and fills in their
 * parameters. t() and translate() end in translateIn(), which chooses the table and falls back,
 * then passes the text to fill(). The tables stay unchanged after construction and the language is
 * an atomic flag, so lookups need no lock.
 */
#include "app/i18n/Translator.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

// Stands outside the namespace below because Q_INIT_RESOURCE does not work inside one.
static void initI18nResources()
{
    // The tables live in this static library; pull its resources in explicitly.
    Q_INIT_RESOURCE(i18n);
}

namespace {

QHash<QString, QString> readTable(const QString &path)
{
    QHash<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("i18n: cannot read %s", qPrintable(path));
        return table;
    }
    // Malformed JSON gives an empty object and so an empty table, like an unreadable file; lookups
    // then fall back.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    table.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return table;
}

} // namespace

Translator::Translator()
{
    initI18nResources();
    m_ar = readTable(QStringLiteral(":/i18n/ar.json"));
    m_en = readTable(QStringLiteral(":/i18n/en.json"));
}

Translator &Translator::instance()
{
    static Translator translator;
    return translator;
}

QString Translator::locale() const
{
    return m_english.load() ? QStringLiteral("en") : QStringLiteral("ar");
}

void Translator::setLocale(const QString &locale)
{
    m_english.store(locale == QLatin1String("en"));
}

QString Translator::translate(const QString &key, const QVariantMap &params) const
{
    return translateIn(locale(), key, params);
}

QString Translator::translateIn(const QString &locale, const QString &key, const QVariantMap &params) const
{
    const QHash<QString, QString> &primary = table(locale);
    auto it = primary.constFind(key);
    if (it == primary.constEnd()) {
        // From here `it` belongs to the English table and must be compared with that table's end.
        it = m_en.constFind(key);
        if (it == m_en.constEnd())
            return fill(key, params);
    }
    return fill(*it, params);
}

bool Translator::contains(const QString &locale, const QString &key) const
{
    return table(locale).contains(key);
}

const QHash<QString, QString> &Translator::table(const QString &locale) const
{
    // As in setLocale(), anything but "en" means Arabic.
    return locale == QLatin1String("en") ? m_en : m_ar;
}

QString Translator::fill(const QString &message, const QVariantMap &params)
{
    if (params.isEmpty() || !message.contains(QLatin1Char('{')))
        return message;
    // With count = 3, "{count} of {total}" becomes "3 of {total}".
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QString result;
    result.reserve(message.size());
    qsizetype last = 0;
    auto matches = placeholder.globalMatch(message);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Copies the text between the previous placeholder and this one. Inserted values go
        // straight to the result and are not searched again, so braces inside a value stay as they
        // are.
        result += QStringView(message).mid(last, match.capturedStart() - last);
        const auto param = params.constFind(match.captured(1));
        result += param == params.constEnd() ? match.captured(0) : param->toString();
        last = match.capturedEnd();
    }
    result += QStringView(message).mid(last);
    return result;
}

QString t(const QString &key, const QVariantMap &params)
{
    return Translator::instance().translate(key, params);
}
