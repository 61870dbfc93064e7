#pragma once

#include "app/shell/theme/ThemePalette.h"

#include <QString>

class QApplication;

// Applies a theme preset, accent colour and mode to the whole application: the generated
// style sheet, the palette, the kit's painted colours and the Cairo font.
class ThemeManager
{
public:
    static void apply(const QString &theme, const QString &colorName, const QString &mode);
    static const ThemePalette &current();
};
