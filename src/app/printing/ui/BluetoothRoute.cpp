/*
 * Gives PrintDispatch its Bluetooth route, with DocumentRenderer drawing the HTML at the width in
 * dots asked for.
 */
#include "app/printing/ui/BluetoothRoute.h"

#include "app/printing/BluetoothPrinting.h"
#include "host/print/engine/DocumentRenderer.h"

void BluetoothRoute::install()
{
    PrintDispatch::setBluetoothRoute(BluetoothPrinting::route(
        [](const QString &html, int widthDots) { return DocumentRenderer::renderImage(html, widthDots, 1.0); }));
}
