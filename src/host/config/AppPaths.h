#pragma once

#include <QString>

// The two per-user folders of the application, both named by the application identifier:
// the configuration folder (the database file) and the local data folder (uploads, exports,
// backups, the cookie jar). Tests point both at a temporary folder with overrideRoots().
class AppPaths
{
public:
    static QString identifier();
    static QString configDir();
    static QString localDataDir();

    // Both folders are created when missing; returns false when one cannot be made.
    static bool ensureCreated();

    // Replaces the two folders (tests); empty texts restore the platform defaults.
    static void overrideRoots(const QString &configDir, const QString &localDataDir);
};
