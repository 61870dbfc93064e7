/*
 * Turns raw settings and row values into the pieces of text that printed documents are put
 * together from. Input that is null or cannot be read gives an empty result or 0 instead of an
 * error, so a document can be built from incomplete rows. parseModifiers brings a modifier list
 * into one shape, and modifierNames reads that shape. The functions keep no state apart from two
 * statics built on first use, the logo pattern and the font CSS.
 */
#include "app/printing/PrintFormat.h"

#include "app/core/Numbers.h"
#include "app/rules/Formatting.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace printfmt {

QString escapeHtml(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    const QString text = value.toString();
    QString out;
    out.reserve(text.size() + 16);
    // Each source character is looked at once and entities go straight to the output, so the
    // ampersand of an entity just written is not escaped a second time.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString formatAmount(const QVariant &value, const QString &currency, int digits)
{
    double number = num::fromValue(value, 0.0);
    if (!std::isfinite(number))
        number = 0;
    const QString text = num::toFixed(number, digits);
    return currency.isEmpty() ? text : text + QLatin1Char(' ') + currency;
}

QString formatQuantity(const QVariant &value)
{
    // The leading `::` picks the global function; an unqualified name would bring this function
    // itself into the choice.
    return ::formatQuantity(value);
}

QString formatPrintDate(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    const QDateTime when = value.userType() == QMetaType::QDateTime ? value.toDateTime() : parseDateTime(value.toString());
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString formatPrintTime(const QVariant &value, const QString &locale)
{
    if (value.isNull() || !value.isValid())
        return {};
    const QDateTime when = value.userType() == QMetaType::QDateTime ? value.toDateTime() : parseDateTime(value.toString());
    if (!when.isValid())
        return {};
    const bool pm = when.time().hour() >= 12;
    const QString marker = locale == QLatin1String("ar") ? (pm ? QStringLiteral("م") : QStringLiteral("ص"))
                                                         : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
    // Hours 0 and 12 both leave remainder 0 and show as 12: 00:05 gives "12:05 AM", 12:05 gives
    // "12:05 PM" and 13:07 gives "01:07 PM".
    int hour = when.time().hour() % 12;
    if (hour == 0)
        hour = 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(when.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(marker);
}

QJsonArray parseModifiers(const QVariant &value)
{
    if (value.userType() == QMetaType::QJsonArray)
        return value.toJsonArray();
    if (value.userType() == QMetaType::QVariantList)
        return QJsonArray::fromVariantList(value.toList());
    if (value.isNull() || !value.isValid())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    return document.isArray() ? document.array() : QJsonArray();
}

QString modifierNames(const QJsonArray &modifiers)
{
    QStringList names;
    for (const QJsonValue &modifier : modifiers) {
        // A name stored as a number is not a JSON string; going through QVariant prints it too, so
        // 7 becomes "7".
        const QJsonValue name = modifier.toObject().value(QLatin1String("name"));
        names.append(name.isString() ? name.toString() : name.toVariant().toString());
    }
    return names.join(QLatin1String(" + "));
}

bool isPrintableLogo(const QString &logo)
{
    // Only the shape is tested and nothing is decoded. Types outside the list, such as SVG, do not
    // match, while `\s` lets line-wrapped base64 through.
    static const QRegularExpression pattern(QStringLiteral("^data:image/(png|jpeg|gif|webp);base64,[A-Za-z0-9+/=\\s]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(logo).hasMatch();
}

const QString &printFontCss()
{
    static const QString css = [] {
        QString rules;
        const std::pair<const char *, int> faces[] = {{":/fonts/Tajawal_400Regular.ttf", 400}, {":/fonts/Tajawal_700Bold.ttf", 700}};
        for (const auto &[path, weight] : faces) {
            QFile file(QString::fromLatin1(path));
            // It is both faces or none: this return leaves the lambda with an empty text even if
            // the first face was already added. The lambda runs once, so its result, empty or not,
            // stays until the program ends.
            if (!file.open(QIODevice::ReadOnly)) {
                qWarning("failed to embed Tajawal font for invoices");
                return QString();
            }
            rules += QStringLiteral("@font-face{font-family:'Tajawal';font-style:normal;font-weight:%1;font-display:swap;"
                                    "src:url(data:font/ttf;base64,%2) format('truetype');}")
                         .arg(weight)
                         .arg(QString::fromLatin1(file.readAll().toBase64()));
        }
        return rules;
    }();
    return css;
}

} // namespace printfmt
