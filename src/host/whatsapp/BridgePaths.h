#pragma once

#include <QString>

// Where the WhatsApp bridge lives: the runtime and its script in the bridge folder beside the
// program, and the bridge's own data folder (with its log) in the local data folder.
struct BridgePaths
{
    QString bridgeDir;
    QString dataDir;

    // `resources/wa-bridge` under the program's folder; `whatsapp` under the local data folder.
    static BridgePaths standard();
    // Both folders freed of the Windows verbatim prefix.
    static BridgePaths in(const QString &bridgeDir, const QString &dataDir);

    // "node.exe" on Windows, "node" elsewhere.
    static QString runtimeName();
    // "\\?\UNC\server\share" -> "\\server\share"; "\\?\C:\x" -> "C:\x"; anything else unchanged.
    static QString simplifyWindowsPath(const QString &path);

    QString nodePath() const;
    QString scriptPath() const;
    QString logPath() const;
    // Both the runtime and the script exist (as any kind of entry).
    bool available() const;
};
