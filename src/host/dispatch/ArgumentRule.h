#pragma once

#include <QString>

// What a command argument must hold.
enum class ArgType {
    Text,              // a JSON string
    OptionalText,      // a JSON string, null or missing
    OptionalPageSetup, // {widthMm, heightMm} or [width, height], null or missing
};

// One named argument of a command, in the order arguments are decoded.
struct ArgumentRule
{
    QString key;
    ArgType type;
};
