#pragma once

#include <QString>

// Qt's own texts (the print, print preview and file dialogs, the standard buttons) in the
// chosen language: Qt's qtbase catalogue for Arabic, installed on the application; English
// is Qt's own language and needs none.
class QtTranslations
{
public:
    // Installs or removes the catalogue for `locale` ("ar" or "en"). Returns whether Qt's
    // texts are now in that language. Looks in Qt's translations folder, then in
    // "translations" beside the program (a deployed build).
    static bool install(const QString &locale);
};
