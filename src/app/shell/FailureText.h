#pragma once

#include <QString>

#include <exception>

// What a screen tells the user about a failure, in the current language. An AppError's
// message is a message-table key (one with values in it brings its key and values, see
// errorWithValues); a database failure of the machine is told by its kind
// (busy, disk full, read-only, damaged file) with SQLite's own text in the log; anything
// else is a programmer error: logged, and the user sees a plain apology instead of it.
class FailureText
{
public:
    static QString forUser(const std::exception &error);
};
