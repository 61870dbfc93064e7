#pragma once

#include <QString>

#include <stdexcept>

// A failure that stops the start: one line on standard error, exit code 101.
class StartupError : public std::runtime_error
{
public:
    explicit StartupError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
