/*
 * Shows a document as one picture: setHtml() renders it to an image and sizes the label to fit,
 * while the scroll area handles the overflow.
 */
#include "app/printing/ui/HtmlPreview.h"

#include "host/print/engine/DocumentRenderer.h"

#include <QLabel>
#include <QPixmap>

HtmlPreview::HtmlPreview(QWidget *parent) : QScrollArea(parent), m_picture(new QLabel)
{
    setObjectName(QStringLiteral("htmlPreview"));
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidgetResizable(false);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet(QStringLiteral("background:#ffffff;border:1px solid #e4e4e7;border-radius:6px"));
    setWidget(m_picture);
}

void HtmlPreview::setHtml(const QString &html, double widthPx, double zoom)
{
    const qreal ratio = devicePixelRatioF();
    // Zoom is held to at least 0.1. Zoom 0.5 at pixel ratio 2 gives scale 1, so 700 px becomes a
    // 700-pixel image shown 350 wide.
    const double scale = std::max(0.1, zoom) * ratio;
    const QImage image = DocumentRenderer::renderImage(html, int(widthPx * scale), scale);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    m_picture->setPixmap(pixmap);
    // The extra 2 leaves room for the 1 px border on each side.
    m_picture->resize(pixmap.deviceIndependentSize().toSize() + QSize(2, 2));
    ++m_renders;
}

void HtmlPreview::clear()
{
    m_picture->clear();
    m_picture->resize(0, 0);
}

bool HtmlPreview::isEmpty() const
{
    return m_picture->pixmap().isNull();
}
