#pragma once

#include "host/config/AppConfig.h"

#include <QImage>

// What the host builds from the configuration before the window opens: the configuration
// itself and the default window icon, kept encoded: decoding waits for the image plugins to
// be listed, which the window need not wait for.
struct AppContext
{
    AppConfig config;
    QByteArray defaultIconPng;

    QImage defaultIcon() const;

    // Throws std::runtime_error when an embedded asset it needs is missing.
    static AppContext build();
    // build() on a thread of its own with an 8 MiB stack, joined before returning; throws
    // StartupError when the thread cannot start or the build fails.
    static AppContext buildOnThread();
};
