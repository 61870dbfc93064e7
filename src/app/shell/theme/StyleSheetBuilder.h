#pragma once

#include "app/shell/theme/ThemePalette.h"

#include <QString>

// The application's style sheet for one theme preset, accent colour and mode: a flat,
// rounded dashboard look (filled fields, soft borders, accent buttons, calm tables).
class StyleSheetBuilder
{
public:
    static QString build(const ThemePalette &palette, const QString &fontFamily = {});
};
