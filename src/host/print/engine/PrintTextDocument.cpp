/*
 * Supplies a printed document with the resources its markup names, from its own data URLs or from
 * those compiled into the program. Markup is bounded in setHtml() before QTextDocument parses it;
 * the document then asks loadResource(), which passes through the URL check in allowedResource().
 */
#include "host/print/engine/PrintTextDocument.h"

#include "host/print/engine/MarkupBounds.h"

#include <QFile>
#include <QImage>
#include <QUrl>

PrintTextDocument::PrintTextDocument(QObject *parent) : QTextDocument(parent) {}

void PrintTextDocument::setHtml(const QString &html)
{
    QTextDocument::setHtml(MarkupBounds::bounded(html));
}

bool PrintTextDocument::isAllowedResource(const QUrl &name)
{
    const QString scheme = name.scheme().toLower();
    if (scheme == QLatin1String("data"))
        return true;
    if (scheme == QLatin1String("qrc"))
        return true;
    // A bare ":/..." path names a resource compiled into the program.
    return scheme.isEmpty() && name.path().startsWith(QLatin1String(":/"));
}

QVariant PrintTextDocument::loadResource(int type, const QUrl &name)
{
    return allowedResource(type, name);
}

QVariant PrintTextDocument::allowedResource(int type, const QUrl &name)
{
    if (!isAllowedResource(name))
        return {};
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        // "data:<mime>;base64,<bytes>": only images are ever read from a data URL.
        if (type != QTextDocument::ImageResource)
            return {};
        const QString text = name.toString(QUrl::FullyEncoded);
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma < 0 || !text.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
            return {};
        // The fully encoded URL is plain ASCII, so Latin-1 loses nothing. Percent escapes are
        // undone before the base64, since '+', '/' and '=' may arrive as %2B, %2F and %3D.
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromPercentEncoding(text.mid(comma + 1).toLatin1()));
        QImage image;
        if (!image.loadFromData(bytes))
            return {};
        return image;
    }
    // `qrc:/logo.png` becomes `:/logo.png`, the form QFile opens; a bare path already has it.
    const QString path = name.scheme().isEmpty() ? name.path() : QLatin1Char(':') + name.path();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (type == QTextDocument::ImageResource) {
        QImage image;
        image.loadFromData(bytes);
        return image;
    }
    return bytes;
}
