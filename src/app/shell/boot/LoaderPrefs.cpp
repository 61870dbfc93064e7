/*
 * Turns raw storage texts into the loader's start-up settings through ToolStore's static helpers,
 * and translates the loader's texts into the locale found there.
 */
#include "app/shell/boot/LoaderPrefs.h"

#include "app/i18n/Translator.h"
#include "app/shell/ToolStore.h"
#include "app/shell/WebStorage.h"

LoaderPrefs LoaderPrefs::read(const WebStorage &local, const WebStorage &session)
{
    LoaderPrefs prefs;
    prefs.primary = QColor(ToolStore::primaryColor(local.getItem(QString::fromLatin1(ToolStore::ColorNameKey))));
    // A missing key reads as a null string, which differs from "dark", so the result is light
    // mode.
    prefs.dark = local.getItem(QString::fromLatin1(ToolStore::ModeKey)) == QLatin1String("dark");
    prefs.locale = ToolStore::effectiveLocale(local.getItem(QString::fromLatin1(ToolStore::LocaleKey)));
    // Only the key's presence counts, not its value.
    prefs.isReload = session.contains(QStringLiteral("celebratedThisLaunch"));
    return prefs;
}

QString LoaderPrefs::text(const QString &which) const
{
    static const QHash<QString, QString> keys = {
        {"start", "Starting the app..."},
        {"db", "Configuring database..."},
        {"ui", "Preparing interface..."},
        {"failed", "Failed to start the application"},
    };
    return Translator::instance().translateIn(locale, keys.value(which));
}
