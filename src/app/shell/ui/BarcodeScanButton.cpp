/*
 * Opens and closes a camera overlay from a tool button and passes its scanned codes on. m_overlay
 * is the open state: it is set in open(), cleared in close(), and becomes null by itself if the
 * overlay is destroyed elsewhere.
 */
#include "app/shell/ui/BarcodeScanButton.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/CameraScanner.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ScanOverlay.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>

BarcodeScanButton::BarcodeScanButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("barcodeScanButton"));
    setIcon(KitIcons::icon(QStringLiteral("camera"), UiTheme::colors().primary, 18));
    setToolTip(t("Scan barcode"));
    setAccessibleName(t("Scan barcode"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &BarcodeScanButton::open);
}

BarcodeScanButton::~BarcodeScanButton()
{
    // Removing the trigger stops the camera.
    if (m_overlay)
        delete m_overlay.data();
}

bool BarcodeScanButton::isSmallScreen(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    // Widths are whole pixels, so 767 covers the 767.98 limit. Without a widget the answer is
    // false.
    return window && window->width() <= 767;
}

void BarcodeScanButton::setAlways(bool always)
{
    m_always = always;
    updateVisibility();
}

void BarcodeScanButton::updateVisibility()
{
    // Nothing here watches for resizing, so the owner has to call this again when the window width
    // changes.
    setVisible(m_always || isSmallScreen(this));
}

bool BarcodeScanButton::isOpen() const
{
    return !m_overlay.isNull();
}

ScanOverlay *BarcodeScanButton::overlay() const
{
    return m_overlay.data();
}

void BarcodeScanButton::open()
{
    // A second call while the overlay is open does nothing, so there is one overlay at a time.
    if (m_disabled || m_overlay)
        return;
    m_overlay = new ScanOverlay(m_continuous, m_handler, this);
    connect(m_overlay, &ScanOverlay::scanned, this, &BarcodeScanButton::scan);
    connect(m_overlay, &ScanOverlay::closeRequested, this, &BarcodeScanButton::close);
    m_overlay->session()->reset();
    m_overlay->show();
    m_overlay->raise();
    emit opened();
    // A keyboard scanner's field must not take keys while the camera reads.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    m_overlay->activateWindow();
    m_overlay->startCamera();
}

void BarcodeScanButton::close()
{
    if (!m_overlay)
        return;
    ScanOverlay *overlay = m_overlay;
    // Cleared before the camera stops, so isOpen() is already false and a nested close() returns
    // at once.
    m_overlay = nullptr;
    overlay->camera()->stop();
    overlay->hide();
    // Deletion waits for the event loop, because close() can run inside the overlay's own
    // closeRequested signal.
    overlay->deleteLater();
    emit closed();
}
