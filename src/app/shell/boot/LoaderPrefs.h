#pragma once

#include <QColor>
#include <QString>

class WebStorage;

// What the loader reads straight from the storages before any store exists: the accent
// colour (blue for any unknown name), the mode, the boot locale ("ar" unless "en"), and
// whether this is a reload within the same run of the program.
struct LoaderPrefs
{
    QColor primary{0x3b, 0x82, 0xf6};
    bool dark = false;
    QString locale = QStringLiteral("ar");
    bool isReload = false;

    bool isRtl() const { return locale == QLatin1String("ar"); }
    QColor background() const { return dark ? QColor(0x18, 0x18, 0x1b) : QColor(Qt::white); }

    static LoaderPrefs read(const WebStorage &local, const WebStorage &session);
    // The loader's texts in the boot locale: "start", "db", "ui", "failed".
    QString text(const QString &which) const;
};
