#pragma once

// Sends the "silent_bt" documents of the print dispatch to the Bluetooth printer, painting
// HTML documents with the print engine's renderer.
class BluetoothRoute
{
public:
    static void install();
};
