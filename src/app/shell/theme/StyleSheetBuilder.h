#pragma once

#include "app/shell/theme/ThemePalette.h"

#include <QString>

// The application's style sheet for one theme preset, accent colour and mode: a flat,
// rounded dashboard look (filled fields, soft borders, accent buttons, calm tables).
class StyleSheetBuilder
{
public:
    static QString build(const ThemePalette &palette, const QString &fontFamily = {});
    // Where the keyboard focus is, in the accent colour: appended to the application sheet and
    // to every screen sheet set on a widget, since a widget's own sheet wins over inherited rules.
    static QString focusRules(const ThemePalette &palette);
};
