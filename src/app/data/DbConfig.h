#pragma once

#include <QJsonObject>
#include <QString>

#ifndef QUVENDA_DB_DEFAULT_PASSWORD
#define QUVENDA_DB_DEFAULT_PASSWORD "quvenda8531"
#endif

// The server connection of the MySQL/MariaDB build, kept in "db.config.json" in the local
// data folder. The file is readable by its owner only: it holds the account's password.
class DbConfig
{
public:
    static constexpr int DefaultPort = 3306;

    // The five keys with their defaults; the password default is a build setting.
    static QJsonObject defaults();
    // Creates the local data folder when needed; the absolute path of the file.
    static QString path();
    // The file's object laid over the defaults key by key (the file is created when missing).
    static QJsonObject read();
    // The file's text; when missing, the defaults' text after writing it to the file.
    static QString readText();
    // Parses `text` (a failure throws AppError code INVALID_JSON with the parser's message
    // and writes nothing), writes it back indented with 4 spaces and returns the object.
    static QJsonObject writeText(const QString &text);

    // "mysql://user[:password]@host:port/database", user and password URI-encoded.
    static QString buildUrl(const QJsonObject &config);
    // The same without the password, for keys and anything a log may show.
    static QString redactedUrl(const QJsonObject &config);

    // The file's text for an editor: a stored password shows as PasswordPlaceholder.
    static QString maskedText();
    // Writes an editor's text as writeText does; a password still equal to the placeholder
    // keeps the stored one.
    static QJsonObject writeEditedText(const QString &text);
    static constexpr const char *PasswordPlaceholder = "********";

    // Four spaces an indent level, as the file is written.
    static QString toText(const QJsonObject &object);

private:
    static void writeFile(const QString &text);
};

bool isMysql();
