#pragma once

#include <QStringList>

// The system's file manager.
class FileManager
{
public:
    // Shows the items in their folder (selected where the platform can). False when the
    // file manager could not be started.
    static bool reveal(const QStringList &absolutePaths);
};
