/*
 * Keeps the MySQL connection settings as a JSON object in db.config.json and turns such objects
 * into URLs. Reading goes through readText(), which writes the defaults first where no file
 * exists; read() then lays the stored keys over the defaults. Text for editing leaves through
 * maskedText() and returns through writeEditedText(), which puts the stored password back where
 * the placeholder still stands. Nothing is cached here, so a changed file shows at the next read.
 */
#include "app/data/DbConfig.h"

#include "app/core/AppError.h"
#include "app/data/DbDriver.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "host/config/AppPaths.h"
#include "host/config/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>

namespace {

QString reindented(const QByteArray &compactIndented)
{
    // Qt indents with 4 spaces already; the file ends without a trailing newline so that a
    // text read back equals the text written.
    QString text = QString::fromUtf8(compactIndented);
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Escapes everything but letters, digits, "-._~" and the five marks listed, so a separator inside
// a name or password cannot split the URL: "a:b@c" becomes "a%3Ab%40c".
QString encoded(const QString &part)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(part, QByteArrayLiteral("!*'()")));
}

// Going through QVariant lets a JSON number count as text too; a missing key, null and "" all give
// the fallback.
QString stringOr(const QJsonObject &config, const char *key, const char *fallback)
{
    const QString value = config.value(QLatin1String(key)).toVariant().toString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QString urlTail(const QJsonObject &config)
{
    // Accepts 3307 and "3307" alike; a missing port, unreadable text, zero or a negative number
    // comes out as 0 or less and takes DefaultPort.
    int port = config.value(QStringLiteral("port")).toVariant().toInt();
    if (port <= 0)
        port = DbConfig::DefaultPort;
    return QChar(u'@') + stringOr(config, "host", "localhost") + QChar(u':') + QString::number(port) + QChar(u'/') +
           stringOr(config, "database", "quvenda");
}

} // namespace

QJsonObject DbConfig::defaults()
{
    return QJsonObject{
        {QStringLiteral("host"), QStringLiteral("localhost")},
        {QStringLiteral("port"), DefaultPort},
        {QStringLiteral("database"), QStringLiteral("quvenda")},
        {QStringLiteral("username"), QStringLiteral("quvenda_user")},
        {QStringLiteral("password"), QStringLiteral(QUVENDA_DB_DEFAULT_PASSWORD)},
    };
}

// Creates the folder as a side effect, so every read or write of the file can fail here first with
// DB_CONFIG.
QString DbConfig::path()
{
    const QString folder = AppPaths::localDataDir();
    if (!OwnerOnly::makeFolder(folder))
        throw errorWithValues(tr_key("Could not create the folder {folder}"), {{QStringLiteral("folder"), folder}},
                              QStringLiteral("DB_CONFIG"));
    return QDir(folder).absoluteFilePath(QStringLiteral("db.config.json"));
}

QString DbConfig::toText(const QJsonObject &object)
{
    return reindented(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void DbConfig::writeFile(const QString &text)
{
    const QString file = path();
    if (!OwnerOnly::makeFile(file))
        throw errorWithValues(tr_key("Could not write {file}"), {{QStringLiteral("file"), file}}, QStringLiteral("DB_CONFIG"));
    QSaveFile out(file);
    // The text goes to a temporary file that commit() renames over the old one; a failure at any
    // of the three steps leaves the previous settings in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        throw errorWithValues(tr_key("Could not write {file}"), {{QStringLiteral("file"), file}}, QStringLiteral("DB_CONFIG"));
    // QSaveFile replaces the file; the new one must be as private as the old.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString DbConfig::readText()
{
    QFile file(path());
    if (!file.exists()) {
        // First use: the defaults are saved and the same text returned, without reading the file
        // back.
        const QString text = toText(defaults());
        writeFile(text);
        return text;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw errorWithValues(tr_key("Could not read {file}"), {{QStringLiteral("file"), file.fileName()}},
                              QStringLiteral("DB_CONFIG"));
    return QString::fromUtf8(file.readAll());
}

QJsonObject DbConfig::read()
{
    QJsonObject merged = defaults();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readText().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AppError(QStringLiteral("Invalid JSON"), QStringLiteral("DB_CONFIG"),
                       error.error != QJsonParseError::NoError ? error.errorString()
                                                               : QStringLiteral("not an object"));
    const QJsonObject stored = document.object();
    // Stored keys win, even with empty values, and unknown keys are kept. A file holding only
    // {"port": 3307} yields that port with the other four defaults.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

// Parses before touching the file, so bad input leaves it unchanged. What is saved and returned is
// the object as given, not merged with the defaults.
QJsonObject DbConfig::writeText(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(error.errorString(), QStringLiteral("INVALID_JSON"));
    if (!document.isObject())
        throw AppError(tr_key("not an object"), QStringLiteral("INVALID_JSON"));
    writeFile(toText(document.object()));
    return document.object();
}

QString DbConfig::maskedText()
{
    const QString text = readText();
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return text; // nothing to hide in text that holds no object
    QJsonObject object = document.object();
    // An empty password stays visible as empty, so the placeholder tells the reader that one is
    // set.
    if (object.value(QStringLiteral("password")).toVariant().toString().isEmpty())
        return toText(object);
    object.insert(QStringLiteral("password"), QString::fromLatin1(PasswordPlaceholder));
    return toText(object);
}

QJsonObject DbConfig::writeEditedText(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return writeText(text); // throws the parse failure, writing nothing
    QJsonObject object = document.object();
    if (object.value(QStringLiteral("password")).toString() == QLatin1String(PasswordPlaceholder)) {
        // Must happen before the write, which replaces the file holding the real password. If the
        // stored file does not parse, read() throws and nothing is saved.
        const QJsonObject stored = read();
        object.insert(QStringLiteral("password"), stored.value(QStringLiteral("password")));
    }
    return writeText(toText(object));
}

QString DbConfig::buildUrl(const QJsonObject &config)
{
    QString url = QStringLiteral("mysql://") + encoded(config.value(QStringLiteral("username")).toVariant().toString());
    const QString password = config.value(QStringLiteral("password")).toVariant().toString();
    if (!password.isEmpty())
        url += QChar(u':') + encoded(password);
    return url + urlTail(config);
}

// Never reads the password, and shares urlTail() with buildUrl() so that host, port and database
// match the URL built there.
QString DbConfig::redactedUrl(const QJsonObject &config)
{
    return QStringLiteral("mysql://") + encoded(config.value(QStringLiteral("username")).toVariant().toString()) +
           urlTail(config);
}

bool isMysql()
{
    // Asks the driver layer for its dialect; the settings file plays no part in the answer.
    return dbDialect() == SqlDialect::Mysql;
}
