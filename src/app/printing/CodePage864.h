#pragma once

#include <QtGlobal>

#include <optional>

// The printer's Arabic code page: IBM code page 864, selected on ESC/POS printers as page 22.
// Code points below 128 are their own byte.
class CodePage864
{
public:
    // The number given to ESC t.
    static constexpr quint8 EscPosNumber = 22;

    static std::optional<quint8> byteFor(char32_t codePoint);
    // How many characters the upper half defines.
    static int size();
};
