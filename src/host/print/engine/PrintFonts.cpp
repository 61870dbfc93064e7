#include "host/print/engine/PrintFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <mutex>

bool PrintFonts::ensureRegistered()
{
    // The font database needs the GUI application; without one there is nothing to add to.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] {
        for (const char *face : {":/fonts/Tajawal_400Regular.ttf", ":/fonts/Tajawal_700Bold.ttf"})
            loaded = QFontDatabase::addApplicationFont(QString::fromLatin1(face)) >= 0 || loaded;
    });
    return loaded;
}
