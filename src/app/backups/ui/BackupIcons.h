#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The few line icons the backups screens need beyond the kit's: "database", "lock",
// "download", "history"; anything else comes from the kit.
namespace backupicons {

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, const QColor &color = {}, int size = 16);

} // namespace backupicons
