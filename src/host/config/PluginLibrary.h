#pragma once

#include <QString>
#include <QStringList>

// The device libraries of our own that the program loads when a feature first needs them
// (the camera scanner, Bluetooth printing, the device position): each carries one Qt module
// and everything below it, so the start-up does not map and relocate them. A plugin is
// looked for beside the program (plugins/), in ../lib/quvenda/plugins of an installed
// program, and in the build tree's plugin folder, in that order.
class PluginLibrary
{
public:
    // The address of `symbol` in the plugin `name` (such as "quvenda_camera"), loaded on the
    // first call and kept for the life of the process; null when the plugin or the symbol
    // cannot be found, `lastError()` then says why. Safe from any thread.
    static void *resolve(const QString &name, const char *symbol);
    static QString lastError();

    // The folders searched, in order.
    static QStringList searchPaths();
};
