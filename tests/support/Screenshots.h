#pragma once

#include <QDir>
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>

// Offscreen renders of screens, all in one folder, where they are looked at after a run:
// $QUVENDA_SCREENSHOT_DIR (CTest sets <build>/screenshots), else a folder in the temporary one.
// The folder comes at run time, not as a compiled-in path, so that a test file compiles the
// same in every clone and the compiler cache serves it.
namespace Screenshots {

inline QString dir()
{
    const QString path = qEnvironmentVariable("QUVENDA_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/quvenda-shots"));
    QDir().mkpath(path);
    return path;
}

// Distinct colours on a grid of `step` pixels: a real screen has many, an empty fill few.
inline int colourCount(const QImage &image, int step = 3)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Saves `image` as <dir>/<name>.png; false when it could not be written.
inline bool save(const QImage &image, const QString &name)
{
    return !image.isNull() && image.save(dir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline QImage grab(QWidget *widget)
{
    return widget->grab().toImage();
}

} // namespace Screenshots
