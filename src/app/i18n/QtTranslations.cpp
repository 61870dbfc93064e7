/*
 * Swaps the application's qtbase translator: the previous one is removed and deleted before
 * another is loaded, and a static pointer remembers the installed one for the next call.
 */
#include "app/i18n/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Returns a reference, so install() can change the remembered pointer itself.
QTranslator *&installed()
{
    static QTranslator *translator = nullptr;
    return translator;
}

} // namespace

bool QtTranslations::install(const QString &locale)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    QTranslator *&current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    // Removing the old translator above was all that English needs.
    if (locale == QLatin1String("en"))
        return true;
    auto *translator = new QTranslator(app);
    const QString name = QStringLiteral("qtbase_") + locale;
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))}) {
        // The first folder with a loadable catalogue wins; only a loaded translator is installed
        // and remembered.
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator);
            current = translator;
            return true;
        }
    }
    qWarning("i18n: Qt's own texts stay in English, %s.qm was not found", qPrintable(name));
    delete translator;
    return false;
}
