#pragma once

#include <QString>

#include <exception>

// What a screen tells the user about a failure, in the current language. An AppError's
// message is a message-table key (one with values in it brings its key and values, see
// errorWithValues); a database failure of the machine is told by its kind
// (busy, disk full, read-only, damaged file) with SQLite's own text in the log; anything
// else is a programmer error: logged, and the user sees a plain apology instead of it.
class AppError;
class QVariant;

class FailureText
{
public:
    static QString forUser(const std::exception &error);
    // `error` as an AppError of `code` that the screen reads as forUser() reads `error`: an
    // AppError keeps its key and values, a database failure its kind's key or its own text.
    static AppError carried(const std::exception &error, const QString &code);
    // `error` as a value of another message (messageValue), read in the user's language.
    static QVariant asValue(const std::exception &error);
};
