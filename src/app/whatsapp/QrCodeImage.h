#pragma once

#include <QImage>
#include <QString>

// The picture of the code the bridge asks to scan: an image data URL as given, or the
// bridge's text drawn as a QR code (black modules on white, with the quiet zone).
class QrCodeImage
{
public:
    // A null image when the code is empty or cannot be drawn.
    static QImage render(const QString &code, int size);
};
