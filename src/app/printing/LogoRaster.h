#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The shop's logo as the first band of a text receipt: never enlarged, at most 140 dots high,
// centred on the paper's dot width, rasterised at threshold 180 without feed or cut.
class LogoRaster
{
public:
    // `logo` is an image data URL (or a local file). Nothing when it does not load.
    static std::optional<QByteArray> build(const QString &logo, const QString &design);

    // The white band `width` dots wide with the logo drawn at its top, centred.
    static QImage band(const QImage &logo, int width);

    static QImage load(const QString &logo);
};
