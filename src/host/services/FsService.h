#pragma once

#include "host/services/HostService.h"

#include <QString>
#include <QUrl>

struct AppConfig;

// The file part: the configuration's file scope (the local data folder and what lies
// below it) and the conversion of a path in that scope into a URL that widgets load.
class FsService : public HostService
{
public:
    // `root` is the local data folder; AppPaths::localDataDir() when empty.
    explicit FsService(const AppConfig &config, QString root = {});
    const char *name() const override { return "fs"; }

    QString root() const;
    // True for an absolute path inside the scope, links resolved.
    bool allows(const QString &absolutePath) const;
    // A file: URL for a path inside the scope; an empty URL for any other path.
    QUrl url(const QString &absolutePath) const;

private:
    const AppConfig &m_config;
    QString m_root;
};
