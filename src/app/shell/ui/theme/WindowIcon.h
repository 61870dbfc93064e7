#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// The main window's icon in the accent colour (":/app-icons/<colour>.png", blue for any
// other name), drawn onto a 64 x 64 canvas. A failure keeps the previous icon and only
// warns.
class WindowIcon
{
public:
    // The 64 x 64 icon; a null image with `error` set on failure.
    static QImage render(const QString &colorName, QString *error = nullptr);
    // Sets the icon on `window` (and as the application's); false on failure.
    static bool apply(QWidget *window, const QString &colorName);
};
