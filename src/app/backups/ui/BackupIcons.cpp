/*
 * Draws the backup screens' icons, trying a small table of SVG outlines before turning to the kit.
 */
#include "app/backups/ui/BackupIcons.h"

#include "app/shell/ui/KitIcons.h"

#include <QHash>

namespace backupicons {

namespace {

const QHash<QString, QString> &paths()
{
    // Built once, on the first call. A name listed here wins over a kit icon of the same name.
    static const QHash<QString, QString> table{
        {QStringLiteral("database"),
         QStringLiteral(R"(<ellipse cx="12" cy="5.5" rx="7.5" ry="2.8"/><path d="M4.5 5.5v13c0 1.5 3.4 2.8 7.5 2.8s7.5-1.3 7.5-2.8v-13M4.5 12c0 1.5 3.4 2.8 7.5 2.8s7.5-1.3 7.5-2.8"/>)")},
        {QStringLiteral("lock"), QStringLiteral(R"(<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/>)")},
        {QStringLiteral("download"), QStringLiteral(R"(<path d="M12 4v12M7 11l5 5 5-5M4 16v4h16v-4"/>)")},
        {QStringLiteral("history"), QStringLiteral(R"(<path d="M3 12a9 9 0 1 0 3-6.7L3 8M3 3v5h5M12 7v5l3 2"/>)")},
    };
    return table;
}

} // namespace

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    if (paths().contains(name))
        return KitIcons::fromPath(paths().value(name), color, size, devicePixelRatio);
    return KitIcons::pixmap(name, color, size, devicePixelRatio);
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    QIcon result;
    // Both densities go into the one icon, so Qt can pick the sharper pixmap on a high-density
    // screen: at size 16 they are drawn for ratios 1.0 and 2.0.
    result.addPixmap(pixmap(name, color, size, 1.0));
    result.addPixmap(pixmap(name, color, size, 2.0));
    return result;
}

} // namespace backupicons
