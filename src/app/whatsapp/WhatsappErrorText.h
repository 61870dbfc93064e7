#pragma once

#include <QString>

#include <exception>

// The user's text for a failure of the WhatsApp channel, by its code; a failure without a
// known code keeps its own message. What the message log's `error` column shows.
class WhatsappErrorText
{
public:
    static QString forCode(const QString &code, const QString &message);
    // An AppError by its code and message; any other exception by its text.
    static QString of(const std::exception &error);
};
