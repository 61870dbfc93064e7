#pragma once

#include <QString>

// What a scanned code came to: `summary` is the toast's title, `message` its detail (and the
// camera scanner's line); both translated.
struct ScanResult
{
    bool ok = false;
    QString summary;
    QString message;
    int toastMs = 2500;
};
