/*
 * Reads the icon picture for a colour name, scales it onto a fixed square canvas and gives it to
 * the window and the application. apply() works on what render() returns and leaves both icons
 * alone when that image is null.
 */
#include "app/shell/ui/theme/WindowIcon.h"

#include "app/shell/ToolStore.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

QImage WindowIcon::render(const QString &colorName, QString *error)
{
    const QString path = ToolStore::windowIconPath(colorName);
    QImageReader reader(path);
    const QImage source = reader.read();
    if (source.isNull()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, reader.errorString());
        return {};
    }
    QImage canvas(64, 64, QImage::Format_RGBA8888);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target rectangle fills the whole canvas, so a picture that is not square is stretched to
    // fit.
    painter.drawImage(QRect(0, 0, 64, 64), source);
    painter.end();
    return canvas;
}

bool WindowIcon::apply(QWidget *window, const QString &colorName)
{
    QString error;
    const QImage image = render(colorName, &error);
    if (image.isNull()) {
        qWarning().noquote() << "[appIcon] failed to set window icon:" << error;
        return false;
    }
    const QIcon icon(QPixmap::fromImage(image));
    // Without a window the application icon is still set, and the result is still true.
    if (window)
        window->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
    return true;
}
