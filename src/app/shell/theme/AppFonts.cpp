/*
 * Finds the Cairo files among the embedded resources, registers them with Qt and picks the family
 * name for the screen. The first call to loadCairo() needs a running QGuiApplication, because its
 * result, even an empty one, is kept for the rest of the run.
 */
#include "app/shell/theme/AppFonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>

QString AppFonts::loadCairo()
{
    static const QString family = [] {
        QString loaded;
        QDirIterator files(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                           QDirIterator::Subdirectories);
        // The loop goes on after the first family is found, so further Cairo files, such as other
        // weights, are registered too; only the first name is kept.
        while (files.hasNext()) {
            const QString path = files.next();
            if (!path.contains(QLatin1String("Cairo"), Qt::CaseInsensitive))
                continue;
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
            if (!families.isEmpty() && loaded.isEmpty())
                loaded = families.first();
        }
        return loaded;
    }();
    return family;
}

QString AppFonts::screenFamily()
{
    const QString cairo = loadCairo();
    return cairo.isEmpty() ? QGuiApplication::font().family() : cairo;
}
